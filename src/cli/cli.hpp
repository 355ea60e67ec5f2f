#pragma once
// The command line: `perfograph` alone starts the interactive program;
// `perfograph COMMAND ...` runs a batch command. Exit codes of every batch
// command: 0 done; 1 a file could not be read or written; 2 the command line
// or the design was refused.

namespace perfo::cli {

constexpr int kExitDone = 0;
constexpr int kExitFileError = 1;
constexpr int kExitRefused = 2;

int Main(int argc, char** argv);

}  // namespace perfo::cli
