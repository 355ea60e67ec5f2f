#include <cstdio>
#include <cstdlib>

#include "targets.hpp"

namespace perfo::fuzz {

void Broken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace perfo::fuzz
