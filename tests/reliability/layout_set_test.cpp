// A layout and its work files are one set: a calculation stopped at any of
// its renames or removals (SIGTERM delivered at the exact system call by
// strace's injection) leaves a layout file whose pass file and
// removed-tubes file, where a reader takes them, are the ones calculated
// with it; a work file of another layout is never taken. And a failed
// calculation keeps the last layout with its own work files.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "layout/pass_plan.hpp"
#include "layout/removed_tubes.hpp"
#include "platform/sys/files.hpp"
#include "reliability/fault_support.hpp"
#include "support/temp_dir.hpp"

namespace perfo::test {
namespace {

constexpr const char* kFourPassesAndInlet =
    "[tube_passes]\npasses = 4\n[shell_inlet]\nnozzle_diameter = 6\nimpingement_plate = true\n"
    "plate_width = 8\nplate_thickness = 0.25\n";
constexpr const char* kSixPasses = "[tube_passes]\npasses = 6\n";
constexpr const char* kTwoPasses = "[tube_passes]\npasses = 2\n";
constexpr const char* kFourPasses = "[tube_passes]\npasses = 4\n";
constexpr const char* kNoSideFile = nullptr;

std::string Examples() { return PERFO_EXAMPLES_DIR; }

// The files of one calculated set, by name ("" for a file not there).
struct Set {
  std::string layout, passes, removed;
  ino_t inode = 0;
};

std::string BytesOrNothing(const char* name) {
  return sys::RegularFileExists(name) ? ReadFile(name) : std::string();
}

ino_t InodeOf(const char* name) {
  struct stat st;
  return ::stat(name, &st) == 0 ? st.st_ino : 0;
}

Set Take() {
  return {BytesOrNothing(layout::kLayoutFileName), BytesOrNothing(layout::kPassFileName),
          BytesOrNothing(layout::kRemovedTubesFileName), InodeOf(layout::kLayoutFileName)};
}

void Side(const char* text) {
  if (text == nullptr) {
    std::filesystem::remove("LANES.TOML");
  } else {
    WriteFile("LANES.TOML", text);
  }
}

const std::vector<std::string> kCalc = {"calc", "LANES.PFG", "--no"};

std::vector<std::string> Program(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// The command under strace, SIGTERM delivered at the `nth` call of
// `syscall` (0: none, only counted). The count of the calls made.
int UnderStrace(const std::vector<std::string>& command, const std::string& syscall, int nth,
                ChildResult* result) {
  const std::string trace = "trace.out";
  std::vector<std::string> argv{"/usr/bin/strace", "-qq", "-f", "-o", trace, "-e",
                                "trace=" + syscall};
  if (nth > 0) {
    argv.push_back("-e");
    argv.push_back("inject=" + syscall + ":signal=SIGTERM:when=" + std::to_string(nth));
  }
  argv.push_back("--");
  for (const std::string& a : Program(command)) argv.push_back(a);
  // The leak checker does not work under ptrace.
  ChildOptions options;
  options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  *result = RunChild(argv, options);
  int calls = 0;
  const std::string text = ReadFile(trace);
  for (std::size_t at = text.find(syscall + "("); at != std::string::npos;
       at = text.find(syscall + "(", at + 1))
    ++calls;
  std::filesystem::remove(trace);
  return calls;
}

// Runs `first` to its end, then `second` stopped at every rename and
// removal in turn; after each stop the work files a reader takes are those
// of the layout in place.
void EveryStop(const char* first, const char* second) {
  TempDir dir;
  std::filesystem::copy_file(Examples() + "/LANES.PFG", "LANES.PFG");
  auto start = [&] {
    for (const char* name :
         {layout::kLayoutFileName, layout::kPassFileName, layout::kRemovedTubesFileName})
      std::filesystem::remove(name);
    Side(first);
    const ChildResult r = RunChild(Program(kCalc));
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    Set set = Take();
    Side(second);
    return set;
  };
  const Set before = start();
  ChildResult done;
  const int renames = UnderStrace(kCalc, "rename", 0, &done);
  const int unlinks = UnderStrace(kCalc, "unlink", 0, &done);
  ASSERT_EQ(done.exitCode, 0) << done.Describe();
  const Set after = Take();
  ASSERT_GE(renames, 1);

  int stops = 0;
  for (const std::string syscall : {"rename", "unlink"}) {
    for (int k = 1; k <= (syscall == "rename" ? renames : unlinks); ++k) {
      SCOPED_TRACE(syscall + " " + std::to_string(k));
      const Set old = start();
      ChildResult stopped;
      (void)UnderStrace(kCalc, syscall, k, &stopped);
      // A removal with the signals held back (the last, of the ordinate
      // file) ends before the signal does.
      EXPECT_TRUE(stopped.signal == SIGTERM || stopped.exitCode == 0) << stopped.Describe();
      ++stops;
      // The layout in place is the old one (its file as it was) or the new.
      const bool isNew = InodeOf(layout::kLayoutFileName) != old.inode;
      const Set& expected = isNew ? after : old;
      const Set now = Take();
      EXPECT_EQ(now.layout, expected.layout);

      layout::LayoutPassesFailure failure;
      const layout::LayoutPasses passes = layout::ReadLayoutPasses(failure);
      EXPECT_EQ(failure.error, sys::ErrorCode::None);
      EXPECT_EQ(passes.ignored, "");
      if (passes.fromPassFile) {
        EXPECT_EQ(now.passes, expected.passes) << "a pass file of another layout was taken";
      }
      layout::LayoutReadFailure removedFailure;
      const layout::RemovedTubesRead removed = layout::ReadLayoutRemovedTubes(removedFailure);
      EXPECT_EQ(removedFailure.error, sys::ErrorCode::None);
      EXPECT_EQ(removed.ignored, "");
      if (removed.tubes) {
        EXPECT_EQ(now.removed, expected.removed) << "removed tubes of another layout were taken";
      }
    }
  }
  EXPECT_GE(stops, renames);
  (void)before;
}

bool CanRun() { return StraceWorks() && HaveBatchCommand("calc"); }

TEST(LayoutSet, StoppedBetweenANewLayoutAndItsWorkFiles) {
  if (!CanRun()) GTEST_SKIP() << "strace cannot trace here";
  // Other passes and no inlet: other bytes, another tube count.
  EveryStop(kFourPassesAndInlet, kSixPasses);
  // An inlet and passes after a plain layout.
  EveryStop(kNoSideFile, kFourPassesAndInlet);
}

TEST(LayoutSet, StoppedBetweenLayoutsOfTheSameBytes) {
  if (!CanRun()) GTEST_SKIP() << "strace cannot trace here";
  // The design's own lanes make the same holes with two or four passes or
  // none: only the pass file tells them apart.
  EveryStop(kFourPasses, kNoSideFile);
  EveryStop(kTwoPasses, kFourPasses);
}

// A sort writes the same holes in another order: the work files are bound
// to the sorted layout too before it goes in place, so that they belong to
// whichever of the two a stop leaves.
TEST(LayoutSet, SortedLayoutKeepsItsWorkFiles) {
  if (!CanRun()) GTEST_SKIP() << "strace cannot trace here";
  TempDir dir;
  std::filesystem::copy_file(Examples() + "/LANES.PFG", "LANES.PFG");
  auto start = [] {
    Side(kFourPassesAndInlet);
    EXPECT_EQ(RunChild(Program(kCalc)).exitCode, 0);
  };
  start();
  layout::LayoutPassesFailure failure;
  const std::vector<std::int32_t> tubes = layout::ReadLayoutPasses(failure).table.tubes;
  ASSERT_EQ(tubes.size(), 4u);
  const std::vector<std::string> sort = {"sort"};
  ChildResult done;
  const int renames = UnderStrace(sort, "rename", 0, &done);
  ASSERT_EQ(done.exitCode, 0) << done.Describe();
  ASSERT_EQ(renames, 3);
  for (int k = 0; k <= renames; ++k) {
    SCOPED_TRACE("rename " + std::to_string(k));
    start();
    ChildResult stopped;
    (void)UnderStrace(sort, "rename", k, &stopped);
    const layout::LayoutPasses passes = layout::ReadLayoutPasses(failure);
    EXPECT_TRUE(passes.fromPassFile);
    EXPECT_EQ(passes.table.tubes, tubes);
    layout::LayoutReadFailure removedFailure;
    EXPECT_TRUE(layout::ReadLayoutRemovedTubes(removedFailure).tubes);
  }
}

// A calculation that fails on a full disk or an I/O error, at the layout
// or at one of its work files, keeps the last layout whole: its file and
// its own work files, which are still taken for it.
TEST(LayoutSet, AFailedCalculationKeepsTheLastLayoutsWorkFiles) {
  if (!CanRun()) GTEST_SKIP() << "strace cannot trace here";
  struct Case {
    const char* name;
    const char* syscall;
    const char* file;  // the temporary file of the target
    const char* error;
    const char* text;
  };
  const Case cases[] = {
      {"disk full on the layout", "write", "PERFOGRA.TMP", "ENOSPC", "ERROR (61): Disk Full"},
      {"disk full on the pass file", "write", "PERFOGRA.PAS", "ENOSPC", "ERROR (61): Disk Full"},
      {"an I/O error flushing the layout", "fsync", "PERFOGRA.TMP", "EIO", "ERROR (57)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::filesystem::copy_file(Examples() + "/LANES.PFG", "LANES.PFG");
    auto start = [] {
      Side(kFourPassesAndInlet);
      EXPECT_EQ(RunChild(Program(kCalc)).exitCode, 0);
      Side(kSixPasses);
    };
    start();
    // Put back after the dry run that finds the call: the set to keep.
    Set before;
    bool found = false;
    const ChildResult r = RunWithInjectedFault(Program(kCalc), c.syscall, TemporaryPattern(c.file),
                                               c.error, &found, [&] {
                                                 start();
                                                 before = Take();
                                               });
    ASSERT_TRUE(found) << r.Describe();
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find(std::string(c.file) + ": " + c.text), std::string::npos) << r.Describe();
    EXPECT_NE(r.err.find("(the last layout is kept)"), std::string::npos) << r.Describe();
    const Set now = Take();
    EXPECT_EQ(now.layout, before.layout);
    EXPECT_EQ(now.inode, before.inode);
    EXPECT_EQ(now.passes, before.passes);
    EXPECT_EQ(now.removed, before.removed);
    layout::LayoutPassesFailure failure;
    EXPECT_EQ(layout::ReadLayoutPasses(failure).table.tubes.size(), 4u);
    layout::LayoutReadFailure removedFailure;
    EXPECT_TRUE(layout::ReadLayoutRemovedTubes(removedFailure).tubes);
  }
}

// Another user's write-protected work file (mode 444) is neither replaced
// nor removed: a calculation that needs no such file leaves it (it names
// another layout and is not taken), and one whose new layout it would
// describe is refused before anything is replaced.
TEST(LayoutSet, AnotherUsersProtectedWorkFileStays) {
  if (!HaveBatchCommand("calc")) GTEST_SKIP() << "the batch commands are not built yet";
  ChildOptions user;
  if (::geteuid() == 0) {
    user.asUser = true;
    if (RunChild({ProgramPath(), "--version"}, user).exitCode != 0)
      GTEST_SKIP() << "the user nobody cannot start " << ProgramPath();
  }
  struct Case {
    const char* name;
    const char* first;   // the side file of the layout that left the work files
    const char* second;  // the side file of the calculation run as the other user
    int exitCode;
  };
  const Case cases[] = {
      {"a layout of other holes", kFourPassesAndInlet, kNoSideFile, 0},
      {"a layout of the same holes", kFourPasses, kNoSideFile, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    std::filesystem::copy_file(Examples() + "/LANES.PFG", "LANES.PFG");
    Side(c.first);
    ASSERT_EQ(RunChild(Program(kCalc)).exitCode, 0);
    Side(c.second);
    const Set before = Take();
    for (const char* name : {layout::kPassFileName, layout::kRemovedTubesFileName})
      ::chmod(name, 0444);
    ::chmod(layout::kLayoutFileName, 0666);  // the layout itself the other user may replace
    const ChildResult r = RunChild(Program(kCalc), user);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.Describe();
    const Set now = Take();
    EXPECT_EQ(now.passes, before.passes);
    EXPECT_EQ(now.removed, before.removed);
    if (c.exitCode != 0) {
      EXPECT_NE(r.err.find("PERFOGRA.PAS: ERROR (70): Permission Denied (the last layout is kept)"),
                std::string::npos)
          << r.Describe();
      EXPECT_EQ(now.layout, before.layout);
      EXPECT_EQ(now.inode, before.inode);
    }
    // Whatever stays is taken only for its own layout.
    layout::LayoutPassesFailure failure;
    EXPECT_EQ(layout::ReadLayoutPasses(failure).fromPassFile, c.exitCode != 0);
  }
}

}  // namespace
}  // namespace perfo::test
