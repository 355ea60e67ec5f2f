#pragma once
// Child processes for the reliability tests: run a program with a file-size
// limit, as another user, under strace's fault injection or with a time-out,
// and collect its exit status and output.

#include <sys/resource.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace perfo::test {

struct ChildOptions {
  rlim_t fileSizeLimit = RLIM_INFINITY;  // RLIMIT_FSIZE in bytes
  bool ignoreFileSizeSignal = false;     // SIGXFSZ ignored in the child
  bool asUser = false;                   // run as uid/gid below
  uid_t uid = 65534;
  gid_t gid = 65534;
  std::vector<std::string> environment;  // extra NAME=VALUE entries
  double timeoutSeconds = 30;            // killed after this
  std::string standardOutput;            // a file for standard output instead of the pipe
};

struct ChildResult {
  int exitCode = -1;  // -1 when ended by a signal
  int signal = 0;     // the signal that ended it, 0 when it exited
  bool timedOut = false;
  double seconds = 0;
  std::string out;
  std::string err;
  std::string Describe() const;
};

// Runs argv[0] (a path) with its arguments in the current directory.
ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options = {});

// A child left running while the test acts on it (interruptions).
class RunningChild {
 public:
  RunningChild(const std::vector<std::string>& argv, const ChildOptions& options = {});
  ~RunningChild();
  RunningChild(const RunningChild&) = delete;
  RunningChild& operator=(const RunningChild&) = delete;
  // Waits until the child's standard output holds `text` or it ends; true
  // when the text came.
  bool WaitForOutput(const std::string& text, double timeoutSeconds);
  // The same for its standard error.
  bool WaitForError(const std::string& text, double timeoutSeconds);
  void Signal(int sig);
  // Waits for the end (killing it after the time-out).
  ChildResult Wait(double timeoutSeconds);
  pid_t pid() const { return pid_; }

 private:
  void Pump(int timeoutMs);
  pid_t pid_ = -1;
  int outFd_ = -1;
  int errFd_ = -1;
  ChildResult result_;
  bool done_ = false;
  double started_ = 0;
};

// The names in a directory other than "." and "..", sorted.
std::vector<std::string> DirectoryNames(const std::string& dir);

// Whether a program is found on PATH.
bool HaveProgram(const std::string& name);

}  // namespace perfo::test
