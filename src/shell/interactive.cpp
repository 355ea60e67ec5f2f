#include "shell/interactive.hpp"

#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/sys/printable.hpp"
#include "platform/term/ncurses_terminal.hpp"
#include "platform/term/picture/capabilities.hpp"
#include "platform/term/picture/picture.hpp"
#include "shell/program.hpp"

namespace perfo::shell {

int RunInteractive() {
  std::string problem;
  std::unique_ptr<term::NcursesTerminal> terminal = term::NcursesTerminal::Open({}, problem);
  if (!terminal) {
    std::fprintf(stderr,
                 "perfograph: the interactive program needs a terminal (%s).\n"
                 "The batch commands work without one: see perfograph --help\n",
                 sys::Printable(problem).c_str());
    return 2;
  }
  try {
    kit::Console& console = *terminal;
    // What the terminal can show is asked once, at the first picture; the
    // window's size is taken afresh for every picture.
    std::optional<term::TerminalCapabilities> caps;
    return RunProgram(*terminal, console, [&](Shell& s) {
      s.showPicture = [&](const gfx::Framebuffer& screen, const std::vector<gfx::TextLine>& panel) {
        if (!caps)
          caps = term::DetectCapabilities(console, STDOUT_FILENO);
        else
          term::MeasureWindow(console, STDOUT_FILENO, *caps);
        caps->unicode = terminal->Utf8();
        (void)term::ShowPicture(console, screen, *caps, panel);
      };
      s.endPicture = [&] {
        term::EndPicture(console, caps.value_or(term::TerminalCapabilities{}));
      };
    });
  } catch (const std::exception& e) {
    terminal.reset();  // the terminal first, so that the message can be read
    std::fprintf(stderr, "perfograph: stopped by an internal fault: %s\n", e.what());
    return 1;
  }
}

}  // namespace perfo::shell
