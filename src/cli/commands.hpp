#pragma once
// The batch commands, each registered on the command-line parser by the file
// that implements it. A command's callback stores its exit code in `exitCode`.

#include <CLI/CLI.hpp>

namespace perfo::cli {

// perfograph calc
void AddCalcCommand(CLI::App& app, int& exitCode);
// perfograph dxf, xy, sort, report
void AddOutputCommands(CLI::App& app, int& exitCode);
// perfograph view
void AddViewCommand(CLI::App& app, int& exitCode);
// perfograph passes
void AddPassesCommand(CLI::App& app, int& exitCode);
// perfograph drill, estimate, csv, svg
void AddShopCommands(CLI::App& app, int& exitCode);

}  // namespace perfo::cli
