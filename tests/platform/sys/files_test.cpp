#include "platform/sys/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/temp_dir.hpp"

namespace perfo::sys {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

bool OnlyFiles(const TempDir& dir, std::initializer_list<std::string> names) {
  std::size_t count = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++count;
  }
  for (const auto& n : names)
    if (!NameExists(dir / n)) return false;
  return count == names.size();
}

TEST(SplitPath, DriveAlwaysEmpty) {
  struct Case { const char* path; const char* dir; const char* name; const char* ext; };
  const Case cases[] = {
      {"/home/u/JOB.PFG", "/home/u/", "JOB", ".PFG"},
      {"JOB.PFG", "", "JOB", ".PFG"},
      {"a.b/c", "a.b/", "c", ""},
      {"dir/.hidden", "dir/", ".hidden", ""},
      {"x.tar.gz", "", "x.tar", ".gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const PathParts p = SplitPath(c.path);
    EXPECT_EQ(p.drive, "");
    EXPECT_EQ(p.directory, c.dir);
    EXPECT_EQ(p.name, c.name);
    EXPECT_EQ(p.extension, c.ext);
  }
  EXPECT_EQ(FileNamePart("/a/b/JOB.PFG"), "JOB.PFG");
}

TEST(CreateForWriting, ReplacesOnlyOnClose) {
  TempDir dir;
  WriteFile(dir / "JOB.PFG", "old");
  {
    auto out = CreateForWriting(dir / "JOB.PFG", WriteMode::Replace);
    ASSERT_TRUE(out);
    (*out)->Put("new text");
    ASSERT_TRUE((*out)->Flush());
    EXPECT_EQ(ReadFile(dir / "JOB.PFG"), "old");
    ASSERT_TRUE((*out)->Close());
  }
  EXPECT_EQ(ReadFile(dir / "JOB.PFG"), "new text");
  EXPECT_TRUE(OnlyFiles(dir, {"JOB.PFG"}));
}

TEST(CreateForWriting, AbandonedWriteLeavesOldFileAndNoTemporary) {
  TempDir dir;
  WriteFile(dir / "JOB.PFG", "old");
  {
    auto out = CreateForWriting(dir / "JOB.PFG", WriteMode::Replace);
    ASSERT_TRUE(out);
    (*out)->Put("partial");
  }
  EXPECT_EQ(ReadFile(dir / "JOB.PFG"), "old");
  EXPECT_TRUE(OnlyFiles(dir, {"JOB.PFG"}));
}

TEST(CreateForWriting, KeepsModeAndReplacesThroughLink) {
  TempDir dir;
  WriteFile(dir / "real.pfg", "old");
  ::chmod((dir / "real.pfg").c_str(), 0640);
  ASSERT_EQ(::symlink("real.pfg", (dir / "link.pfg").c_str()), 0);
  auto out = CreateForWriting(dir / "link.pfg", WriteMode::Replace);
  ASSERT_TRUE(out);
  (*out)->Put("new");
  ASSERT_TRUE((*out)->Close());
  EXPECT_EQ(ReadFile(dir / "real.pfg"), "new");
  struct stat st;
  ASSERT_EQ(::lstat((dir / "link.pfg").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(::stat((dir / "real.pfg").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(CreateForWriting, ReplacedFileKeepsEveryModeBit) {
  // Giving the new file the old owner must not cost it the set-user-ID,
  // set-group-ID or sticky bits of an executable the user replaces.
  const mode_t modes[] = {0640, 0400, 0755, 04755, 02755, 06711, 01755};
  for (const mode_t mode : modes) {
    SCOPED_TRACE(mode);
    TempDir dir;
    WriteFile(dir / "tool", "old");
    ASSERT_EQ(::chmod((dir / "tool").c_str(), mode), 0);
    auto out = CreateForWriting(dir / "tool", WriteMode::Replace);
    ASSERT_TRUE(out);
    (*out)->Put("new");
    ASSERT_TRUE((*out)->Close());
    EXPECT_EQ(ReadFile(dir / "tool"), "new");
    struct stat st;
    ASSERT_EQ(::stat((dir / "tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
}

TEST(CreateForWriting, FixedNameRefusesLink) {
  TempDir dir;
  WriteFile(dir / "victim", "keep");
  ASSERT_EQ(::symlink("victim", (dir / "TRDATA.TMP").c_str()), 0);
  auto out = CreateForWriting(dir / "TRDATA.TMP", WriteMode::FixedName);
  EXPECT_FALSE(out);
  EXPECT_EQ(ReadFile(dir / "victim"), "keep");
}

TEST(CreateForWriting, DirectoryAndMissingDirectoryFail) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  auto a = CreateForWriting(dir / "sub", WriteMode::Replace);
  EXPECT_EQ(a.error(), ErrorCode::PathFileAccessError);
  auto b = CreateForWriting(dir / "missing/x.pfg", WriteMode::Replace);
  EXPECT_EQ(b.error(), ErrorCode::PathNotFound);
}

TEST(OpenForReading, MissingFileIsFileNotFound) {
  TempDir dir;
  EXPECT_EQ(OpenForReading(dir / "none").error(), ErrorCode::FileNotFound);
  std::filesystem::create_directory(dir / "sub");
  EXPECT_EQ(OpenForReading(dir / "sub").error(), ErrorCode::PathFileAccessError);
}

TEST(OpenForReading, ReadFailuresTakeTheErrnoTable) {
  // Devices whose read fails with a known errno: I/O error and bad argument
  // keep their numbers, any other errno is a path/file access error.
  struct Case { const char* device; ErrorCode expected; };
  const Case cases[] = {
      {"/proc/self/mem", ErrorCode::DeviceIoError},           // EIO at address 0
      {"/proc/self/clear_refs", ErrorCode::BadFileName},      // EINVAL
      {"/dev/net/tun", ErrorCode::PathFileAccessError},       // EBADFD
  };
  int tried = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    auto in = OpenForReading(c.device);
    if (!in) continue;  // not present or not readable here
    ++tried;
    EXPECT_TRUE((*in)->AtEnd());
    EXPECT_EQ((*in)->error(), c.expected);
  }
  if (tried == 0) GTEST_SKIP() << "none of the failing devices can be opened here";
}

TEST(NameExists, SeesUnreadableFilesAndDanglingLinks) {
  TempDir dir;
  WriteFile(dir / "secret", "x");
  ::chmod((dir / "secret").c_str(), 0);
  EXPECT_TRUE(NameExists(dir / "secret"));
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  EXPECT_TRUE(NameExists(dir / "dangling"));
  EXPECT_FALSE(NameExists(dir / "absent"));
}

TEST(DeleteFile, OnlyRegularFiles) {
  TempDir dir;
  WriteFile(dir / "a", "x");
  std::filesystem::create_directory(dir / "d");
  ASSERT_EQ(::symlink("a", (dir / "l").c_str()), 0);
  EXPECT_EQ(DeleteFile(dir / "d").error(), ErrorCode::PathFileAccessError);
  EXPECT_EQ(DeleteFile(dir / "l").error(), ErrorCode::PathFileAccessError);
  EXPECT_EQ(DeleteFile(dir / "none").error(), ErrorCode::FileNotFound);
  EXPECT_TRUE(DeleteFile(dir / "a"));
  EXPECT_FALSE(NameExists(dir / "a"));
}

}  // namespace
}  // namespace perfo::sys
