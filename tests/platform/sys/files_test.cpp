/*
 * Checks reading, writing, replacing and deleting of real files in temporary directories. In the
 * replacing modes CreateForWriting returns a writer whose text takes over the name only in Close;
 * dropping the writer without Close leaves the old file. FixedName accepts only a free name or a
 * plain file left there, and refuses the other things planted under it. A FileIdentity taken while
 * reading can be handed to a later write, whose Close then fails if the file changed in between.
 */
#include "platform/sys/files.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "support/temp_dir.hpp"

namespace perfo::sys {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// The names must be distinct: each has to exist and the number of entries has to equal the number
// of names, so a leftover temporary file makes the count too high.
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
  // Only a dot after the last slash counts, so the one in "a.b/c" belongs to the directory. The
  // last such dot starts the extension, unless it begins the name as in ".hidden".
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
    // Even flushed text is not visible under the target name before Close.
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
    // The block ends without Close, so destroying the writer has to remove the temporary file.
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
  // The link's target is relative and so is resolved from the link's own directory.
  ASSERT_EQ(::symlink("real.pfg", (dir / "link.pfg").c_str()), 0);
  auto out = CreateForWriting(dir / "link.pfg", WriteMode::Replace);
  ASSERT_TRUE(out);
  (*out)->Put("new");
  ASSERT_TRUE((*out)->Close());
  EXPECT_EQ(ReadFile(dir / "real.pfg"), "new");
  struct stat st;
  // lstat does not follow the link: a rename onto link.pfg itself would have left a plain file
  // here.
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
    // Set by chmod, because the mode given when a file is created is cut by the umask.
    ASSERT_EQ(::chmod((dir / "tool").c_str(), mode), 0);
    auto out = CreateForWriting(dir / "tool", WriteMode::Replace);
    ASSERT_TRUE(out);
    (*out)->Put("new");
    ASSERT_TRUE((*out)->Close());
    EXPECT_EQ(ReadFile(dir / "tool"), "new");
    struct stat st;
    ASSERT_EQ(::stat((dir / "tool").c_str(), &st), 0);
    // The mask 07777 takes in the three special bits, which the 0777 of the test above leaves out.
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

// Whatever stands under a fixed name is never opened for writing: a plain
// file left by an earlier run is removed and the file made anew, anything
// else (a second name of a user's file, a link, a pipe, a device, a
// directory) is refused and stays as it was.
TEST(CreateForWriting, FixedNameIsAlwaysANewFile) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> plant;
    bool created;
  };
  const Case cases[] = {
      {"nothing", [](const TempDir&) {}, true},
      {"a file left by an earlier run",
       [](const TempDir& d) { WriteFile(d / "TRDATA.TMP", "old ordinates"); }, true},
      {"a hard link to a user's file",
       [](const TempDir& d) { ASSERT_EQ(::link((d / "keep").c_str(), (d / "TRDATA.TMP").c_str()), 0); },
       false},
      {"a symbolic link",
       [](const TempDir& d) { ASSERT_EQ(::symlink("keep", (d / "TRDATA.TMP").c_str()), 0); }, false},
      {"a FIFO", [](const TempDir& d) { ASSERT_EQ(::mkfifo((d / "TRDATA.TMP").c_str(), 0600), 0); },
       false},
      {"a link to a device",
       [](const TempDir& d) { ASSERT_EQ(::symlink("/dev/zero", (d / "TRDATA.TMP").c_str()), 0); },
       false},
      {"a directory",
       [](const TempDir& d) { std::filesystem::create_directory(d / "TRDATA.TMP"); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "keep", "precious");
    c.plant(dir);
    struct stat before;
    const bool planted = ::lstat((dir / "TRDATA.TMP").c_str(), &before) == 0;
    // The old file stays reachable through a descriptor, to see that it was
    // not written.
    const int old = S_ISREG(before.st_mode) ? ::open((dir / "TRDATA.TMP").c_str(), O_RDONLY) : -1;
    auto out = CreateForWriting(dir / "TRDATA.TMP", WriteMode::FixedName);
    EXPECT_EQ(out.has_value(), c.created);
    if (out) {
      (*out)->Put("new");
      ASSERT_TRUE((*out)->Close());
      EXPECT_EQ(ReadFile(dir / "TRDATA.TMP"), "new");
      // Only the plain file left by an earlier run is both planted and accepted. Its inode
      // outlives the removed name while old is open, so the descriptor still gives the old text; a
      // file truncated and rewritten would give "new".
      if (planted) {
        char bytes[32] = {};
        EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(::pread(old, bytes, sizeof bytes, 0))),
                  "old ordinates")
            << "a new file, not the old one rewritten";
      }
      // The file made by this process goes; in the other branch the same call on a planted entry
      // removes nothing.
      DeleteOwnFile(dir / "TRDATA.TMP");
      EXPECT_FALSE(NameExists(dir / "TRDATA.TMP"));
    } else {
      EXPECT_EQ(out.error(), ErrorCode::PathFileAccessError);
      struct stat after;
      ASSERT_EQ(::lstat((dir / "TRDATA.TMP").c_str(), &after), 0);
      // Both numbers come from lstat, so for a link it is the link's own inode that is compared,
      // not its target's.
      EXPECT_EQ(after.st_ino, before.st_ino) << "what was planted stays";
      // Nor does the end of a command remove what it did not create.
      DeleteOwnFile(dir / "TRDATA.TMP");
      EXPECT_TRUE(NameExists(dir / "TRDATA.TMP"));
    }
    // The hard link and one symbolic link lead to this file, so a write through either would show
    // here.
    EXPECT_EQ(ReadFile(dir / "keep"), "precious");
    if (old >= 0) ::close(old);
  }
}

