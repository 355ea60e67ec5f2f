// Two commands in one directory: the work files ("PERFOGRA.TMP",
// "TRDATA.TMP", "PATTERN.001" to "003") belong to one command at a time.
// A command that finds them claimed waits, saying so, and can be
// interrupted; with --no-wait it fails at once. Commands run together give
// each its correct result, in one order or the other, never a mixture. A
// sort never replaces a layout that another program wrote meanwhile.
//
// The first command is held at a known point: a listing written to a FIFO
// holds the claim while its open waits for a reader, which the test
// provides when it is done; or a sort is stopped the moment its first
// intermediate file appears.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sys/files.hpp"
#include "reliability/fault_support.hpp"
#include "support/held_child.hpp"
#include "support/temp_dir.hpp"

namespace perfo::test {
namespace {

constexpr const char* kWaiting = "waiting for another perfograph in this directory...";
constexpr const char* kBusy = "another perfograph is working in this directory";

ChildResult RunProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunChild(argv);
}

std::vector<std::string> Argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Whether /proc/locks lists an flock of `pid` on the directory `dir`.
// Nothing when the kernel's lock list cannot be read here.
std::optional<bool> HoldsDirectoryLock(pid_t pid, const std::string& dir) {
  std::ifstream locks("/proc/locks");
  if (!locks) return std::nullopt;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) return std::nullopt;
  // Built a piece at a time: g++ 12 warns wrongly (-Wrestrict) about a
  // short literal added to a number's text.
  std::string inode(":");
  inode += std::to_string(st.st_ino);
  inode += ' ';
  std::string owner(" ");
  owner += std::to_string(pid);
  owner += ' ';
  std::string line;
  while (std::getline(locks, line)) {
    if (line.find("FLOCK") != std::string::npos && line.find(owner) != std::string::npos &&
        line.find(inode) != std::string::npos)
      return true;
  }
  return false;
}

// Waits until the child holds the directory's lock (it then stays held
// until the test lets it go); false when it ended first.
bool WaitUntilHolding(RunningChild& child, const std::string& dir, bool* unreadable) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < end) {
    const std::optional<bool> held = HoldsDirectoryLock(child.pid(), dir);
    if (!held) {
      *unreadable = true;
      return false;
    }
    if (*held) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// Reads a FIFO to its end (the open waits for the writer).
std::string DrainFifo(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The layout, listing and sorted layout of the modest design, made alone in
// a directory of their own.
struct Reference {
  std::string layout, listing, sorted, count;
};
Reference MakeReference(const std::string& designText) {
  TempDir dir;
  WriteFile("JOB.PFG", designText);
  Reference r;
  const ChildResult calc = RunProgram({"calc", "JOB.PFG", "--no"});
  EXPECT_EQ(calc.exitCode, 0) << calc.Describe();
  r.count = calc.out.substr(0, calc.out.find('\n'));
  r.layout = ReadFile("PERFOGRA.TMP");
  EXPECT_EQ(RunProgram({"xy", "LIST.TXT"}).exitCode, 0);
  r.listing = ReadFile("LIST.TXT");
  EXPECT_EQ(RunProgram({"sort"}).exitCode, 0);
  r.sorted = ReadFile("PERFOGRA.TMP");
  return r;
}

TEST(WorkFiles, SecondCommandWaitsOrFailsAtOnceWithNoWait) {
  if (!HaveBatchCommand("xy")) GTEST_SKIP() << "the batch commands are not built yet";
  const Reference ref = MakeReference(ModestDesignText());
  TempDir dir;
  WriteFile("JOB.PFG", ModestDesignText());
  WriteFile("PERFOGRA.TMP", ref.layout);
  ASSERT_EQ(::mkfifo("HOLD.TXT", 0600), 0);
  // The first command claims the files, then waits in the open of its
  // output until the test reads it.
  RunningChild holder(Argv({"xy", "HOLD.TXT", "--force"}));
  bool unreadable = false;
  if (!WaitUntilHolding(holder, dir.path(), &unreadable)) {
    DrainFifo("HOLD.TXT");
    if (unreadable) GTEST_SKIP() << "/proc/locks cannot be read here";
    FAIL() << "the listing never held the directory: " << holder.Wait(10).Describe();
  }

  // With --no-wait every command of the work files fails at once and
  // writes nothing.
  const std::vector<std::vector<std::string>> commands = {
      {"calc", "JOB.PFG", "--no"}, {"sort"},         {"dxf", "OUT.DXF"},
      {"xy", "OUT.TXT"},           {"report", "JOB.PFG", "-o", "OUT.RPT"},
      {"view", "--png", "OUT.PNG"}, {"drill", "OUT.NGC"},     {"estimate"},
      {"csv", "OUT.CSV"},          {"svg", "OUT.SVG"},        {"passes"}};
  for (const std::vector<std::string>& c : commands) {
    SCOPED_TRACE(c.front());
    std::vector<std::string> args = c;
    args.push_back("--no-wait");
    const ChildResult r = RunProgram(args);
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find(kBusy), std::string::npos) << r.Describe();
    EXPECT_EQ(r.err.find(kWaiting), std::string::npos) << r.Describe();
  }
  EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"HOLD.TXT", "JOB.PFG", "PERFOGRA.TMP"}));

  // A waiting command can be interrupted, and leaves nothing behind.
  {
    RunningChild waiting(Argv({"calc", "JOB.PFG", "--no"}));
    ASSERT_TRUE(waiting.WaitForError(kWaiting, 30)) << waiting.Wait(1).Describe();
    waiting.Signal(SIGINT);
    const ChildResult r = waiting.Wait(30);
    EXPECT_EQ(r.signal, SIGINT) << r.Describe();
  }

  // Without --no-wait the sort waits for the listing, then sorts.
  RunningChild sorter(Argv({"sort"}));
  ASSERT_TRUE(sorter.WaitForError(kWaiting, 30)) << sorter.Wait(1).Describe();
  EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == ref.layout) << "nothing sorted while it waits";
  EXPECT_TRUE(DrainFifo("HOLD.TXT") == ref.listing) << "the listing is of the unsorted layout";
  const ChildResult listed = holder.Wait(30);
  EXPECT_EQ(listed.exitCode, 0) << listed.Describe();
  const ChildResult sorted = sorter.Wait(30);
  EXPECT_EQ(sorted.exitCode, 0) << sorted.Describe();
  EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == ref.sorted);
  EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"HOLD.TXT", "JOB.PFG", "PERFOGRA.TMP"}));
}

