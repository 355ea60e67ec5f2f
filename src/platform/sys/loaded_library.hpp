#pragma once
// Functions of a shared library that only some commands need, taken from
// the library when first called for instead of linking it, so that the
// program's start does not load it (the PDF drawing's cairo, the pictures'
// libpng).

namespace perfo::sys {

// The function `name` of the library `soname` ("libcairo.so.2"), the
// library loaded on the first call and kept to the end of the process;
// nullptr when the library or the function is missing.
void* LibraryFunction(const char* soname, const char* name);

}  // namespace perfo::sys
