#pragma once
// Names in messages on standard error: a file name (or any outside text) is
// shown so that none of its bytes can act on the user's terminal. Control
// characters, C1 controls and bytes that are not UTF-8 are written as \xHH;
// a backslash as "\\".

#include <string>
#include <string_view>

namespace perfo::cli {

std::string Printable(std::string_view text);

// Writes "perfograph COMMAND: NAME: REASON" and a line end on standard
// error, the name shown through Printable.
void PrintFailure(std::string_view command, std::string_view name, std::string_view reason);

}  // namespace perfo::cli
