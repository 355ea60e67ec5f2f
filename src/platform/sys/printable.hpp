#pragma once
// Names in messages on standard error: a file name (or any outside text) is
// shown so that none of its bytes can act on the user's terminal. Control
// characters, C1 controls and bytes that are not UTF-8 are written as \xHH;
// a backslash as "\\".

#include <string>
#include <string_view>

namespace perfo::sys {

std::string Printable(std::string_view text);


}  // namespace perfo::sys
