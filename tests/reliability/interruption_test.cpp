// Interruptions: SIGINT, SIGTERM and SIGHUP while a file is being replaced
// (the library's writer, a long calculation, a sort) end the program by the
// signal, leave the previous file as it was and remove the temporary and
// intermediate files; a second run in the same directory then works.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <regex>
#include <thread>

#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/interrupt_cleanup.hpp"
#include "reliability/fault_support.hpp"
#include "support/held_child.hpp"
#include "support/temp_dir.hpp"

namespace perfo::test {
namespace {

struct NamedSignal {
  const char* name;
  int number;
};
const NamedSignal kSignals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

bool HasTemporary(const std::string& target) {
  const std::regex temp(TemporaryPattern(target));
  for (const std::string& n : DirectoryNames(".")) {
    if (std::regex_search(n, temp)) return true;
  }
  return false;
}

// The temporary file of the layout and the intermediate files of the sort:
// the names that show the work under way.
bool IsWorkFile(const std::string& name) {
  static const std::regex temp(TemporaryPattern("PERFOGRA.TMP"));
  static const std::vector<std::string> intermediate = {"TRDATA.TMP", "PATTERN.001",
                                                        "PATTERN.002", "PATTERN.003"};
  return std::regex_search(name, temp) ||
         std::find(intermediate.begin(), intermediate.end(), name) != intermediate.end();
}

bool HasWorkFile() {
  for (const std::string& n : DirectoryNames(".")) {
    if (IsWorkFile(n)) return true;
  }
  return false;
}

bool Ended(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid != 0;
}

// Waits until a work file appears in the watched directory; false when the
// child ended first or the time ran out.
bool WaitForWork(DirectoryWatch& watch, pid_t pid) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    pollfd p{watch.fd(), POLLIN, 0};
    if (::poll(&p, 1, 100) > 0 && watch.Appeared(IsWorkFile)) return true;
    if (Ended(pid)) return false;
  }
  return false;
}

// Runs the program to its end in the current directory; the failure, if any.
std::string RunProgram(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  const ChildResult r = RunChild(argv);
  return r.exitCode == 0 ? std::string() : r.Describe();
}

TEST(Interruption, LibraryWriterLeavesThePreviousFileAndNoTemporary) {
  for (const NamedSignal& s : kSignals) {
    SCOPED_TRACE(s.name);
    TempDir dir;
    const std::string old = SmallLayoutText();
    WriteFile("PERFOGRA.TMP", old);
    RunningChild child({FaultWriterPath(), "hold", "PERFOGRA.TMP"});
    ASSERT_TRUE(child.WaitForOutput("ready", 20)) << child.Wait(1).Describe();
    ASSERT_TRUE(HasTemporary("PERFOGRA.TMP"));
    ASSERT_TRUE(sys::NameExists("PATTERN.001"));
    child.Signal(s.number);
    const ChildResult r = child.Wait(20);
    EXPECT_EQ(r.signal, s.number) << r.Describe();
    EXPECT_EQ(ReadFile("PERFOGRA.TMP"), old);
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"PERFOGRA.TMP"});
    const ChildResult again = RunChild({FaultWriterPath(), "layout", "10"});
    EXPECT_EQ(again.exitCode, 0) << again.Describe();
    EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{"PERFOGRA.TMP"});
  }
}

TEST(Interruption, HangupIgnoredAtStartStaysIgnored) {
  // Started under nohup, a hang-up must not pull the file out from under the
  // write.
  TempDir dir;
  // The child restores default dispositions; run it through a shell that
  // ignores SIGHUP first, as nohup does.
  RunningChild child({"/bin/sh", "-c", "trap '' HUP; exec \"$0\" hold OUT.PFG", FaultWriterPath()});
  ASSERT_TRUE(child.WaitForOutput("ready", 20)) << child.Wait(1).Describe();
  child.Signal(SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(HasTemporary("OUT.PFG")) << "the temporary file is still being written";
  child.Signal(SIGTERM);
  const ChildResult r = child.Wait(20);
  EXPECT_EQ(r.signal, SIGTERM) << r.Describe();
  EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{});
}

