#pragma once
// One command at a time in a directory. The program's work files in a
// directory (the layout file "PERFOGRA.TMP", the tie-rod ordinate file, the
// sort's intermediate files) belong to one command at a time: each command
// that reads or writes them holds an exclusive advisory lock on the
// directory itself (flock on the directory), from its first read of the
// layout file to its last write. The lock leaves no file behind and is
// released when the process ends, however it ends.
//
// A command that finds the lock taken either gives up at once or waits,
// asking its LockWaiter between attempts; the waiter shows that it waits
// and lets the user stop waiting.

#include <string>

namespace perfo::sys {

class LockWaiter;
struct LockResult;

// The lock of one directory; released when destroyed or by Release().
class DirectoryLock {
 public:
  DirectoryLock() = default;
  ~DirectoryLock();
  DirectoryLock(DirectoryLock&& other) noexcept;
  DirectoryLock& operator=(DirectoryLock&& other) noexcept;
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  // Whether a lock is held (false also where the file system has no locks
  // and the command goes on without one).
  bool Held() const { return fd_ >= 0; }
  void Release();

 private:
  friend LockResult LockDirectory(const std::string& directory, LockWaiter* waiter);
  explicit DirectoryLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// How a command waits for a lock that another command holds.
class LockWaiter {
 public:
  virtual ~LockWaiter() = default;
  // Called each time the lock was found taken, `first` true the first time
  // (say that the command waits). Waits a short while (kLockPollMs, or
  // until a key) and returns false to stop waiting.
  virtual bool Wait(bool first) = 0;
};

// The pause between two attempts to take a lock that is held, in
// milliseconds.
inline constexpr int kLockPollMs = 50;

// The message a waiting command shows.
inline constexpr const char* kLockWaitMessage = "waiting for another perfograph in this directory...";

enum class LockOutcome {
  Locked,     // `lock` holds the directory (or the file system has no locks)
  Busy,       // another command holds it and there was no waiter
  Cancelled,  // the waiter stopped waiting
};

struct LockResult {
  LockOutcome outcome = LockOutcome::Locked;
  DirectoryLock lock;
};

// Takes the lock of `directory` ("." for the current one). Without a
// waiter (nullptr) a lock held by another command is Busy at once. A
// directory that cannot be opened or a file system without locks gives
// Locked without a held lock: the command goes on as it did before locks.
LockResult LockDirectory(const std::string& directory, LockWaiter* waiter);

// A waiter for commands without a screen: writes kLockWaitMessage and a
// line end to standard error the first time, then sleeps kLockPollMs
// between attempts. It waits until the lock is free or a signal ends the
// program (Ctrl+C).
class SleepingWaiter final : public LockWaiter {
 public:
  bool Wait(bool first) override;
};

}  // namespace perfo::sys
