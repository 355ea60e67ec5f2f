// Interruptions of the interactive program: SIGTERM, SIGHUP and SIGINT from
// outside while Calculate Pattern writes a large layout end the program,
// give the terminal back, keep the last good "PERFOGRA.TMP" and leave no
// temporary file; a second program started in the same directory works.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <thread>

#include "platform/sys/files.hpp"
#include "reliability/fault_support.hpp"
#include "design/design_data.hpp"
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

TEST(InteractiveInterruption, DuringCalculatePattern) {
  const struct {
    const char* name;
    int number;
  } signals[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
  for (const auto& sig : signals) {
    SCOPED_TRACE(sig.name);
    TempDir dir;
    WriteFile("BIG.PFG", LargeDesignText());
    WriteFile("PERFOGRA.TMP", SmallLayoutText());
    const std::string old = ReadFile("PERFOGRA.TMP");
    {
      VtermSession s;
      ASSERT_NO_FATAL_FAILURE(StartWithDataFile(s, "BIG.PFG"));
      s.Alt('l');
      ASSERT_TRUE(s.WaitForText("Calculate Pattern")) << s.ScreenText();
      s.TypeText("c");
      ASSERT_TRUE(s.WaitUntil([] { return HasTemporary("PERFOGRA.TMP"); }, 20000))
          << "the layout is being written: " << s.ScreenText();
      s.Signal(sig.number);
      const int exitCode = s.WaitForExit(20000);
      EXPECT_EQ(exitCode, 128 + sig.number);
      EXPECT_FALSE(s.AltScreen()) << "the terminal is given back";
    }
    EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == old) << "the last good layout is intact";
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
  design::DesignData d = design::ClearedDesignData();
  d.TemaClass = 1;
  d.TubesheetOD = 25.625;
  d.ShellID = 19.25;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.PatternStart = 2;
  WriteFile("JOB.PFG", DesignText(d));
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
