#pragma once
// Starts the interactive program on the user's terminal; returns its exit code.

namespace perfo::shell {

int RunInteractive();

}  // namespace perfo::shell
