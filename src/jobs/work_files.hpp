#pragma once
// The work files of the current directory ("PERFOGRA.TMP", "TRDATA.TMP",
// "PATTERN.001" to "003") belong to one command at a time, of this program
// or of another running in the same directory. A front end claims them
// before a command's first read of the layout file and keeps the claim to
// its last write; every use-case that reads or writes them takes the claim
// (a WorkFiles) as its first argument, so that none runs without it.
//
// The claim is the directory's lock (sys::LockDirectory): it leaves no file
// behind and ends with the process, however it ends. A command that finds
// the files claimed waits through the front end's waiter (a message, and a
// way to stop waiting) or, without one, is refused at once.

#include "platform/sys/directory_lock.hpp"
#include "platform/sys/result.hpp"

namespace perfo::jobs {

struct WorkFilesClaim;
WorkFilesClaim ClaimWorkFiles(sys::LockWaiter* waiter);

// A claim on the current directory's work files; released when it goes.
class WorkFiles {
 public:
  // Whether a lock is held (false on a file system without locks, where
  // commands go on without one).
  bool Held() const { return lock_.Held(); }

 private:
  friend struct WorkFilesClaim;
  friend WorkFilesClaim ClaimWorkFiles(sys::LockWaiter* waiter);
  WorkFiles() = default;
  explicit WorkFiles(sys::DirectoryLock lock) : lock_(std::move(lock)) {}
  sys::DirectoryLock lock_;
};

enum class ClaimOutcome {
  Claimed,    // `files` holds the claim
  Busy,       // another command holds the files and there was no waiter
  Cancelled,  // the waiter stopped waiting
};

struct WorkFilesClaim {
  ClaimOutcome outcome = ClaimOutcome::Claimed;
  WorkFiles files;
};

// Claims the current directory's work files, waiting through `waiter`
// while another command holds them (nullptr: Busy at once).
WorkFilesClaim ClaimWorkFiles(sys::LockWaiter* waiter);

// Whether the layout file holds a layout (a record of a known kind; a file
// of commas or random bytes holds none). Fails as reading it fails.
sys::Result<bool> LastLayoutHoldsLayout(const WorkFiles& files);

}  // namespace perfo::jobs
