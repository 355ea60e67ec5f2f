#include "cli/cli.hpp"

#include <cstdio>

#include "cli/commands.hpp"
#include "cli/interactive.hpp"
#include "platform/sys/interrupt_cleanup.hpp"

namespace perfo::cli {

int Main(int argc, char** argv) {
  // Before any file is written: an interruption removes the temporary files
  // and leaves every file being replaced as it was.
  sys::InstallInterruptCleanup();
  if (argc <= 1) return RunInteractive();
  CLI::App app{"Perfograph: tubesheet layout for shell-and-tube heat exchangers.\n"
               "Without a command, starts the interactive program.",
               "perfograph"};
  app.require_subcommand(1);
  int exitCode = kExitDone;
  AddCalcCommand(app, exitCode);
  AddOutputCommands(app, exitCode);
  AddViewCommand(app, exitCode);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? kExitDone : kExitRefused;
  }
  return exitCode;
}

}  // namespace perfo::cli
