#include "support/program_run.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace perfo::test {

ProgramRun RunProgram(const std::string& program, const std::string& args) {
  static int counter = 0;
  const std::string base = std::filesystem::temp_directory_path().string() + "/perfo-run-" +
                           std::to_string(::getpid()) + "-" + std::to_string(++counter);
  const std::string command =
      "'" + program + "' " + args + " >'" + base + ".out' 2>'" + base + ".err' </dev/null";
  const int status = std::system(command.c_str());
  ProgramRun r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(base + ".out"),
               ReadFile(base + ".err")};
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  return r;
}

}  // namespace perfo::test
