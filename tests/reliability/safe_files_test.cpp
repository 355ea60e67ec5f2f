// Safe files: a link planted under one of the program's fixed names cannot
// redirect a write; temporary files are created exclusively and never
// through a link, in the target's directory; the sort deletes only regular
// files with its own exact intermediate names; a target that is a
// directory, a dangling link, or a file that vanishes after the existence
// test ends in a defined outcome with nothing else harmed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "platform/sys/files.hpp"
#include "reliability/fault_support.hpp"
#include "design/data_file.hpp"
#include "support/temp_dir.hpp"

namespace perfo::test {
namespace {

using sys::ErrorCode;

// The calc command is tested with the first name and sort with the other three. Unlike a temporary
// file's name, these are known in advance, so a link can be waiting under them.
const char* const kFixedNames[] = {"TRDATA.TMP", "PATTERN.001", "PATTERN.002", "PATTERN.003"};

// lstat looks at the link itself, so a dangling link is recognised too; stat would follow it and
// fail. A name that does not exist gives false.
bool IsLink(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Calls the library's writer directly, so this check needs no batch command. Each name is tried
// with both kinds of link, each time in a fresh directory.
TEST(SafeFiles, LinkUnderAFixedNameCannotRedirectTheWrite) {
  for (const char* name : kFixedNames) {
    for (const bool dangling : {false, true}) {
      SCOPED_TRACE(std::string(name) + (dangling ? " to a missing file" : " to a file"));
      TempDir dir;
      // In the dangling case the victim is left out on purpose: an open that followed the link
      // would create it, and its mere existence afterwards shows the fault.
      if (!dangling) WriteFile("victim", "precious\n");
      ASSERT_EQ(::symlink("victim", name), 0);
      auto out = sys::CreateForWriting(name, sys::WriteMode::FixedName);
      EXPECT_FALSE(out.has_value());
      EXPECT_EQ(out.error(), ErrorCode::PathFileAccessError);
      // Refusing is not enough; the link must also still be there, so the writer may not clear the
      // name by deleting what it finds.
      EXPECT_TRUE(IsLink(name));
      if (dangling) {
        EXPECT_FALSE(sys::NameExists("victim"));
      } else {
        EXPECT_EQ(ReadFile("victim"), "precious\n");
      }
      // Reading a fixed-name file does not follow a link either.
      EXPECT_FALSE(sys::OpenForReading(name, false).has_value());
    }
  }
}

TEST(SafeFiles, BatchCommandsDoNotWriteThroughPlantedLinks) {
  const bool calc = HaveBatchCommand("calc");
  const bool sort = HaveBatchCommand("sort");
  if (!calc && !sort) GTEST_SKIP() << "the batch commands `calc` and `sort` are not built yet";
  for (const char* name : kFixedNames) {
    const bool sorting = std::string(name) != "TRDATA.TMP";
    // Skips only the names whose own command is absent: without sort, PATTERN.002 is passed over
    // while TRDATA.TMP is still tried with calc.
    if (sorting ? !sort : !calc) continue;
    SCOPED_TRACE(name);
    TempDir dir;
    WriteFile("JOB.PFG", ModestDesignText());
    WriteFile("PERFOGRA.TMP", SmallLayoutText());
    WriteFile("victim", "precious\n");
    ASSERT_EQ(::symlink("victim", name), 0);
    const std::string layoutBefore = ReadFile("PERFOGRA.TMP");
    const ChildResult r = sorting ? RunChild({ProgramPath(), "sort"})
                                  : RunChild({ProgramPath(), "calc", "JOB.PFG", "--yes"});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    // The message has to name the file in the way, so that the user can tell which one to remove.
    EXPECT_NE(r.err.find(name), std::string::npos) << r.Describe();
    EXPECT_EQ(ReadFile("victim"), "precious\n");
    EXPECT_TRUE(IsLink(name)) << "the planted link is neither followed nor removed";
    EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == layoutBefore) << "the last layout stays";
    std::vector<std::string> expected{"JOB.PFG", "PERFOGRA.TMP", name, "victim"};
    // The place of `name` varies: PATTERN.001 sorts before PERFOGRA.TMP, TRDATA.TMP after it, and
    // the lower-case victim comes last in byte order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(DirectoryNames("."), expected);
  }
}

// The layout file is replaced by rename: a link planted under its name is
// replaced by the new layout, its target never written.
TEST(SafeFiles, LayoutFileReplacesAPlantedLinkInsteadOfWritingThroughIt) {
  if (!HaveBatchCommand("calc") || !HaveBatchCommand("sort"))
    GTEST_SKIP() << "the batch commands `calc` and `sort` are not built yet";
  for (const bool sorting : {false, true}) {
    SCOPED_TRACE(sorting ? "sort" : "calc");
    TempDir dir;
    WriteFile("JOB.PFG", ModestDesignText());
    // The sort reads its input through the link, so there the victim has to be a real layout; for
    // calc any text will do.
    WriteFile("victim", sorting ? SmallLayoutText() : std::string("precious\n"));
    const std::string victimBefore = ReadFile("victim");
    ASSERT_EQ(::symlink("victim", "PERFOGRA.TMP"), 0);
    const ChildResult r = sorting ? RunChild({ProgramPath(), "sort"})
                                  : RunChild({ProgramPath(), "calc", "JOB.PFG", "--yes"});
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    EXPECT_EQ(ReadFile("victim"), victimBefore);
    EXPECT_FALSE(IsLink("PERFOGRA.TMP"));
    // Shows that a real layout now stands under the name. In the calc case the victim's text has
    // no such word, so it could not pass for one.
    EXPECT_NE(ReadFile("PERFOGRA.TMP").find("TubeHole"), std::string::npos);
  }
}

TEST(SafeFiles, SortDeletesOnlyItsOwnRegularIntermediateFiles) {
  if (!HaveBatchCommand("sort")) GTEST_SKIP() << "the batch command `sort` is not built yet";
  TempDir dir;
  WriteFile("PERFOGRA.TMP", SmallLayoutText());
  // Names the pattern "PATTERN.00?" would also match, or differ only in case.
  const std::vector<std::string> others{"PATTERN.004", "PATTERN.00A", "pattern.001",
                                        "PATTERN.0011"};
  // Each file holds its own name, so a file overwritten or swapped with another is noticed as well
  // as a deleted one.
  for (const std::string& n : others) WriteFile(n, "keep " + n);
  ::mkdir("PATTERN.009", 0755);
  const ChildResult r = RunChild({ProgramPath(), "sort"});
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  for (const std::string& n : others) EXPECT_EQ(ReadFile(n), "keep " + n);
  struct stat st;
  // The directory has a name of the wildcard's form too, and must outlive the sort.
  EXPECT_EQ(::stat("PATTERN.009", &st), 0);
  for (const char* n : {"PATTERN.001", "PATTERN.002", "PATTERN.003"})
    EXPECT_FALSE(sys::NameExists(n)) << n;
}

// Every file a command creates is opened without following a link, and a
// temporary file also exclusively (O_EXCL), in the target's directory.
TEST(SafeFiles, EveryCreatedFileIsOpenedWithoutFollowingALink) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is not installed or cannot trace here";
  for (const WriteCommand& c : AvailableWriteCommands()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    PrepareFiles(c);
    // mkstemp writes the final name into this array, so it cannot be a string literal. The log is
    // kept in /tmp, apart from the files of the command being traced.
    char logName[] = "/tmp/perfo-strace-XXXXXX";
    const int fd = ::mkstemp(logName);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // -f also traces child processes, so a file created by one of them is checked too; -o keeps
    // the trace apart from the command's own error output.
    std::vector<std::string> argv{"/usr/bin/strace",         "-f", "-qq", "-o", logName, "-e",
                                  "trace=open,openat,creat", "--"};
    const std::vector<std::string> command = c.argv();
    argv.insert(argv.end(), command.begin(), command.end());
    ChildOptions options;
    // LeakSanitizer cannot work under ptrace, which strace uses, and would make a sanitizer build
    // exit with a failure that has nothing to do with the files.
    options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    const ChildResult r = RunChild(argv, options);
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    std::ifstream log(logName);
    const std::regex temp(TemporaryPattern(c.target));
    // A temporary may be opened by bare name, as in ".name" without a slash, or by a full path;
    // the full path must then begin with this directory.
    const std::string cwd = dir.path();
    std::string line;
    int temporaries = 0;
    while (std::getline(log, line)) {
      // Opens that create nothing, such as those of shared libraries, are outside the rule and are
      // passed over.
      if (line.find("O_CREAT") == std::string::npos) continue;
      SCOPED_TRACE(line);
      EXPECT_NE(line.find("O_NOFOLLOW"), std::string::npos);
      if (std::regex_search(line, temp)) {
        ++temporaries;
        EXPECT_NE(line.find("O_EXCL"), std::string::npos);
        // Beside the target: a bare name in the current directory.
        EXPECT_TRUE(std::regex_search(line, std::regex("\"\\.[^/\"]*\"")) ||
                    line.find("\"" + cwd) != std::string::npos);
      }
    }
    ::unlink(logName);
    // Without this the loop could pass without having met a single temporary file, for example if
    // the name pattern no longer matched.
    EXPECT_GE(temporaries, 1) << "the target is written aside and renamed into place";
  }
}

TEST(SafeFiles, TargetThatIsADirectory) {
  TempDir dir;
  ::mkdir("JOB.PFG", 0755);
  // With a file inside, the test can also tell that the contents of the directory were left alone.
  WriteFile("JOB.PFG/inside", "x");
  const sys::Status s = design::WriteDataFile("JOB.PFG", design::ClearedDesignData());
  EXPECT_EQ(s.error(), ErrorCode::PathFileAccessError);
  // The failed write must clean up beside the target too: a leftover temporary file would show in
  // this list.
  EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"JOB.PFG"});
  EXPECT_EQ(DirectoryNames("JOB.PFG"), std::vector<std::string>{"inside"});

  // Only this half needs a batch command, so the library check above runs in every build.
  if (HaveBatchCommand("dxf")) {
    WriteFile("PERFOGRA.TMP", SmallLayoutText());
    ::mkdir("OUT.DXF", 0755);
    // --force does not change the outcome: a directory under the output name is still refused,
    // with a message that names it.
    const ChildResult r = RunChild({ProgramPath(), "dxf", "OUT.DXF", "--force"});
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find("OUT.DXF"), std::string::npos) << r.Describe();
    EXPECT_EQ(DirectoryNames("OUT.DXF"), std::vector<std::string>{});
    EXPECT_EQ(DirectoryNames("."),
              (std::vector<std::string>{"JOB.PFG", "OUT.DXF", "PERFOGRA.TMP"}));
  }
}

