#pragma once
// The standard shell sizes of the smallest-shell search and the tube-count
// table: a list of shell inside diameters in a text file beside the program
// or in the current directory. Lengths are inches.

#include <string>
#include <vector>

namespace perfo::jobs {

// The standard shell sizes file: "PFGSHELL.TXT", one inside diameter a line
// (inches; "#" starts a comment).
inline constexpr const char* kStandardShellsFileName = "PFGSHELL.TXT";
struct StandardShells {
  std::vector<double> sizes;  // ascending
  std::string error;          // empty when the file was read: else what went wrong
};
// Reads the list; a line that holds no positive number is an error naming
// the line, as is an unreadable file (its error text) or an empty list.
StandardShells ReadStandardShells(const std::string& path);
// The list file to use: PFGSHELL.TXT in the current directory, else in the
// first of `directories` that has one; empty when none has it.
std::string FindStandardShells(const std::vector<std::string>& directories);

}  // namespace perfo::jobs
