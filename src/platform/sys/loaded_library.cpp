#include "platform/sys/loaded_library.hpp"

#include <dlfcn.h>

namespace perfo::sys {

void* LibraryFunction(const char* soname, const char* name) {
  // A library already loaded is found again, not loaded twice.
  void* const library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
  return library ? dlsym(library, name) : nullptr;
}

}  // namespace perfo::sys
