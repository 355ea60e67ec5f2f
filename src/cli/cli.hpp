#pragma once
// The batch commands: `perfograph COMMAND ...`. Exit codes of every batch
// command: 0 done; 1 a file could not be read or written; 2 the command line
// or the design was refused; 3 (calc --strict) the design has warnings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"

namespace perfo::cli {

constexpr int kExitDone = 0;
constexpr int kExitFileError = 1;
constexpr int kExitRefused = 2;
constexpr int kExitWarned = 3;

// Parses the command line (the program name and at least one argument) and
// runs the command it names; returns the exit code.
int RunBatch(int argc, char** argv);

// Writes "perfograph COMMAND: NAME: REASON" and a line end on standard
// error, the name shown through sys::Printable.
void PrintFailure(std::string_view command, std::string_view name, std::string_view reason);

// Writes the result's notices on standard error, one line each in the form
// of PrintFailure.
void PrintNotices(std::string_view command, const jobs::JobResult& result);

// Writes lines to standard output; kExitDone, or kExitFileError (reported)
// when standard output fails.
int PrintLines(std::string_view command, const std::vector<std::string>& lines);

// The exit code of a use-case's failure (its notices written first): 0
// when done; otherwise writes
// "cannot read FILE" or "cannot write FILE" with the reason and returns 1.
int ReportResult(std::string_view command, const jobs::JobResult& result);

// A file that exists is replaced only when asked for: false (after saying
// so on standard error) when `path` exists and `force` is not set.
bool MayReplace(std::string_view command, const std::string& path, bool force);

// Claims the current directory's work files for a command, from before its
// first read of the layout file to after its last write. While another
// perfograph holds them the command waits, saying so on standard error
// ("waiting for another perfograph in this directory..."; Ctrl+C stops
// it); with `noWait` it is refused at once. Nothing when refused, after the
// failure line was written (exit code kExitFileError).
std::optional<jobs::WorkFiles> ClaimWorkFiles(std::string_view command, bool noWait);

// Whether the layout file of the claimed directory holds a layout; when it
// holds none (a file of commas, random bytes) or cannot be read, says so on
// standard error. A missing file passes: the command reports that itself.
bool LayoutFileHoldsLayout(std::string_view command, const jobs::WorkFiles& files);

// The help of the --no-wait flag every command that uses the work files has.
inline constexpr const char* kNoWaitHelp =
    "Fail at once (exit 1) instead of waiting while another perfograph works in this directory";

}  // namespace perfo::cli
