#pragma once
// A fresh temporary directory per test, made the current directory while the
// fixture lives and removed with everything in it afterwards.

#include <string>
#include <vector>

namespace perfo::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The directory, with a trailing '/'.
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

 private:
  std::string path_;
  std::string previous_;
};

// Whole-file helpers for tests.
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The lines of a text, CR LF ended (the last line break ends the last line).
std::vector<std::string> Lines(const std::string& text);

}  // namespace perfo::test
