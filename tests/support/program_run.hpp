#pragma once
// The built program run as a child process for the command-line tests: its
// exit code and what it wrote on standard output and standard error.

#include <string>

namespace perfo::test {

struct ProgramRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs `program` with `args` (shell words) in the current directory, with no
// standard input; standard output and error are caught in files outside it.
ProgramRun RunProgram(const std::string& program, const std::string& args);

}  // namespace perfo::test
