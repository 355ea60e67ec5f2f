#pragma once
// Starts the interactive program on the user's terminal; returns its exit code.

namespace perfo::cli {

int RunInteractive();

}  // namespace perfo::cli
