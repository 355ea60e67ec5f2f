// Injected faults for every command that writes a file: a full disk (a
// file-size limit, a small tmpfs), I/O errors on write, flush to disk,
// close and rename (strace's fault injection), a directory that cannot be
// written (read-only mount, an unprivileged user). In every case the file
// being replaced keeps its bytes, no temporary file is left, and the
// command fails with exit code 1 and a message naming the file (the library
// writers with the error number).

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "platform/sys/error_code.hpp"
#include "reliability/fault_support.hpp"
#include "support/temp_dir.hpp"

namespace perfo::test {
namespace {

using sys::ErrorCode;

struct Tally {
  int injected = 0;
  int survived = 0;
  int skipped = 0;
  ~Tally() {
    std::printf(
        "[ figures  ] faults injected: %d, survived with nothing lost: %d, not applicable or "
        "skipped: %d\n",
        injected, survived, skipped);
  }
};

// Runs one command in a fresh directory `dir` with its files, lets `run`
// start it under a fault, and checks what must hold afterwards.
void CheckSurvives(
    Tally& tally, const WriteCommand& command, const std::string& dir, ErrorCode expected,
    const std::function<ChildResult(bool* applicable, const std::function<void()>& reset)>& run,
    const std::function<void()>& afterPrepare = {}) {
  const std::string previous = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(dir.c_str()), 0);
  PrepareFiles(command);
  if (afterPrepare) afterPrepare();
  const std::vector<std::string> namesBefore = DirectoryNames(".");
  std::map<std::string, std::string> bytesBefore;
  for (const std::string& n : namesBefore) bytesBefore[n] = ReadFile(n);

  const auto reset = [&] {
    for (const std::string& n : DirectoryNames(".")) {
      if (bytesBefore.count(n) == 0) std::filesystem::remove_all(n);
    }
    for (const auto& [n, bytes] : bytesBefore) WriteFile(n, bytes);
  };
  bool applicable = true;
  const ChildResult r = run(&applicable, reset);
  if (!applicable) {
    ++tally.skipped;
    ASSERT_EQ(::chdir(previous.c_str()), 0);
    return;
  }
  ++tally.injected;
  const int failuresBefore =
      ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  EXPECT_FALSE(r.timedOut) << r.Describe();
  EXPECT_EQ(r.signal, 0) << r.Describe();
  EXPECT_EQ(r.exitCode, 1) << r.Describe();
  // The message names the file whose step failed: the target, or a file
  // the command makes on the way (the tie-rod ordinate file, the sort's
  // intermediate files, the layout file before the data file of calc --save).
  bool named = r.err.find(command.target) != std::string::npos;
  for (const char* step :
       {"PERFOGRA.TMP", "TRDATA.TMP", "PATTERN.001", "PATTERN.002", "PATTERN.003"}) {
    named = named || r.err.find(step) != std::string::npos;
  }
  EXPECT_TRUE(named) << "the message names the file: " << r.Describe();
  if (!command.batch) {
    EXPECT_NE(r.err.find(sys::ErrorText(expected)), std::string::npos) << r.Describe();
  }
  const std::string after = ReadFile(command.target);
  EXPECT_TRUE(after == bytesBefore[command.target])
      << "the previous file is as it was: " << after.size() << " bytes, "
      << bytesBefore[command.target].size() << " before; " << r.Describe();
  EXPECT_EQ(DirectoryNames("."), namesBefore) << "no temporary or intermediate file is left";
  const int failuresAfter =
      ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
  if (failuresAfter == failuresBefore) ++tally.survived;
  ASSERT_EQ(::chdir(previous.c_str()), 0);
}

std::string NewCaseDir(const TempDir& temp, int& counter) {
  const std::string dir = temp / ("case" + std::to_string(++counter));
  ::mkdir(dir.c_str(), 0755);
  return dir;
}

enum class Aim {
  Temporary,   // a step on the temporary file written aside (always there)
  Synced,      // the flush to disk of the temporary file (files not made again)
  LayoutRead,  // reading the layout file (the commands that use it)
};

struct StraceFault {
  const char* name;
  const char* syscall;
  const char* error;
  ErrorCode expected;
  Aim aim;
};

const StraceFault kStraceFaults[] = {
    {"write fails: disk full", "write", "ENOSPC", ErrorCode::DiskFull, Aim::Temporary},
    {"write fails: I/O error", "write", "EIO", ErrorCode::DeviceIoError, Aim::Temporary},
    {"flush to disk fails", "fsync", "EIO", ErrorCode::DeviceIoError, Aim::Synced},
    {"close fails", "close", "EIO", ErrorCode::DeviceIoError, Aim::Temporary},
    {"rename into place fails", "rename", "EIO", ErrorCode::DeviceIoError, Aim::Temporary},
    {"reading the layout fails", "read", "EIO", ErrorCode::DeviceIoError, Aim::LayoutRead},
};

class InjectedFault : public ::testing::Test {
 protected:
  TempDir temp_;
  int counter_ = 0;
  Tally tally_;
};

TEST_F(InjectedFault, FileSizeLimitIsADiskFull) {
  for (const WriteCommand& c : AvailableWriteCommands()) {
    SCOPED_TRACE(c.name);
    for (bool ignoredByParent : {true, false}) {
      SCOPED_TRACE(ignoredByParent ? "SIGXFSZ ignored" : "SIGXFSZ at its default");
      ChildOptions limited;
      limited.fileSizeLimit = 16;
      limited.ignoreFileSizeSignal = ignoredByParent;
      CheckSurvives(
          tally_, c, NewCaseDir(temp_, counter_), ErrorCode::DiskFull,
          [&](bool*, const std::function<void()>&) { return RunChild(c.argv(), limited); });
    }
  }
}

TEST_F(InjectedFault, StraceInjectedErrorsAtEachStep) {
  if (!StraceWorks()) GTEST_SKIP() << "strace is not installed or cannot trace here";
  for (const WriteCommand& c : AvailableWriteCommands()) {
    SCOPED_TRACE(c.name);
    for (const StraceFault& f : kStraceFaults) {
      SCOPED_TRACE(f.name);
      const std::string pattern =
          f.aim == Aim::LayoutRead ? std::string("/PERFOGRA\\.TMP>") : TemporaryPattern(c.target);
      CheckSurvives(tally_, c, NewCaseDir(temp_, counter_), f.expected,
                    [&](bool* applicable, const std::function<void()>& reset) {
                      bool found = false;
                      ChildResult r = RunWithInjectedFault(c.argv(), f.syscall, pattern, f.error,
                                                           &found, reset);
                      if (!found) {
                        *applicable = false;
                        // Every file is written aside and renamed; only the flush to disk
                        // is left out for files that can be made again.
                        if (f.aim == Aim::Temporary || (f.aim == Aim::Synced && c.syncs)) {
                          ADD_FAILURE() << "no " << f.syscall << " on a temporary file for "
                                        << c.target << ": " << r.Describe();
                        }
                      }
                      return r;
                    });
    }
  }
}

TEST_F(InjectedFault, FullTmpfs) {
  std::string why;
  if (!EnterPrivateMountNamespace(&why)) GTEST_SKIP() << "no private mounts: " << why;
  for (const WriteCommand& c : AvailableWriteCommands()) {
    SCOPED_TRACE(c.name);
    const std::string dir = NewCaseDir(temp_, counter_);
    if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k,mode=0755") != 0) {
      GTEST_SKIP() << "mounting a tmpfs failed: " << std::strerror(errno);
    }
    // Fill the disk once the command's files are there.
    const auto fill = [] {
      std::FILE* f = std::fopen("FILLER", "wb");
      const std::string block(512, 'f');
      while (f != nullptr && std::fwrite(block.data(), 1, block.size(), f) == block.size() &&
             std::fflush(f) == 0) {
      }
      while (f != nullptr && std::fputc('f', f) != EOF && std::fflush(f) == 0) {
      }
      if (f != nullptr) std::fclose(f);
    };
    CheckSurvives(
        tally_, c, dir, ErrorCode::DiskFull,
        [&](bool*, const std::function<void()>&) { return RunChild(c.argv()); }, fill);
    ::umount2(dir.c_str(), MNT_DETACH);
  }
}

