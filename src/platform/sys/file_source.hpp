#pragma once
// What the kit's file selector and help viewer read from the file system,
// as two small interfaces: the kit stays free of the file system (its tests
// can give it anything), and LocalFiles gives it the real one, with the
// failures as the program's error numbers.

#include <string>
#include <vector>

#include "platform/sys/result.hpp"

namespace perfo::sys {

struct DirectoryEntry {
  std::string name;  // the file system's bytes
  bool directory = false;
};

class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  // The sub-directories and regular files in `directory`, in no particular
  // order, with the hidden ones (names starting with '.'); an entry that
  // vanishes or cannot be looked at while it is listed is left out. Fails
  // with the error number when the directory cannot be read.
  virtual Result<std::vector<DirectoryEntry>> List(const std::string& directory) = 0;
  // Whether `path` names a directory (following links).
  virtual bool IsDirectory(const std::string& path) = 0;
  // The current directory as an absolute path.
  virtual std::string CurrentDirectory() = 0;
};

class TextReader {
 public:
  virtual ~TextReader() = default;
  // The whole file at `path` as bytes; fails with the error number of the
  // open or the read.
  virtual Result<std::string> ReadText(const std::string& path) = 0;
};

// The machine's own file system.
class LocalFiles final : public DirectoryReader, public TextReader {
 public:
  Result<std::vector<DirectoryEntry>> List(const std::string& directory) override;
  bool IsDirectory(const std::string& path) override;
  std::string CurrentDirectory() override;
  Result<std::string> ReadText(const std::string& path) override;
};

}  // namespace perfo::sys
