/*
 * Runs LocalFiles against real directories and files made in a temporary directory. It covers
 * listing, whole-file reading and the error codes, which depend on the operation: a missing name
 * is PathNotFound for List and FileNotFound for ReadText.
 */
#include "platform/sys/file_source.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace perfo::sys {
namespace {

TEST(LocalFiles, ListsSubDirectoriesAndRegularFilesThroughLinks) {
  test::TempDir dir;
  test::WriteFile(dir / "A.PFG", "0\r\n");
  test::WriteFile(dir / ".hidden", "");
  std::filesystem::create_directory(dir / "Sub");
  // A link is judged by what it leads to: this one lists as a directory, while the dangling one
  // and the FIFO are left out.
  std::filesystem::create_symlink(dir / "Sub", dir / "ToSub");
  std::filesystem::create_symlink(dir / "gone", dir / "Dangling");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  LocalFiles files;
  Result<std::vector<DirectoryEntry>> listed = files.List(dir.path());
  ASSERT_TRUE(listed);
  std::vector<std::pair<std::string, bool>> seen;
  for (const DirectoryEntry& e : *listed) seen.emplace_back(e.name, e.directory);
  // The order in which a file system returns names is not fixed.
  std::sort(seen.begin(), seen.end());
  const std::vector<std::pair<std::string, bool>> expected = {
      {".hidden", false}, {"A.PFG", false}, {"Sub", true}, {"ToSub", true}};
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(files.IsDirectory(dir / "ToSub"));
  EXPECT_FALSE(files.IsDirectory(dir / "A.PFG"));
}

TEST(LocalFiles, FailuresAreErrorNumbers) {
  test::TempDir dir;
  LocalFiles files;
  EXPECT_EQ(files.List(dir / "missing").error(), ErrorCode::PathNotFound);
  EXPECT_EQ(files.ReadText(dir / "missing").error(), ErrorCode::FileNotFound);
  EXPECT_EQ(files.ReadText(dir / "no/such.HLP").error(), ErrorCode::FileNotFound);
  // Root passes the permission checks, so the listing would not fail for it.
  if (::geteuid() != 0) {
    std::filesystem::create_directory(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0);
    EXPECT_EQ(files.List(dir / "locked").error(), ErrorCode::PermissionDenied);
    ::chmod((dir / "locked").c_str(), 0700);
  }
}

TEST(LocalFiles, ReadsTheWholeTextWithEveryByte) {
  test::TempDir dir;
  // Carriage returns and the 0x1A byte have to come through unchanged; the whole text is 10 + 12 +
  // 40000 bytes.
  const std::string text = std::string("@topic 1\r\nline\x1A more\r\n") + std::string(40000, 'x');
  test::WriteFile(dir / "PFG.HLP", text);
  LocalFiles files;
  Result<std::string> read = files.ReadText(dir / "PFG.HLP");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, text);
  EXPECT_EQ(files.CurrentDirectory(), std::filesystem::current_path().native());
}

}  // namespace
}  // namespace perfo::sys
