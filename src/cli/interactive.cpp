#include "cli/interactive.hpp"

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "platform/term/ncurses_terminal.hpp"
#include "shell/program.hpp"

namespace perfo::cli {

int RunInteractive() {
  std::string problem;
  std::unique_ptr<term::NcursesTerminal> terminal = term::NcursesTerminal::Open({}, problem);
  if (!terminal) {
    std::fprintf(stderr,
                 "perfograph: the interactive program needs a terminal (%s).\n"
                 "The batch commands work without one: see perfograph --help\n",
                 problem.c_str());
    return 2;
  }
  try {
    return shell::RunProgram(*terminal);
  } catch (const std::exception& e) {
    terminal.reset();  // the terminal first, so that the message can be read
    std::fprintf(stderr, "perfograph: stopped by an internal fault: %s\n", e.what());
    return 1;
  }
}

}  // namespace perfo::cli