TEST(CreateForWriting, ReplaceOnlyWhileTheFileIsUnchanged) {
  struct Case {
    const char* name;
    // Runs after the writer exists and has been given its text, so it is Close that must notice
    // the change.
    std::function<void(const TempDir&)> meanwhile;
    bool replaced;
  };
  // The rename brings in another inode, while rewriting in place keeps the inode and changes the
  // size from 10 to 12 bytes, so the identity has to hold more than the inode. A removed file is
  // not made again by Close.
  const Case cases[] = {
      {"unchanged", [](const TempDir&) {}, true},
      {"replaced by another file",
       [](const TempDir& d) {
         WriteFile(d / "other", "newer layout");
         ASSERT_EQ(::rename((d / "other").c_str(), (d / "PERFOGRA.TMP").c_str()), 0);
       },
       false},
      {"rewritten in place", [](const TempDir& d) { WriteFile(d / "PERFOGRA.TMP", "newer layout"); },
       false},
      {"removed", [](const TempDir& d) { ::unlink((d / "PERFOGRA.TMP").c_str()); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "PERFOGRA.TMP", "old layout");
    FileIdentity read;
    {
      auto in = OpenForReading(dir / "PERFOGRA.TMP", true, &read);
      ASSERT_TRUE(in);
    }
    auto out = CreateForWriting(dir / "PERFOGRA.TMP", WriteMode::ReplaceNoSync, false, &read);
    ASSERT_TRUE(out);
    (*out)->Put("sorted layout");
    c.meanwhile(dir);
    const Status closed = (*out)->Close();
    EXPECT_EQ(closed.has_value(), c.replaced);
    if (c.replaced) {
      EXPECT_EQ(ReadFile(dir / "PERFOGRA.TMP"), "sorted layout");
    } else {
      EXPECT_EQ(closed.error(), ErrorCode::PathFileAccessError);
      if (NameExists(dir / "PERFOGRA.TMP")) {
        EXPECT_EQ(ReadFile(dir / "PERFOGRA.TMP"), "newer layout");
      }
    }
    EXPECT_TRUE(OnlyFiles(dir, c.replaced || NameExists(dir / "PERFOGRA.TMP")
                                   ? std::initializer_list<std::string>{"PERFOGRA.TMP"}
                                   : std::initializer_list<std::string>{}))
        << "no temporary file left";
  }
}

// Runs `body` as a user without root's rights: in this process when it has
// none, else in a child switched to the user nobody. Returns the body's
// result, or nothing when no such user can be had.
std::optional<bool> AsUnprivilegedUser(const std::function<bool()>& body) {
  if (::geteuid() != 0) return body();
  const pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  // The child reports by exit status: 0 for true, 1 for false, 3 when the user could not be
  // changed. _exit skips the exit handlers and the flushing of output buffers copied from the
  // parent.
  if (pid == 0) {
    // The group goes first: once the user ID is given up, the right to change the group is gone
    // too.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  // A child ended by a signal also counts as no result.
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) == 3)
    return std::nullopt;
  return WEXITSTATUS(status) == 0;
}