TEST(Interruption, HandlerInstalledBeforeIsCalledAfterTheCleanup) {
  TempDir dir;
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    struct sigaction own {};
    own.sa_handler = [](int) { _exit(42); };
    sigemptyset(&own.sa_mask);
    ::sigaction(SIGTERM, &own, nullptr);
    sys::InstallInterruptCleanup();
    auto out = sys::CreateForWriting("JOB.PFG", sys::WriteMode::Replace);
    if (!out) _exit(1);
    (*out)->Put("partial");
    (void)(*out)->Flush();
    ::raise(SIGTERM);
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 42);
  EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{});
}

TEST(Interruption, RemoveLiveTemporariesForAnotherHandler) {
  TempDir dir;
  auto out = sys::CreateForWriting("JOB.PFG", sys::WriteMode::Replace);
  ASSERT_TRUE(out.has_value());
  ASSERT_TRUE(HasTemporary("JOB.PFG"));
  sys::RemoveLiveTemporaries();
  EXPECT_FALSE(HasTemporary("JOB.PFG"));
  // The write then fails instead of putting a file in place.
  (*out)->Put("data");
  EXPECT_FALSE((*out)->Close().has_value());
  EXPECT_EQ(DirectoryNames("."), std::vector<std::string>{});
}

// The program is stopped the moment its first work file appears, signalled
// while stopped and then continued, so the test knows where the signal met
// it: with work files present, the command must end by the signal and leave
// the last good layout; with none (a machine fast enough to finish between
// the file's appearance and the stop), the new layout must be whole. No work
// file is left either way, and a second run works.
TEST(Interruption, LongCalculationAndSort) {
  if (!HaveBatchCommand("calc")) GTEST_SKIP() << "the batch command `calc` is not built yet";
  const std::vector<std::string> calc = {"calc", "JOB.PFG", "--yes"};
  const std::vector<std::string> sort = {"sort"};
  for (const bool sorting : {false, true}) {
    if (sorting && !HaveBatchCommand("sort")) {
      std::printf("[ skipped  ] sort: the batch command `sort` is not built yet\n");
      continue;
    }
    const std::vector<std::string>& command = sorting ? sort : calc;
    for (const NamedSignal& s : kSignals) {
      SCOPED_TRACE(std::string(sorting ? "sort, " : "calc, ") + s.name);
      TempDir dir;
      WriteFile("JOB.PFG", LargeDesignText());
      if (sorting) {
        ASSERT_EQ(RunProgram(calc), "");
      } else {
        WriteFile("PERFOGRA.TMP", SmallLayoutText());
      }
      const std::string old = ReadFile("PERFOGRA.TMP");
      const std::vector<std::string> namesBefore = DirectoryNames(".");
      DirectoryWatch watch;
      ASSERT_TRUE(watch.ok()) << "inotify is not available";
      std::vector<std::string> argv{ProgramPath()};
      argv.insert(argv.end(), command.begin(), command.end());
      RunningChild child(argv);
      ASSERT_TRUE(WaitForWork(watch, child.pid())) << child.Wait(30).Describe();
      const bool stopped = StopChild(child.pid());
      const bool heldWhileWorking = stopped && HasWorkFile();
      if (stopped) {
        child.Signal(s.number);
        ContinueChild(child.pid());
      }
      const ChildResult r = child.Wait(30);
      if (heldWhileWorking) {
        EXPECT_EQ(r.signal, s.number) << r.Describe();
        EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == old) << "the last good layout is intact";
      } else {
        std::printf("[ note     ] %s: the new layout was in place before the stop\n",
                    command[0].c_str());
        const std::string made = ReadFile("PERFOGRA.TMP");
        TempDir reference;
        WriteFile("JOB.PFG", LargeDesignText());
        ASSERT_EQ(RunProgram(calc), "");
        if (sorting) {
          ASSERT_EQ(RunProgram(sort), "");
        }
        EXPECT_TRUE(made == ReadFile("PERFOGRA.TMP")) << "the new layout is whole";
      }
      EXPECT_EQ(DirectoryNames("."), namesBefore) << "no temporary or intermediate file is left";
      EXPECT_EQ(RunProgram(calc), "") << "a second run works";
    }
  }
}

}  // namespace
}  // namespace perfo::test
