// The program: with arguments the batch commands, without them the
// interactive program.
#include "cli/cli.hpp"
#include "platform/sys/interrupt_cleanup.hpp"
#include "shell/interactive.hpp"

int main(int argc, char** argv) {
  // Before any file is written: an interruption removes the temporary files
  // and leaves every file being replaced as it was.
  perfo::sys::InstallInterruptCleanup();
  if (argc <= 1) return perfo::shell::RunInteractive();
  return perfo::cli::RunBatch(argc, argv);
}
