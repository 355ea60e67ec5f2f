#include "platform/sys/files.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "platform/sys/descriptor.hpp"
#include "platform/sys/interrupt_cleanup.hpp"

namespace perfo::sys {
namespace {

Unexpected ErrnoFailure(bool forWriting) { return Unexpected(FromErrno(errno, forWriting)); }

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

FileIdentity IdentityFromStat(const struct stat& st) {
  FileIdentity id;
  id.device = static_cast<std::uint64_t>(st.st_dev);
  id.inode = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::int64_t>(st.st_size);
  id.mtimeSeconds = static_cast<std::int64_t>(st.st_mtim.tv_sec);
  id.mtimeNanoseconds = static_cast<std::int64_t>(st.st_mtim.tv_nsec);
  return id;
}

// The fixed-name files this process created and has not deleted yet, by
// name, device and inode: only these are deleted by DeleteOwnFile.
struct OwnFile {
  std::string path;
  dev_t device;
  ino_t inode;
};
std::vector<OwnFile>& OwnFiles() {
  static std::vector<OwnFile> files;
  return files;
}

class FileInput final : public InputChannel {
 public:
  explicit FileInput(int fd) : fd_(fd), buffer_(new char[kSize]) {}

 protected:
  bool Refill() override {
    if (!fd_.IsOpen()) return false;
    for (;;) {
      const ssize_t n = ::read(fd_.Get(), buffer_.get(), kSize);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        SetError(FromErrno(errno, false));
        return false;
      }
      if (n == 0) return false;
      SetBuffer(buffer_.get(), buffer_.get() + n);
      return true;
    }
  }
  Status CloseDevice() override {
    if (const int e = fd_.Close(); e != 0) return Unexpected(FromErrno(e, false));
    return {};
  }

 private:
  static constexpr std::size_t kSize = 64 * 1024;
  FileDescriptor fd_;
  std::unique_ptr<char[]> buffer_;
};

// Writes straight into an open descriptor (a fixed-name file, a device).
class InPlaceOutput final : public OutputChannel {
 public:
  explicit InPlaceOutput(int fd) : fd_(fd) {}
  ~InPlaceOutput() override { AbandonIfOpen(); }

 protected:
  Status WriteBytes(std::string_view bytes) override { return WriteAll(fd_.Get(), bytes); }
  Status Finish() override {
    if (const int e = fd_.Close(); e != 0) return Unexpected(FromErrno(e, true));
    return {};
  }
  void Abandon() override { fd_.Reset(); }

 private:
  FileDescriptor fd_;
};

// Writes a temporary file beside the target and renames it into place.
class ReplacingOutput final : public OutputChannel {
 public:
  ReplacingOutput(int fd, std::string tempPath, std::string targetPath, bool sync, int slot,
                  std::optional<FileIdentity> unchangedSince)
      : fd_(fd),
        temp_(std::move(tempPath)),
        target_(std::move(targetPath)),
        sync_(sync),
        slot_(slot),
        unchangedSince_(unchangedSince) {}
  ~ReplacingOutput() override { AbandonIfOpen(); }

