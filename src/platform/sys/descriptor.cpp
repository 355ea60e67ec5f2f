/*
 * Pushes whole buffers through write and closes owned descriptors; failures come back as errno
 * values, which WriteAll turns into the program's error numbers.
 */
#include "platform/sys/descriptor.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace perfo::sys {

int WriteAllBytes(int fd, std::string_view bytes) noexcept {
  const int savedErrno = errno;
  int failure = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The poll result is ignored: after 100 ms at most the write is tried again and decides.
      pollfd p{fd, POLLOUT, 0};
      (void)::poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) {
      failure = n < 0 ? errno : EIO;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  errno = savedErrno;
  return failure;
}

Status WriteAll(int fd, std::string_view bytes) {
  const int failure = WriteAllBytes(fd, bytes);
  if (failure != 0) return Unexpected(FromErrno(failure, true));
  return {};
}

void FileDescriptor::Reset() noexcept {
  if (fd_ >= 0) {
    const int savedErrno = errno;
    (void)::close(fd_);
    errno = savedErrno;
  }
  fd_ = -1;
}

int FileDescriptor::Close() noexcept {
  if (fd_ < 0) return 0;
  // Released before closing, so that the destructor cannot close the same number again, even after
  // a failure.
  const int fd = Release();
  if (::close(fd) != 0) return errno;
  return 0;
}

}  // namespace perfo::sys
