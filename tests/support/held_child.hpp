#pragma once
// Holding a child process at a known point, so that a test acts on work in
// progress without racing it: a watch on a directory reports the moment a
// file appears there (the temporary file of a layout being written, an
// intermediate file of a sort), and the child is then stopped with SIGSTOP,
// acted on (a signal sent), and continued. Whatever the machine's speed, the
// test then knows which state the child was held in.

#include <sys/types.h>

#include <functional>
#include <string>

namespace perfo::test {

// Names appearing in one directory (created there or renamed into it),
// through inotify. The watch starts when the object is made.
class DirectoryWatch {
 public:
  explicit DirectoryWatch(const std::string& dir = ".");
  ~DirectoryWatch();
  DirectoryWatch(const DirectoryWatch&) = delete;
  DirectoryWatch& operator=(const DirectoryWatch&) = delete;

  // False when inotify is not available; then fd() is -1.
  bool ok() const { return fd_ >= 0; }
  // Readable when names have appeared since the last Appeared().
  int fd() const { return fd_; }
  // Reads the events that are pending (without waiting); true when the
  // name of one of them satisfies `match`.
  bool Appeared(const std::function<bool(const std::string&)>& match);

 private:
  int fd_ = -1;
};

// Stops the child with SIGSTOP and waits until it is stopped. False when it
// ended before it could be stopped (it is not reaped here).
bool StopChild(pid_t pid);
// Lets a stopped child go on (SIGCONT).
void ContinueChild(pid_t pid);

}  // namespace perfo::test