 protected:
  Status WriteBytes(std::string_view bytes) override {
    synced_ = false;
    return WriteAll(fd_.Get(), bytes);
  }
  Status SyncDevice() override {
    if (!sync_ || synced_) return {};
    if (::fsync(fd_.Get()) != 0) return Unexpected(FromErrno(errno, true));
    synced_ = true;
    return {};
  }
  Status Finish() override {
    if (sync_ && !synced_ && ::fsync(fd_.Get()) != 0) {
      const int e = errno;
      Abandon();
      return Unexpected(FromErrno(e, true));
    }
    if (const int e = fd_.Close(); e != 0) {
      RemoveTemporary();
      return Unexpected(FromErrno(e, true));
    }
    if (unchangedSince_) {
      // Another program replaced or rewrote the file since it was read:
      // its file stays, this rewrite of the old one is dropped.
      struct stat now;
      if (::stat(target_.c_str(), &now) != 0 || IdentityFromStat(now) != *unchangedSince_) {
        RemoveTemporary();
        return Unexpected(ErrorCode::PathFileAccessError);
      }
    }
    {
      InterruptBlock block;
      if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        const int e = errno;
        RemoveTemporary();
        return Unexpected(FromErrno(e, true));
      }
      ReleaseLiveTemporary(slot_);
      slot_ = -1;
    }
    if (sync_) {
      const FileDescriptor directory(
          ::open(DirectoryOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      // The file is in place; a directory that cannot be flushed (some file
      // systems refuse) does not undo that.
      if (directory.IsOpen()) (void)::fsync(directory.Get());
    }
    return {};
  }
  void Abandon() override {
    fd_.Reset();
    RemoveTemporary();
  }

 private:
  void RemoveTemporary() {
    InterruptBlock block;
    ::unlink(temp_.c_str());
    ReleaseLiveTemporary(slot_);
    slot_ = -1;
  }

  FileDescriptor fd_;
  std::string temp_;
  std::string target_;
  bool sync_;
  bool synced_ = false;  // flushed to disk by Sync, nothing written since
  int slot_;             // registration for removal on interruption
  std::optional<FileIdentity> unchangedSince_;
};

// Follows a chain of links to the name that finally holds the file, which
// need not exist yet (a dangling link is written through, as an ordinary
// create would).
Result<std::string> ResolveLinks(std::string path) {
  for (int depth = 0; depth < 40; ++depth) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), buf, sizeof buf - 1);
    if (n < 0) return ErrnoFailure(true);
    std::string target(buf, static_cast<std::size_t>(n));
    if (target.empty()) return Unexpected(ErrorCode::BadFileName);
    if (target[0] != '/') {
      const auto slash = path.rfind('/');
      target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
    path = std::move(target);
  }
  return Unexpected(ErrorCode::PathFileAccessError);
}

std::string TempNameFor(const std::string& target) {
  static std::mt19937_64 rng{std::random_device{}()};
  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix(8, 'X');
  for (char& c : suffix) c = kAlphabet[rng() % (sizeof kAlphabet - 1)];
  // Keep the temporary name short enough for the directory's limit.
  std::string base = name.size() > 200 ? name.substr(0, 200) : name;
  return dir + "." + base + "." + suffix + ".tmp";
}

// A fixed-name file of the program's own, always new: the open creates it
// exclusively, so it never writes into a file that was there before (a hard
// link to a user's file, a link, a pipe whose open would wait).
Result<std::unique_ptr<OutputChannel>> CreateFixedName(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    // Only a plain file (one name, no link) is one that an earlier run left
    // behind; anything else is not the program's to remove or write.
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1) return Unexpected(ErrorCode::PathFileAccessError);
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return ErrnoFailure(true);
  } else if (errno != ENOENT) {
    return ErrnoFailure(true);
  }
  // An exclusive create cannot wait, so the signals may be held back while
  // the file is created and registered for removal as one step.
  InterruptBlock block;
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
  if (fd < 0) {
    // EEXIST: something was put under the name since it was removed.
    if (errno == EEXIST || errno == ELOOP) return Unexpected(ErrorCode::PathFileAccessError);
    return ErrnoFailure(true);
  }
  if (::fstat(fd, &st) == 0) {
    std::vector<OwnFile>& own = OwnFiles();
    std::erase_if(own, [&](const OwnFile& f) { return f.path == path; });
    own.push_back({path, st.st_dev, st.st_ino});
  }
  (void)RegisterLiveTemporary(path);
  return std::unique_ptr<OutputChannel>(new InPlaceOutput(fd));
}

}  // namespace

PathParts SplitPath(std::string_view path) {
  PathParts parts;
  const auto slash = path.rfind('/');
  std::string_view file = path;
  if (slash != std::string_view::npos) {
    parts.directory = std::string(path.substr(0, slash + 1));
    file = path.substr(slash + 1);
  }
  const auto dot = file.rfind('.');
  if (dot != std::string_view::npos && dot != 0) {
    parts.name = std::string(file.substr(0, dot));
    parts.extension = std::string(file.substr(dot));
  } else {
    parts.name = std::string(file);
  }
  return parts;
}

std::string FileNamePart(std::string_view path) {
  const PathParts p = SplitPath(path);
  return p.name + p.extension;
}

bool NameExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0;
}

bool RegularFileExists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

Result<FileIdentity> IdentityOf(const std::string& path) {
  if (path.empty()) return Unexpected(ErrorCode::BadFileName);
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return ErrnoFailure(false);
  return IdentityFromStat(st);
}

