#pragma once
// Where the files installed beside the program lie (the help file, the list
// of standard shell sizes): the program's own directory (a build tree keeps
// them beside the executable), ../share/perfograph from it, and the
// installed data directory.

#include <string>
#include <vector>

namespace perfo::jobs {

// The directories in the order they are searched.
std::vector<std::string> ProgramDataDirectories();

// The data file `name` to use: the one in the current directory, else the
// one in the first of `directories` that has it; empty when none has it.
std::string FindDataFile(const std::string& name, const std::vector<std::string>& directories);

}  // namespace perfo::jobs
