// View Pattern in the real program in a terminal emulator (libvterm, which
// answers the device attributes as a VT100 and so gets the character
// forms): the picture on black, drawn again for every resize (or the
// request for a larger window), blanks on coloured backgrounds outside
// UTF-8, Alt read in both forms, and the terminal's modes given back.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp_dir.hpp"
#include "support/terminal_checks.hpp"
#include "support/vterm_session.hpp"

namespace {

using perfo::test::VtermSession;

constexpr const char* kProgram = PERFO_PROGRAM;
constexpr const char* kExample = PERFO_SOURCE_DIR "/examples/TRIANGLE.PFG";

bool IsBraille(char32_t ch) { return ch >= 0x2800 && ch <= 0x28FF; }

// Cells of the drawing (left of the panel) that show something: a braille
// symbol, or a coloured background.
int DrawnCells(const VtermSession& s) {
  int drawn = 0;
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col < 65; ++col)
      if ((IsBraille(s.CellChar(row, col)) && s.CellChar(row, col) != 0x2800) ||
          s.CellBg(row, col) > 0)
        ++drawn;
  return drawn;
}

class ViewPatternTerminal : public ::testing::Test {
 protected:
  // Starts the program in a fresh directory with the example design loaded
  // and calculated.
  void StartCalculated(const std::vector<std::string>& env = {}) {
    std::filesystem::copy_file(kExample, dir / "TRIANGLE.PFG");
    ASSERT_TRUE(s.Start({kProgram}, env, dir.path()));
    ASSERT_TRUE(s.WaitForText("*NoName*")) << s.ScreenText();
    s.Alt('f');
    ASSERT_TRUE(s.WaitForText("Get Input Data")) << s.ScreenText();
    s.TypeText("g");
    ASSERT_TRUE(s.WaitForText("Get Data File")) << s.ScreenText();
    s.TypeText("TRIANGLE.PFG");
    s.PressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.WaitForText("TRIANGLE.PFG")) << s.ScreenText();
    s.Alt('l');
    ASSERT_TRUE(s.WaitForText("Calculate Pattern")) << s.ScreenText();
    s.TypeText("c");
    ASSERT_TRUE(s.WaitForText("Diameter of Tie Rods:", 8000)) << s.ScreenText();
    s.PressKey(VTERM_KEY_ENTER);
    ASSERT_TRUE(s.WaitUntil([&] { return !s.ScreenContains("Diameter of Tie Rods:"); }));
  }
  void View() {
    s.Alt('l');
    ASSERT_TRUE(s.WaitForText("View Pattern")) << s.ScreenText();
    s.TypeText("v");
    ASSERT_TRUE(s.WaitForTextAt(24, 65, "Press Any Key", 8000)) << s.ScreenText();
    s.WaitForQuiet(50);
  }
  void Exit() {
    s.Alt('f');
    ASSERT_TRUE(s.WaitForText("Exit")) << s.ScreenText();
    s.TypeText("x");
    EXPECT_EQ(s.WaitForExit(), 0);
    perfo::test::ExpectTerminalRestored(s);
  }

  perfo::test::TempDir dir;
  VtermSession s;
};

TEST_F(ViewPatternTerminal, ThePictureIsOnBlackAndFollowsEveryResize) {
  StartCalculated();
  View();
  EXPECT_GT(DrawnCells(s), 100);
  EXPECT_TRUE(IsBraille(s.CellChar(12, 30)) || s.CellChar(12, 30) == U' ');
  for (const auto& [row, col] : {std::pair{1, 1}, std::pair{12, 70}, std::pair{25, 80}}) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
    EXPECT_EQ(s.CellBg(row, col), 0);  // black, not the terminal's default
  }
  EXPECT_EQ(s.CellFg(24, 65), 7);
  // Smaller than 80 x 25: the request for a larger window.
  s.Resize(20, 70);
  ASSERT_TRUE(s.WaitForText("Please make this window larger:")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("this window has 70 x 20."));
  // Back to 80 x 25: the whole picture again, its top rows too.
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForTextAt(24, 65, "Press Any Key")) << s.ScreenText();
  s.WaitForQuiet(50);
  EXPECT_FALSE(s.ScreenContains("Please make this window larger:"));
  EXPECT_TRUE(s.WaitForTextAt(1, 65, "Perfograph")) << s.ScreenText();
  EXPECT_GT(DrawnCells(s), 100);
  s.TypeText("q");
  ASSERT_TRUE(s.WaitForText("Page 1 of 2")) << s.ScreenText();
  Exit();
  // xterm's eight-bit meta mode was never switched on; "meta sends Esc"
  // was saved first and given back at the end.
  EXPECT_EQ(s.Output().find("\x1b[?1034h"), std::string::npos);
  EXPECT_NE(s.Output().find("\x1b[?1036s\x1b[?1036h"), std::string::npos);
  EXPECT_NE(s.Output().rfind("\x1b[?1036r"), std::string::npos);
}

TEST_F(ViewPatternTerminal, OutsideUtf8TheProgramWritesOnlyAsciiAndAltHasTheEighthBit) {
  StartCalculated({"LANG=C", "LC_ALL=C"});
  // Alt+L as the letter with its eighth bit set, as xterm sends it by default.
  s.SendBytes("\xEC");
  ASSERT_TRUE(s.WaitForText("View Pattern")) << s.ScreenText();
  s.TypeText("v");
  ASSERT_TRUE(s.WaitForTextAt(24, 65, "Press Any Key", 8000)) << s.ScreenText();
  s.WaitForQuiet(50);
  int coloured = 0;
  for (int row = 1; row <= 24; ++row)
    for (int col = 1; col < 65; ++col) {
      EXPECT_FALSE(IsBraille(s.CellChar(row, col)));
      if (s.CellBg(row, col) > 0) ++coloured;
    }
  EXPECT_GT(coloured, 100);
  s.TypeText("q");
  ASSERT_TRUE(s.WaitForText("Page 1 of 2")) << s.ScreenText();
  Exit();
  for (char c : s.Output()) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
}

}  // namespace