Result<std::unique_ptr<InputChannel>> OpenForReading(const std::string& path, bool followLinks,
                                                     FileIdentity* identity) {
  if (path.empty()) return Unexpected(ErrorCode::BadFileName);
  // Without waiting: a pipe without a writer or a device that waits for a
  // carrier would hold the open for ever. Only a regular file is taken.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (!followLinks) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags);
  if (fd < 0) {
    if (errno == ELOOP) return Unexpected(ErrorCode::PathFileAccessError);
    return ErrnoFailure(false);
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Unexpected(ErrorCode::PathFileAccessError);
  }
  const int status = ::fcntl(fd, F_GETFL);
  if (status >= 0) (void)::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
  if (identity != nullptr) *identity = IdentityFromStat(st);
  return std::unique_ptr<InputChannel>(new FileInput(fd));
}

Result<std::unique_ptr<OutputChannel>> CreateForWriting(const std::string& path, WriteMode mode,
                                                        bool followLinks,
                                                        const FileIdentity* unchangedSince) {
  if (path.empty()) return Unexpected(ErrorCode::BadFileName);
  if (mode == WriteMode::FixedName) return CreateFixedName(path);

  Result<std::string> resolved = followLinks ? ResolveLinks(path) : Result<std::string>(path);
  if (!resolved) return Unexpected(resolved.error());
  const std::string& target = *resolved;

  struct stat st;
  const bool exists =
      (followLinks ? ::stat(target.c_str(), &st) : ::lstat(target.c_str(), &st)) == 0;
  if (exists && S_ISDIR(st.st_mode)) return Unexpected(ErrorCode::PathFileAccessError);
  // A rename ignores the target's own write permission: a file the user
  // could not open for writing is not replaced behind its protection.
  if (exists && S_ISREG(st.st_mode) &&
      ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 &&
      (errno == EACCES || errno == EPERM || errno == EROFS))
    return Unexpected(ErrorCode::PermissionDenied);
  if (exists && !S_ISREG(st.st_mode) && followLinks) {
    // A device or FIFO cannot be renamed over: write into it.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return ErrnoFailure(true);
    return std::unique_ptr<OutputChannel>(new InPlaceOutput(fd));
  }

  const mode_t kCreateMode = 0666;
  int fd = -1;
  std::string temp;
  // Created and registered for removal on interruption as one step.
  InterruptBlock block;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = TempNameFor(target);
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCreateMode);
    if (fd < 0 && errno != EEXIST) return ErrnoFailure(true);
  }
  if (fd < 0) return Unexpected(ErrorCode::PathFileAccessError);
  if (exists && S_ISREG(st.st_mode)) {
    // Keep the replaced file's permissions, owner and group where the user
    // may set them (a change of owner needs rights the user may not have).
    // Owner first: a change of owner clears the set-user-ID and set-group-ID
    // bits, which the mode then puts back.
    (void)::fchown(fd, st.st_uid, st.st_gid);
    (void)::fchmod(fd, st.st_mode & 07777);
  }
  const int slot = RegisterLiveTemporary(temp);
  return std::unique_ptr<OutputChannel>(new ReplacingOutput(
      fd, temp, target, mode == WriteMode::Replace, slot,
      unchangedSince != nullptr ? std::optional<FileIdentity>(*unchangedSince) : std::nullopt));
}

Status DeleteFile(const std::string& path) {
  struct stat st;
  if (path.empty()) return Unexpected(ErrorCode::BadFileName);
  if (::lstat(path.c_str(), &st) != 0) return ErrnoFailure(false);
  if (!S_ISREG(st.st_mode)) return Unexpected(ErrorCode::PathFileAccessError);
  if (::unlink(path.c_str()) != 0) return ErrnoFailure(true);
  ReleaseLiveTemporary(path);
  return {};
}

void DeleteIfRegularFile(const std::string& path) {
  if (RegularFileExists(path) && ::unlink(path.c_str()) == 0) ReleaseLiveTemporary(path);
}

void DeleteIfWritable(const std::string& path) {
  if (RegularFileExists(path) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 &&
      ::unlink(path.c_str()) == 0)
    ReleaseLiveTemporary(path);
}

void DeleteOwnFile(const std::string& path) {
  std::vector<OwnFile>& own = OwnFiles();
  const auto it =
      std::find_if(own.begin(), own.end(), [&](const OwnFile& f) { return f.path == path; });
  if (it == own.end()) return;
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == it->device &&
      st.st_ino == it->inode)
    (void)::unlink(path.c_str());
  ReleaseLiveTemporary(path);
  own.erase(it);
}

std::string CurrentDirectory() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return "./";
  std::string dir(buf);
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace perfo::sys
