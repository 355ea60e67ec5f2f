#include "cli/interactive.hpp"

#include <cstdio>

namespace perfo::cli {

int RunInteractive() {
  std::fputs("perfograph: the interactive program is not built yet; see perfograph --help\n", stderr);
  return 2;
}

}  // namespace perfo::cli
