#include "cli/commands.hpp"

namespace perfo::cli {

void AddViewCommand(CLI::App& app, int& exitCode) {
  (void)app;
  (void)exitCode;
}

}  // namespace perfo::cli
