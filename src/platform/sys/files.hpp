#pragma once
// File services: open for reading, create for writing, existence test,
// delete, split a path. On POSIX a path has no drive: the drive part is
// always empty and selecting a drive does nothing.
//
// Every write of a user's file goes through CreateForWriting with
// WriteMode::Replace: the text goes to a temporary file in the target's
// directory (created exclusively, never through a link), and only when every
// byte was written is it flushed to disk and renamed over the target. A
// failure at any point removes the temporary file and leaves the previous
// file as it was. A file that the user could not open for writing (its
// write permission taken away) is not replaced either: Permission Denied.
//
// Reading opens without waiting (a pipe or device under the name never
// blocks the open) and refuses anything that is not a regular file: an
// endless device or a pipe is no design or layout.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::sys {

struct PathParts {
  std::string drive;      // always empty on POSIX
  std::string directory;  // with its trailing '/', empty for a bare name
  std::string name;       // without the extension
  std::string extension;  // with its '.', empty when there is none
};

// Splits a path; the extension is the part of the last name from its last
// '.', unless that '.' starts the name (".profile" has no extension).
PathParts SplitPath(std::string_view path);

// Name plus extension of a path (the directory dropped).
std::string FileNamePart(std::string_view path);

// Whether something exists under the name (a file, a directory, a device or
// a link, dangling or not). Asks for the name, does not open it.
bool NameExists(const std::string& path);

// Whether a regular file exists under the name, not following a final link.
bool RegularFileExists(const std::string& path);

// What tells one file from another and a changed file from the same one
// unchanged: device and inode, size and modification time.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t mtimeSeconds = 0;
  std::int64_t mtimeNanoseconds = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// The identity of the file under a name, following links. Fails as opening
// for reading would (FileNotFound for a missing name).
Result<FileIdentity> IdentityOf(const std::string& path);

enum class WriteMode {
  // A user's file or the layout file: written aside and renamed into place,
  // flushed to disk first. A target that is a link is resolved and its
  // target replaced; a device or FIFO is written in place.
  Replace,
  // As Replace, without flushing to disk (files that can be made again).
  ReplaceNoSync,
  // A short-lived file of the program's own under a fixed name, written in
  // place. It is always a new file, created exclusively: a regular file
  // left under the name by an earlier run is removed first; a link (soft or
  // hard: a file with a second name), pipe, device or directory under the
  // name is never opened and fails with PathFileAccessError.
  FixedName,
};

// Opens a regular file for reading. `followLinks` false refuses a final
// link (for the program's own fixed-name files). Anything else than a
// regular file (a directory, pipe, device, socket) fails with
// PathFileAccessError, without waiting. `identity`, when given, receives
// the identity of the file opened.
Result<std::unique_ptr<InputChannel>> OpenForReading(const std::string& path,
                                                     bool followLinks = true,
                                                     FileIdentity* identity = nullptr);

// Creates (or prepares to replace) a file for writing. The returned channel
// must be closed; destroying it unclosed abandons the write. With
// `followLinks` false (the program's own layout file in the current
// directory) a Replace mode never writes through a link or into a device:
// whatever stands under the name, but a directory, is replaced by the new
// file. With `unchangedSince` (a Replace mode) the new file is put in place
// only while the file under the name still has that identity; otherwise
// Close() fails with PathFileAccessError and the file under the name stays
// (a rewrite of a file that another program replaced meanwhile).
Result<std::unique_ptr<OutputChannel>> CreateForWriting(
    const std::string& path, WriteMode mode, bool followLinks = true,
    const FileIdentity* unchangedSince = nullptr);

// Deletes a regular file (never a directory, device or link target). A
// missing name is FileNotFound; anything that is not a regular file is
// PathFileAccessError.
Status DeleteFile(const std::string& path);

// Deletes a regular file if one exists under the name; no error otherwise.
void DeleteIfRegularFile(const std::string& path);

// Deletes a regular file under the name only when the user may write it: a
// file whose write permission was taken away (another user's, mode 444)
// stays, as it would not be replaced either. No error either way.
void DeleteIfWritable(const std::string& path);

// Deletes the file under the name only when it is the one this process
// created there with WriteMode::FixedName (same device and inode); anything
// else under the name (a file planted meanwhile, a link) stays.
void DeleteOwnFile(const std::string& path);

// The current directory, with a trailing '/'.
std::string CurrentDirectory();

}  // namespace perfo::sys