// Data files treat a link differently from the layout file: the user's link is kept and the file
// it points to is written, whereas a link named PERFOGRA.TMP is itself replaced.
TEST(SafeFiles, TargetThatIsADanglingLink) {
  {
    SCOPED_TRACE("link to a missing file: written through, the link stays");
    TempDir dir;
    ASSERT_EQ(::symlink("REAL.PFG", "JOB.PFG"), 0);
    ASSERT_TRUE(design::WriteDataFile("JOB.PFG", design::ClearedDesignData()).has_value());
    EXPECT_TRUE(IsLink("JOB.PFG"));
    design::DesignData back;
    // Reads the real file by its own name, not through the link, which proves where the data went.
    EXPECT_TRUE(design::ReadDataFile("REAL.PFG", back).Complete());
    EXPECT_EQ(back, design::ClearedDesignData());
    EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"JOB.PFG", "REAL.PFG"}));
  }
  {
    SCOPED_TRACE("link into a missing directory: Path Not Found, nothing made");
    TempDir dir;
    // The link's text can be resolved but the directory in it does not exist, so there is no place
    // for the new file, and none may be made for it.
    ASSERT_EQ(::symlink("nowhere/REAL.PFG", "JOB.PFG"), 0);
    EXPECT_EQ(design::WriteDataFile("JOB.PFG", design::ClearedDesignData()).error(),
              ErrorCode::PathNotFound);
    EXPECT_TRUE(IsLink("JOB.PFG"));
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"JOB.PFG"});
  }
  {
    SCOPED_TRACE("a loop of links");
    TempDir dir;
    ASSERT_EQ(::symlink("B.PFG", "A.PFG"), 0);
    ASSERT_EQ(::symlink("A.PFG", "B.PFG"), 0);
    // A.PFG leads to B.PFG and back, so no real file is ever reached. Only the failure is required
    // here, not a particular error code; both links must survive it.
    EXPECT_FALSE(design::WriteDataFile("A.PFG", design::ClearedDesignData()).has_value());
    EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"A.PFG", "B.PFG"}));
  }
}

