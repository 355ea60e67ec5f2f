#pragma once
// What the fault, interruption and pathological-design tests share: the
// commands that write files (the library's writers through fault_writer,
// and the batch commands of the program once they exist), private mounts,
// and strace's fault injection aimed at one step of one file.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "reliability/child_process.hpp"
#include "design/design_data.hpp"
#include "support/designs.hpp"

namespace perfo::test {

// Paths of the programs under test (set by the build).
std::string FaultWriterPath();
std::string ProgramPath();

// Whether the program has the batch command (`perfograph NAME --help`
// succeeds).
bool HaveBatchCommand(const std::string& name);

// The data files of the shared modest and large designs (support/designs.hpp),
// and a small valid layout scratch file.
std::string ModestDesignText();
std::string LargeDesignText();
std::string SmallLayoutText();

// A command that writes (replaces) one file.
struct WriteCommand {
  std::string name;
  std::vector<std::string> args;  // after the program path
  bool batch = false;             // a subcommand of the program (else fault_writer)
  std::string target;             // the file it replaces
  std::map<std::string, std::string>
      files;          // put in the directory first (the target's old bytes too)
  bool syncs = true;  // flushes to disk before the rename
  std::vector<std::string> argv() const;
  // Whether it can run yet (its batch command exists); else why not.
  bool Available(std::string* why) const;
};

// Every command that writes a file.
std::vector<WriteCommand> WriteCommands();
// Those of them that can run yet; each one that cannot is named on standard
// output as skipped, with the reason.
std::vector<WriteCommand> AvailableWriteCommands();

// Puts the command's files into the current directory.
void PrepareFiles(const WriteCommand& command);

// Runs the program under strace, failing the `nth` (1-based) call of
// `syscall` among those whose trace line matches `pattern` with `error`
// (ENOSPC, EIO). A dry run finds the call; `reset` then puts the directory
// back as it was before the dry run. Returns false in *found when no call
// matched.
ChildResult RunWithInjectedFault(const std::vector<std::string>& argv, const std::string& syscall,
                                 const std::string& pattern, const std::string& error, bool* found,
                                 const std::function<void()>& reset,
                                 const ChildOptions& options = {});

// Whether strace can trace a child here (a container may forbid ptrace).
bool StraceWorks();

// The pattern that matches the temporary file written aside for a target.
std::string TemporaryPattern(const std::string& target);

// A private mount namespace for this test process, so that its mounts
// vanish with it. False (with a reason) when it cannot have one.
bool EnterPrivateMountNamespace(std::string* why);

}  // namespace perfo::test