// A rename ignores the target's write permission; the writer does not.
TEST(CreateForWriting, WriteProtectedFileIsPermissionDeniedAndStays) {
  // The directory is opened to everyone because the user nobody has to be able to create files in
  // it; the refusal then comes from the mode of JOB.PFG, not from the directory.
  TempDir dir;
  ::chmod(dir.path().c_str(), 0777);
  WriteFile(dir / "JOB.PFG", "old");
  ::chmod((dir / "JOB.PFG").c_str(), 0444);
  // The body may run in a child, where a failed EXPECT would not reach this process; it therefore
  // returns its verdict as a bool. The files it makes are seen here all the same.
  const std::optional<bool> refused = AsUnprivilegedUser([&] {
    for (const WriteMode mode : {WriteMode::Replace, WriteMode::ReplaceNoSync}) {
      for (const bool followLinks : {true, false}) {
        auto out = CreateForWriting(dir / "JOB.PFG", mode, followLinks);
        if (out || out.error() != ErrorCode::PermissionDenied) return false;
      }
    }
    // A new file in the same directory is written as ever.
    auto other = CreateForWriting(dir / "NEW.PFG", WriteMode::Replace);
    return other && (*other)->Close().has_value();
  });
  if (!refused) GTEST_SKIP() << "no unprivileged user to run as";
  EXPECT_TRUE(*refused);
  EXPECT_EQ(ReadFile(dir / "JOB.PFG"), "old");
  EXPECT_TRUE(OnlyFiles(dir, {"JOB.PFG", "NEW.PFG"}));
}

TEST(CreateForWriting, DirectoryAndMissingDirectoryFail) {
  TempDir dir;
  std::filesystem::create_directory(dir / "sub");
  auto a = CreateForWriting(dir / "sub", WriteMode::Replace);
  EXPECT_EQ(a.error(), ErrorCode::PathFileAccessError);
  // For writing, the missing part is the directory, hence PathNotFound and not FileNotFound.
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
    // Opening succeeded, so the failure shows when the data is read. A failed read also looks like
    // the end of the file; error() is what tells the two apart.
    EXPECT_TRUE((*in)->AtEnd());
    EXPECT_EQ((*in)->error(), c.expected);
  }
  if (tried == 0) GTEST_SKIP() << "none of the failing devices can be opened here";
}

// Only a regular file is read, and finding out never waits: a pipe without
// a writer, an endless device or a directory fail at once.
TEST(OpenForReading, RefusesAnythingButARegularFileWithoutWaiting) {
  TempDir dir;
  // A plain blocking open of a FIFO for reading waits for a writer, so a reader that did this
  // would hang here.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero").c_str()), 0);
  std::filesystem::create_directory(dir / "sub");
  for (const std::string name : {"fifo", "zero", "sub"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(OpenForReading(dir / name).error(), ErrorCode::PathFileAccessError);
  }
  EXPECT_EQ(OpenForReading("/dev/null").error(), ErrorCode::PathFileAccessError);
  WriteFile(dir / "plain", "1\r\n");
  FileIdentity id;
  auto in = OpenForReading(dir / "plain", true, &id);
  ASSERT_TRUE(in);
  EXPECT_EQ((*in)->Get(), '1');
  EXPECT_EQ(id, *IdentityOf(dir / "plain"));
  // Three bytes: the 1, the carriage return and the line feed.
  EXPECT_EQ(id.size, 3);
}

TEST(NameExists, SeesUnreadableFilesAndDanglingLinks) {
  TempDir dir;
  WriteFile(dir / "secret", "x");
  ::chmod((dir / "secret").c_str(), 0);
  // Looking up a name needs rights on the directory, not on the file.
  EXPECT_TRUE(NameExists(dir / "secret"));
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  // The name is taken even though the link's target is missing.
  EXPECT_TRUE(NameExists(dir / "dangling"));
  EXPECT_FALSE(NameExists(dir / "absent"));
}

TEST(DeleteFile, OnlyRegularFiles) {
  TempDir dir;
  WriteFile(dir / "a", "x");
  std::filesystem::create_directory(dir / "d");
  ASSERT_EQ(::symlink("a", (dir / "l").c_str()), 0);
  EXPECT_EQ(DeleteFile(dir / "d").error(), ErrorCode::PathFileAccessError);
  // The link itself is judged, not the regular file behind it; that a can still be deleted below
  // shows it was left alone.
  EXPECT_EQ(DeleteFile(dir / "l").error(), ErrorCode::PathFileAccessError);
  EXPECT_EQ(DeleteFile(dir / "none").error(), ErrorCode::FileNotFound);
  EXPECT_TRUE(DeleteFile(dir / "a"));
  EXPECT_FALSE(NameExists(dir / "a"));
}

}  // namespace
}  // namespace perfo::sys
