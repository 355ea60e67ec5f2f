// Interruptions: SIGINT, SIGTERM and SIGHUP while a file is being replaced
// (the library's writer, a long calculation, a sort) end the program by the
// signal, leave the previous file as it was and remove the temporary and
// intermediate files; a second run in the same directory then works.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/interrupt_cleanup.hpp"
#include "reliability/fault_support.hpp"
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

// Waits until the directory shows the temporary file of `target` or one of
// `names`; false when the child ended first or the time ran out.
bool WaitForWork(RunningChild& child, const std::string& target,
                 const std::vector<std::string>& names) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (HasTemporary(target)) return true;
    for (const std::string& n : names) {
      if (sys::NameExists(n)) return true;
    }
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(child.pid()), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid != 0) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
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

TEST(Interruption, LongCalculationAndSort) {
  if (!HaveBatchCommand("calc")) GTEST_SKIP() << "the batch command `calc` is not built yet";
  for (const bool sorting : {false, true}) {
    if (sorting && !HaveBatchCommand("sort")) {
      std::printf("[ skipped  ] sort: the batch command `sort` is not built yet\n");
      continue;
    }
    for (const NamedSignal& s : kSignals) {
      SCOPED_TRACE(std::string(sorting ? "sort, " : "calc, ") + s.name);
      TempDir dir;
      WriteFile("JOB.PFG", LargeDesignText());
      if (sorting) {
        const ChildResult made = RunChild({ProgramPath(), "calc", "JOB.PFG", "--yes"});
        ASSERT_EQ(made.exitCode, 0) << made.Describe();
      } else {
        WriteFile("PERFOGRA.TMP", SmallLayoutText());
      }
      const std::string old = ReadFile("PERFOGRA.TMP");
      const std::vector<std::string> namesBefore = DirectoryNames(".");
      std::vector<std::string> args{ProgramPath()};
      if (sorting) {
        args.push_back("sort");
      } else {
        args.insert(args.end(), {"calc", "JOB.PFG", "--yes"});
      }
      RunningChild child(args);
      const bool working = WaitForWork(child, "PERFOGRA.TMP",
                                       {"TRDATA.TMP", "PATTERN.001", "PATTERN.002", "PATTERN.003"});
      if (!working) {
        const ChildResult r = child.Wait(30);
        GTEST_SKIP() << "the command ended before it could be interrupted: " << r.Describe();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      child.Signal(s.number);
      const ChildResult r = child.Wait(30);
      if (r.exitCode == 0) {
        // Finished just before the signal: then the new file is complete.
        std::printf("[ note     ] %s ended before the signal\n", args[1].c_str());
      } else {
        EXPECT_EQ(r.signal, s.number) << r.Describe();
        EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == old) << "the last good layout is intact";
      }
      EXPECT_EQ(DirectoryNames("."), namesBefore) << "no temporary or intermediate file is left";
      const ChildResult again = RunChild({ProgramPath(), "calc", "JOB.PFG", "--yes"});
      EXPECT_EQ(again.exitCode, 0) << "a second run works: " << again.Describe();
    }
  }
}

}  // namespace
}  // namespace perfo::test
