#pragma once
// The batch commands: `perfograph COMMAND ...`. Exit codes of every batch
// command: 0 done; 1 a file could not be read or written; 2 the command line
// or the design was refused.

#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_result.hpp"

namespace perfo::cli {

constexpr int kExitDone = 0;
constexpr int kExitFileError = 1;
constexpr int kExitRefused = 2;


// Parses the command line (the program name and at least one argument) and
// runs the command it names; returns the exit code.
int RunBatch(int argc, char** argv);

// Writes "perfograph COMMAND: NAME: REASON" and a line end on standard
// error, the name shown through sys::Printable.
void PrintFailure(std::string_view command, std::string_view name, std::string_view reason);

// Writes lines to standard output; kExitDone, or kExitFileError (reported)
// when standard output fails.
int PrintLines(std::string_view command, const std::vector<std::string>& lines);

// The exit code of a use-case's failure: 0 when done; otherwise writes
// "cannot read FILE" or "cannot write FILE" with the reason and returns 1.
int ReportResult(std::string_view command, const jobs::JobResult& result);

// A file that exists is replaced only when asked for: false (after saying
// so on standard error) when `path` exists and `force` is not set.
bool MayReplace(std::string_view command, const std::string& path, bool force);

}  // namespace perfo::cli
