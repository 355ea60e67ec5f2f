/*
 * Reads directories and whole files through POSIX calls and turns their failures into the
 * program's error numbers. List and ReadText drop what they have gathered when a read fails and
 * return the error instead. IsDirectory and CurrentDirectory have no error to return and fall back
 * to false and "/".
 */
#include "platform/sys/file_source.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/sys/descriptor.hpp"
#include "platform/sys/error_code.hpp"

namespace perfo::sys {

Result<std::vector<DirectoryEntry>> LocalFiles::List(const std::string& directory) {
  // A directory that is not there is a path not found, as for a write.
  DIR* dir = ::opendir(directory.c_str());
  if (dir == nullptr) return Unexpected(FromErrno(errno, true));
  std::vector<DirectoryEntry> out;
  std::string path = directory;
  if (path.empty() || path.back() != '/') path += '/';
  const std::size_t base = path.size();
  for (;;) {
    // readdir returns null both at the end and on failure, and only errno tells them apart;
    // clearing it before each call also wipes what a failed stat left behind.
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (entry == nullptr) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    // Cuts the previous name off: for "/a" the base is 3, so "/a/" stays.
    path.resize(base);
    path += name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode))
      out.push_back({name, true});
    else if (S_ISREG(st.st_mode))
      out.push_back({name, false});
  }
  // Saved first, because closedir may change errno.
  const int readError = errno;
  ::closedir(dir);
  if (readError != 0) return Unexpected(FromErrno(readError, true));
  return out;
}

bool LocalFiles::IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string LocalFiles::CurrentDirectory() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return "/";
  return buf;
}

Result<std::string> LocalFiles::ReadText(const std::string& path) {
  const FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.IsOpen()) return Unexpected(FromErrno(errno, false));
  std::string text;
  char buf[16 * 1024];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Unexpected(FromErrno(errno, false));
    if (n == 0) return text;
    text.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace perfo::sys
