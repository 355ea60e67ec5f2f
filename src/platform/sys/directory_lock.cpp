#include "platform/sys/directory_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace perfo::sys {

DirectoryLock::~DirectoryLock() { Release(); }

DirectoryLock::DirectoryLock(DirectoryLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

DirectoryLock& DirectoryLock::operator=(DirectoryLock&& other) noexcept {
  if (this != &other) {
    Release();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void DirectoryLock::Release() {
  if (fd_ < 0) return;
  // Closing the last descriptor of the open directory releases the lock.
  ::close(fd_);
  fd_ = -1;
}

LockResult LockDirectory(const std::string& directory, LockWaiter* waiter) {
  LockResult result;
  const int fd = ::open(directory.empty() ? "." : directory.c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return result;
  for (bool first = true;; first = false) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      result.lock = DirectoryLock(fd);
      return result;
    }
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) {
      // A file system without flock: go on unlocked, as before.
      ::close(fd);
      return result;
    }
    if (waiter == nullptr || !waiter->Wait(first)) {
      ::close(fd);
      result.outcome = waiter == nullptr ? LockOutcome::Busy : LockOutcome::Cancelled;
      return result;
    }
  }
}

bool SleepingWaiter::Wait(bool first) {
  if (first) {
    const std::string line = std::string(kLockWaitMessage) + "\n";
    (void)!::write(STDERR_FILENO, line.data(), line.size());
  }
  timespec pause{0, kLockPollMs * 1000000L};
  // A signal cuts the pause short; the next attempt follows at once.
  (void)::nanosleep(&pause, nullptr);
  return true;
}

}  // namespace perfo::sys