TEST_F(InjectedFault, ReadOnlyDirectory) {
  std::string why;
  if (!EnterPrivateMountNamespace(&why)) GTEST_SKIP() << "no private mounts: " << why;
  for (const WriteCommand& c : AvailableWriteCommands()) {
    SCOPED_TRACE(c.name);
    const std::string dir = NewCaseDir(temp_, counter_);
    CheckSurvives(
        tally_, c, dir, ErrorCode::PermissionDenied,
        [&](bool* applicable, const std::function<void()>&) {
          if (::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
              ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) !=
                  0) {
            *applicable = false;
            std::printf("[ skipped  ] read-only bind mount failed: %s\n", std::strerror(errno));
            return ChildResult{};
          }
          // The mount is under the current directory's name: enter it anew.
          if (::chdir(dir.c_str()) != 0) return ChildResult{};
          return RunChild(c.argv());
        });
    ::umount2(dir.c_str(), MNT_DETACH);
  }
}

TEST_F(InjectedFault, UnprivilegedUserInADirectoryOfRoot) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to start a command as nobody";
  ChildOptions probe;
  probe.asUser = true;
  if (RunChild({"/bin/true"}, probe).exitCode != 0)
    GTEST_SKIP() << "cannot switch to the user nobody here";
  ::chmod(temp_.path().c_str(), 0755);
  // The build tree may lie where nobody cannot enter (a checkout in the home
  // of root): then the program itself cannot be started as that user.
  const ChildResult started = RunChild({ProgramPath(), "--version"}, probe);
  if (started.exitCode != 0)
    GTEST_SKIP() << "the user nobody cannot start " << ProgramPath()
                 << " (a directory on its path is closed to other users?): "
                 << started.Describe();
  for (const WriteCommand& c : AvailableWriteCommands()) {
    SCOPED_TRACE(c.name);
    ChildOptions nobody;
    nobody.asUser = true;
    CheckSurvives(tally_, c, NewCaseDir(temp_, counter_), ErrorCode::PermissionDenied,
                  [&](bool*, const std::function<void()>&) { return RunChild(c.argv(), nobody); });
  }
}

// Standard output on a full device: the commands that print their result
// there report the failure instead of success.
TEST(FullStandardOutput, CommandsReportTheFailure) {
  if (!HaveBatchCommand("calc")) GTEST_SKIP() << "the batch command `calc` is not built yet";
  TempDir dir;
  WriteFile("JOB.PFG", ModestDesignText());
  WriteFile("PERFOGRA.TMP", SmallLayoutText());
  const std::vector<std::vector<std::string>> commands = {
      {"calc", "JOB.PFG", "--yes"}, {"xy", "-"}, {"report", "JOB.PFG"}};
  ChildOptions full;
  full.standardOutput = "/dev/full";
  for (const auto& args : commands) {
    SCOPED_TRACE(args.front());
    if (!HaveBatchCommand(args.front())) continue;
    std::vector<std::string> argv{ProgramPath()};
    argv.insert(argv.end(), args.begin(), args.end());
    const ChildResult r = RunChild(argv, full);
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find("standard output"), std::string::npos) << r.Describe();
    EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"JOB.PFG", "PERFOGRA.TMP"}));
  }
}

}  // namespace
}  // namespace perfo::test
