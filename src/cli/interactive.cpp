#include "cli/interactive.hpp"

#include <cstdio>
#include <string>

#include "platform/term/ncurses_terminal.hpp"
#include "shell/program.hpp"

namespace perfo::cli {

int RunInteractive() {
  std::string problem;
  std::unique_ptr<term::NcursesTerminal> terminal = term::NcursesTerminal::Open({}, problem);
  if (!terminal) {
    std::fprintf(stderr, "perfograph: %s\n", problem.c_str());
    return 2;
  }
  return shell::RunProgram(*terminal);
}

}  // namespace perfo::cli
