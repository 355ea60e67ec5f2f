#include "cli/cli.hpp"

#include <cstdio>

namespace perfo::cli {

int Main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::fputs("perfograph: the interactive program is not built yet\n", stderr);
  return kExitRefused;
}

}  // namespace perfo::cli