// Asking whether a file exists and writing it are separate steps, and the disk can change in
// between. Each block makes that change itself between the two calls, so the outcome does not
// depend on timing.
TEST(SafeFiles, FileThatVanishesAfterTheExistenceTest) {
  {
    SCOPED_TRACE("the file is gone: it is written anew");
    TempDir dir;
    WriteFile("JOB.PFG", "old\r\n");
    ASSERT_TRUE(sys::NameExists("JOB.PFG"));  // the overwrite question is asked here
    ::unlink("JOB.PFG");
    // The earlier answer must not be relied on: a write that expected an old file to replace would
    // fail here.
    ASSERT_TRUE(design::WriteDataFile("JOB.PFG", design::ClearedDesignData()).has_value());
    design::DesignData back;
    EXPECT_TRUE(design::ReadDataFile("JOB.PFG", back).Complete());
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"JOB.PFG"});
  }
  {
    SCOPED_TRACE("its directory is gone: Path Not Found, nothing left");
    TempDir dir;
    ::mkdir("jobs", 0755);
    WriteFile("jobs/JOB.PFG", "old\r\n");
    ASSERT_TRUE(sys::NameExists("jobs/JOB.PFG"));
    ::unlink("jobs/JOB.PFG");
    ::rmdir("jobs");
    // The temporary file belongs in the target's directory, so with that directory gone the write
    // fails at once and must not fall back to the current one.
    EXPECT_EQ(design::WriteDataFile("jobs/JOB.PFG", design::ClearedDesignData()).error(),
              ErrorCode::PathNotFound);
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{});
  }
  {
    SCOPED_TRACE("a directory took its place");
    TempDir dir;
    WriteFile("JOB.PFG", "old\r\n");
    ASSERT_TRUE(sys::NameExists("JOB.PFG"));
    ::unlink("JOB.PFG");
    ::mkdir("JOB.PFG", 0755);
    EXPECT_EQ(design::WriteDataFile("JOB.PFG", design::ClearedDesignData()).error(),
              ErrorCode::PathFileAccessError);
    // The directory is empty, so nothing in it would stop a careless replacement; it must still be
    // there, with no file put inside.
    EXPECT_EQ(DirectoryNames("JOB.PFG"), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace perfo::test
