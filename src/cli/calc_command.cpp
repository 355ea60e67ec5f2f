#include "cli/commands.hpp"

namespace perfo::cli {

void AddCalcCommand(CLI::App& app, int& exitCode) {
  (void)app;
  (void)exitCode;
}

}  // namespace perfo::cli
