// Interruptions of the interactive program: SIGTERM, SIGHUP and SIGINT from
// outside while Calculate Pattern writes a large layout end the program,
// give the terminal back, leave "PERFOGRA.TMP" either the last good layout
// or the whole new one (never a part) and leave no temporary file; a second
// program started in the same directory works.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <regex>
#include <thread>

#include "platform/sys/files.hpp"
#include "reliability/fault_support.hpp"
#include "design/design_data.hpp"
#include "support/held_child.hpp"
#include "support/temp_dir.hpp"
#include "support/vterm_session.hpp"

namespace perfo::test {
namespace {

// Starts the program and opens `name` through Get Input Data.
void StartWithDataFile(VtermSession& s, const std::string& name) {
  ASSERT_TRUE(s.Start({ProgramPath()}));
  ASSERT_TRUE(s.WaitForText("*NoName*")) << s.ScreenText();
  s.Alt('f');
  ASSERT_TRUE(s.WaitForText("Get Input Data")) << s.ScreenText();
  s.TypeText("g");
  ASSERT_TRUE(s.WaitForText("Get Data File")) << s.ScreenText();
  s.TypeText(name);
  s.PressKey(VTERM_KEY_ENTER);
  ASSERT_TRUE(s.WaitForTextAt(4, 41, name)) << s.ScreenText();
}

bool HasTemporary(const std::string& target) {
  const std::regex temp(TemporaryPattern(target));
  for (const std::string& n : DirectoryNames(".")) {
    if (std::regex_search(n, temp)) return true;
  }
  return false;
}

// The layout that a whole calculation of `design` writes, made by the batch
// command in a directory of its own.
std::string CompleteLayout(const std::string& design) {
  TempDir dir;
  WriteFile("JOB.PFG", design);
  const ChildResult r = RunChild({ProgramPath(), "calc", "JOB.PFG"});
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  return ReadFile("PERFOGRA.TMP");
}

// The program is stopped the moment the temporary file of the new layout
// appears, signalled while stopped and then continued, so the test knows
// where the signal met it: while the layout was still being written (then
// the old layout must be there, byte for byte) or, on a machine fast enough
// to finish between the file's appearance and the stop, after the new one
// was put in place (then it must be the whole new layout). Never a part of
// one, and no temporary file is left either way.
TEST(InteractiveInterruption, DuringCalculatePattern) {
  const struct {
    const char* name;
    int number;
  } signals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
  const std::string design = LargeDesignText();
  const std::string complete = CompleteLayout(design);
  ASSERT_GT(complete.size(), 1000000u);
  const std::regex temp(TemporaryPattern("PERFOGRA.TMP"));
  const auto isTemporary = [&](const std::string& n) { return std::regex_search(n, temp); };
  for (const auto& sig : signals) {
    SCOPED_TRACE(sig.name);
    TempDir dir;
    WriteFile("BIG.PFG", design);
    WriteFile("PERFOGRA.TMP", SmallLayoutText());
    const std::string old = ReadFile("PERFOGRA.TMP");
    bool heldWhileWriting = false;
    {
      VtermSession s;
      ASSERT_NO_FATAL_FAILURE(StartWithDataFile(s, "BIG.PFG"));
      s.Alt('l');
      ASSERT_TRUE(s.WaitForText("Calculate Pattern")) << s.ScreenText();
      DirectoryWatch watch;
      ASSERT_TRUE(watch.ok()) << "inotify is not available";
      s.TypeText("c");
      bool appeared = false;
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!appeared && std::chrono::steady_clock::now() < deadline) {
        if (!s.WaitForReadable(watch.fd(), 1000)) {
          ASSERT_TRUE(s.Running()) << "the program ended: " << s.ScreenText();
          continue;
        }
        appeared = watch.Appeared(isTemporary);
      }
      ASSERT_TRUE(appeared) << "the layout is being written: " << s.ScreenText();
      ASSERT_TRUE(StopChild(s.Pid())) << "the program ended before it was stopped";
      heldWhileWriting = HasTemporary("PERFOGRA.TMP");
      s.Signal(sig.number);
      ContinueChild(s.Pid());
      const int exitCode = s.WaitForExit(20000);
      EXPECT_EQ(exitCode, 128 + sig.number);
      EXPECT_FALSE(s.AltScreen()) << "the terminal is given back";
    }
    if (heldWhileWriting) {
      EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == old) << "the last good layout is intact";
    } else {
      std::printf("[ note     ] %s: the new layout was in place before the stop\n", sig.name);
      EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == complete) << "the new layout is whole";
    }
    EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"BIG.PFG", "PERFOGRA.TMP"}));

    VtermSession second;
    ASSERT_TRUE(second.Start({ProgramPath()}));
    ASSERT_TRUE(second.WaitForText("*NoName*")) << second.ScreenText();
    second.Alt('f');
    ASSERT_TRUE(second.WaitForText("Exit")) << second.ScreenText();
    second.TypeText("x");
    EXPECT_EQ(second.WaitForExit(), 0);
  }
}

// The same program in a directory that cannot be written: Save Input Data
// and Calculate Pattern fail (each with the error trap's window for a write
// failure), the files stay as they were, nothing is left, and the program
// keeps running.
TEST(InteractiveFaults, ReadOnlyDirectoryKeepsTheProgramRunning) {
  std::string why;
  if (!EnterPrivateMountNamespace(&why)) GTEST_SKIP() << "no private mounts: " << why;
  TempDir dir;
  WriteFile("JOB.PFG", DesignText(ModestShell()));
  WriteFile("PERFOGRA.TMP", SmallLayoutText());
  const std::string job = ReadFile("JOB.PFG");
  const std::string layout = ReadFile("PERFOGRA.TMP");
  const std::string path = dir.path().substr(0, dir.path().size() - 1);
  if (::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
      ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
    GTEST_SKIP() << "read-only bind mount failed";
  }
  ASSERT_EQ(::chdir(path.c_str()), 0);

  VtermSession s;
  ASSERT_NO_FATAL_FAILURE(StartWithDataFile(s, "JOB.PFG"));
  // Save Input Data replaces the current file: it cannot.
  s.Alt('f');
  ASSERT_TRUE(s.WaitForText("Save Input Data")) << s.ScreenText();
  s.TypeText("s");
  const auto dismissFailure = [&] {
    ASSERT_TRUE(s.WaitForText("ERROR (70): Permission Denied")) << s.ScreenText();
    s.PressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.WaitUntil([&] { return !s.ScreenContains("ERROR ("); })) << s.ScreenText();
  };
  dismissFailure();
  // Calculate Pattern cannot write the layout.
  s.Alt('l');
  ASSERT_TRUE(s.WaitForText("Calculate Pattern")) << s.ScreenText();
  s.TypeText("c");
  dismissFailure();
  ASSERT_TRUE(s.WaitForText("Page 1 of 2")) << s.ScreenText();
  s.Alt('f');
  ASSERT_TRUE(s.WaitForText("Exit")) << s.ScreenText();
  s.TypeText("x");
  EXPECT_EQ(s.WaitForExit(), 0);
  EXPECT_EQ(ReadFile("JOB.PFG"), job);
  EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == layout);
  EXPECT_EQ(DirectoryNames("."), (std::vector<std::string>{"JOB.PFG", "PERFOGRA.TMP"}));
  ASSERT_EQ(::chdir("/"), 0);
  ::umount2(path.c_str(), MNT_DETACH);
}

}  // namespace
}  // namespace perfo::test