// Commands started together each give their correct result, whichever
// runs first: two calculations leave one of the two layouts whole, a sort
// beside a calculation sorts either the old layout (then replaced by the
// new one) or the new one.
TEST(WorkFiles, CommandsStartedTogetherGiveEachItsCorrectResult) {
  if (!HaveBatchCommand("sort")) GTEST_SKIP() << "the batch commands are not built yet";
  design::DesignData other = ModestDesign();
  other.TubePitch = 1;
  other.TieRodCount = 6;
  const Reference a = MakeReference(ModestDesignText());
  const Reference b = MakeReference(DesignText(other));
  ASSERT_NE(a.count, b.count);
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    {
      SCOPED_TRACE("two calculations");
      TempDir dir;
      WriteFile("A.PFG", ModestDesignText());
      WriteFile("B.PFG", DesignText(other));
      RunningChild first(Argv({"calc", "A.PFG", "--no"}));
      RunningChild second(Argv({"calc", "B.PFG", "--no"}));
      const ChildResult ra = first.Wait(60);
      const ChildResult rb = second.Wait(60);
      ASSERT_EQ(ra.exitCode, 0) << ra.Describe();
      ASSERT_EQ(rb.exitCode, 0) << rb.Describe();
      EXPECT_EQ(ra.out.substr(0, ra.out.find('\n')), a.count);
      EXPECT_EQ(rb.out.substr(0, rb.out.find('\n')), b.count);
      const std::string layout = ReadFile("PERFOGRA.TMP");
      EXPECT_TRUE(layout == a.layout || layout == b.layout) << "one whole layout";
      EXPECT_EQ(DirectoryNames("."),
                (std::vector<std::string>{"A.PFG", "B.PFG", "PERFOGRA.TMP"}));
    }
    {
      SCOPED_TRACE("a sort beside a calculation");
      TempDir dir;
      WriteFile("B.PFG", DesignText(other));
      WriteFile("PERFOGRA.TMP", a.layout);
      RunningChild sorter(Argv({"sort"}));
      RunningChild calc(Argv({"calc", "B.PFG", "--no"}));
      const ChildResult rs = sorter.Wait(60);
      const ChildResult rc = calc.Wait(60);
      ASSERT_EQ(rs.exitCode, 0) << rs.Describe();
      ASSERT_EQ(rc.exitCode, 0) << rc.Describe();
      EXPECT_EQ(rc.out.substr(0, rc.out.find('\n')), b.count);
      const std::string layout = ReadFile("PERFOGRA.TMP");
      EXPECT_TRUE(layout == b.layout || layout == b.sorted)
          << "the new layout, sorted or not; never the sorted old one";
      EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"B.PFG", "PERFOGRA.TMP"}));
    }
  }
}

// A program that ignores the claim (an editor, a copy) replaces the layout
// while a sort works on it: the sort fails and keeps the newer file.
TEST(WorkFiles, SortKeepsALayoutReplacedWhileItSorts) {
  if (!HaveBatchCommand("sort")) GTEST_SKIP() << "the batch command `sort` is not built yet";
  TempDir dir;
  WriteFile("JOB.PFG", LargeDesignText());
  ASSERT_EQ(RunProgram({"calc", "JOB.PFG", "--yes"}).exitCode, 0);
  const std::string newer = SmallLayoutText();
  DirectoryWatch watch;
  ASSERT_TRUE(watch.ok()) << "inotify is not available";
  RunningChild sorter(Argv({"sort"}));
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool appeared = false;
  while (!appeared && std::chrono::steady_clock::now() < end) {
    pollfd p{watch.fd(), POLLIN, 0};
    if (::poll(&p, 1, 100) > 0)
      appeared = watch.Appeared([](const std::string& n) { return n == "PATTERN.001"; });
  }
  ASSERT_TRUE(appeared) << sorter.Wait(1).Describe();
  const bool stopped = StopChild(sorter.pid());
  const bool held = stopped && sys::NameExists("PATTERN.001");
  if (held) {
    WriteFile("NEWER.TMP", newer);
    ASSERT_EQ(::rename("NEWER.TMP", "PERFOGRA.TMP"), 0);
    ContinueChild(sorter.pid());
  }
  const ChildResult r = sorter.Wait(60);
  if (!held) {
    std::printf("[ note     ] the sort was done before it could be stopped\n");
    GTEST_SKIP() << "the sort ended before the layout could be replaced";
  }
  EXPECT_EQ(r.exitCode, 1) << r.Describe();
  EXPECT_NE(r.err.find("replaced by another program"), std::string::npos) << r.Describe();
  EXPECT_EQ(ReadFile("PERFOGRA.TMP"), newer);
  EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"JOB.PFG", "PERFOGRA.TMP"}));
}

}  // namespace
}  // namespace perfo::test
