#include "cli/commands.hpp"

namespace perfo::cli {

void AddOutputCommands(CLI::App& app, int& exitCode) {
  (void)app;
  (void)exitCode;
}

}  // namespace perfo::cli
