#pragma once
// File descriptors: the one loop that writes a whole buffer to one, and an
// owner that closes it. Every writer of the program (files, printers, the
// terminal, standard output) goes through WriteAllBytes, so that signals,
// short writes and a full non-blocking descriptor are treated the same way
// everywhere.

#include <string_view>

#include "platform/sys/result.hpp"

namespace perfo::sys {

// Writes all `bytes` to `fd`, retrying after a signal (EINTR) and a short
// write, and waiting until the descriptor takes more where it is
// non-blocking (EAGAIN). Returns 0, or the errno of the failure (EIO when a
// write took nothing). Async-signal-safe: it calls only write and poll, and
// leaves errno as it found it.
int WriteAllBytes(int fd, std::string_view bytes) noexcept;

// The same as a status: the failure as the error number of a write
// (FromErrno).
Status WriteAll(int fd, std::string_view bytes);

// Owns an open file descriptor and closes it when it goes (a close whose
// result matters is Close's).
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  ~FileDescriptor() { Reset(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = other.Release();
    }
    return *this;
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Gives up ownership; returns the descriptor (-1 when none).
  int Release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now, ignoring the result (a descriptor given up on).
  void Reset() noexcept;
  // Closes now; returns 0 or the errno of a failed close. Closed either way.
  int Close() noexcept;

 private:
  int fd_ = -1;
};

}  // namespace perfo::sys
