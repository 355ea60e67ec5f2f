// A new user's first job, typed into the real program in a terminal
// emulator: the design on both pages, Calculate Pattern with its pitch
// question and results, a DXF (and its overwrite warning the second time),
// the coordinates to a file and to the screen, the sort, save, clear, load
// and exit. The files it leaves are then checked against what the batch
// commands write for the same design.

#include <gtest/gtest.h>
#include <termios.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "design/data_file.hpp"
#include "design/design_data.hpp"
#include "support/temp_dir.hpp"
#include "support/terminal_checks.hpp"
#include "support/vterm_session.hpp"

namespace {

using perfo::test::ReadFile;
using perfo::test::VtermSession;

constexpr const char* kProgram = PERFO_PROGRAM;

// The design as the user types it: class R, a square pattern (which asks
// the cleaning-lane question), the first tube on the centre lines, every
// TEMA value left at 0.
perfo::design::DesignData TypedDesign() {
  perfo::design::DesignData d = perfo::design::ClearedDesignData();
  d.TubesheetOD = 24;
  d.BoltCircleDia = 22.5;
  d.BoltHoleCount = 16;
  d.BoltHoleDia = 0.75f;
  d.ShellID = 20;
  d.TubeOD = 0.75f;
  d.PatternType = 3;
  d.PatternStart = 2;
  return d;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class NewUser : public ::testing::Test {
 protected:
  void Key(VTermKey key) { s.PressKey(key); }
  void Tab(int times = 1) {
    for (int i = 0; i < times; ++i) Key(VTERM_KEY_TAB);
  }
  // Opens a menu by its title's hot letter and waits for one of its entries.
  void Menu(char32_t title, const char* entry) {
    s.Alt(title);
    ASSERT_TRUE(s.WaitForText(entry)) << s.ScreenText();
  }
  // Types a name into the open file selector and takes it.
  void ChooseFile(const char* name) {
    s.TypeText(name);
    Key(VTERM_KEY_ENTER);
  }
  bool WaitGone(const std::string& text) {
    return s.WaitUntil([&] { return !s.ScreenContains(text); });
  }

  perfo::test::TempDir dir;
  VtermSession s;
};

TEST_F(NewUser, TypesCalculatesExportsSortsSavesClearsLoadsAndExits) {
  std::filesystem::create_directory(dir / "job");
  const std::string job = dir / "job";
  ASSERT_TRUE(s.Start({kProgram}, {}, job));
  ASSERT_TRUE(s.WaitForText("*NoName*")) << s.ScreenText();

  // Page 1: the focus starts on the TEMA class (R stays chosen).
  Tab();
  s.TypeText("24");
  Tab();
  s.TypeText("22.5");
  Tab();
  s.TypeText("16");
  Tab();
  s.TypeText(".75");
  Tab();
  s.TypeText("20");
  Tab(3);  // baffle clearance and outer tube limit stay 0
  s.TypeText(".75");
  Tab(2);  // pitch stays 0; on to the pattern type
  Key(VTERM_KEY_DOWN);
  Key(VTERM_KEY_DOWN);  // Triangular, Triangular Rotated, Square
  ASSERT_TRUE(s.WaitForTextAt(21, 25, "(•) Square")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("  24.0000"));
  // Page 2: the first tube on the centre lines.
  Key(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(s.WaitForText("Page 2 of 2")) << s.ScreenText();
  Tab(7);
  Key(VTERM_KEY_RIGHT);
  ASSERT_TRUE(s.WaitForTextAt(16, 33, "(•) 1st Tube on C/L")) << s.ScreenText();

  // Calculate Pattern: the cleaning-lane question, then the results.
  Menu('l', "Calculate Pattern");
  s.TypeText("c");
  ASSERT_TRUE(s.WaitForText("Will a mechanical cleaning device be used?")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("to TEMA Section R-2.5"));
  s.PressKey(VTERM_KEY_ESCAPE);  // ignored: only a button answers
  s.Pump(100);
  EXPECT_TRUE(s.ScreenContains("Will a mechanical cleaning device be used?"));
  s.TypeText("y");
  ASSERT_TRUE(s.WaitForText("Diameter of Tie Rods:")) << s.ScreenText();
  std::string results;
  for (int row = 8; row <= 14; ++row) results += s.RowText(row) + "\n";
  Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(WaitGone("Diameter of Tie Rods:")) << s.ScreenText();
  // Page 1 is back with the filled-in pitch.
  ASSERT_TRUE(s.WaitForText("Page 1 of 2")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("   1.1875")) << s.ScreenText();

  // View Pattern: the picture with its design-data panel until a key, then
  // page 1 again.
  Menu('l', "View Pattern");
  s.TypeText("v");
  ASSERT_TRUE(s.WaitForText("Press Any Key", 8000)) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("Design Data"));
  EXPECT_FALSE(s.ScreenContains("Page 1 of 2"));
  s.TypeText("q");
  ASSERT_TRUE(s.WaitForText("Page 1 of 2")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("Press Any Key"));

  // Make DXF through the file selector, twice.
  Menu('l', "Make DXF");
  s.TypeText("d");
  ASSERT_TRUE(s.WaitForText("Save DXF File")) << s.ScreenText();
  ChooseFile("PLATE.DXF");
  ASSERT_TRUE(WaitGone("Save DXF File")) << s.ScreenText();
  ASSERT_TRUE(s.WaitUntil([&] { return std::filesystem::exists(job + "/PLATE.DXF"); }));
  Menu('l', "Make DXF");
  s.TypeText("d");
  ASSERT_TRUE(s.WaitForText("Save DXF File")) << s.ScreenText();
  ChooseFile("PLATE.DXF");
  ASSERT_TRUE(s.WaitForText("*** OVERWRITE WARNING ***")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("Do You Really Want to Overwrite it?"));
  s.TypeText("o");
  ASSERT_TRUE(WaitGone("*** OVERWRITE WARNING ***")) << s.ScreenText();

  // The coordinates to a file.
  Menu('p', "X,Y Coordinates");
  s.TypeText("c");
  ASSERT_TRUE(s.WaitForText("Press ESC To Cancel")) << s.ScreenText();
  s.TypeText("f");
  ASSERT_TRUE(s.WaitForText("Coordinate Output File")) << s.ScreenText();
  ChooseFile("HOLES.TXT");
  ASSERT_TRUE(s.WaitForText("Done...")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("Printing Tube Hole Coordinate"));
  Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(WaitGone("Done...")) << s.ScreenText();

  // The coordinates to the screen: a pause every 23 lines and after the last.
  const std::string listing = ReadFile(job + "/HOLES.TXT");
  const int holes = Count(listing, "\n");
  ASSERT_GT(holes, 23);
  const int pauses = (holes + 22) / 23;
  Menu('p', "X,Y Coordinates");
  s.TypeText("c");
  ASSERT_TRUE(s.WaitForText("Press ESC To Cancel")) << s.ScreenText();
  const std::size_t before = s.Output().size();
  s.TypeText("s");
  for (int pause = 1; pause <= pauses; ++pause) {
    SCOPED_TRACE(pause);
    ASSERT_TRUE(s.WaitUntil([&] {
      return Count(s.Output().substr(before), "Press any key") == pause;
    })) << s.ScreenText();
    s.Pump(50);
    EXPECT_FALSE(s.ScreenContains("Page 1 of 2"));  // still waiting
    s.TypeText(" ");
  }
  ASSERT_TRUE(s.WaitForText("Page 1 of 2")) << s.ScreenText();
  EXPECT_EQ(Count(s.Output().substr(before), "Press any key"), pauses);

  // Sort Pattern.
  Menu('l', "Sort Pattern");
  s.TypeText("s");
  ASSERT_TRUE(s.WaitForText("Done...")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("Optimized Tool/Plotter Travel"));
  Key(VTERM_KEY_ENTER);
  ASSERT_TRUE(WaitGone("Done...")) << s.ScreenText();

  // Save asks for a name (there is no current file yet).
  Menu('f', "Save Input Data");
  s.TypeText("s");
  ASSERT_TRUE(s.WaitForText("Save Data File")) << s.ScreenText();
  ChooseFile("DESIGN.PFG");
  ASSERT_TRUE(s.WaitForTextAt(4, 41, "DESIGN.PFG")) << s.ScreenText();

  // Clear Workspace, then load the design back.
  Menu('f', "Clear Workspace");
  s.TypeText("c");
  ASSERT_TRUE(s.WaitForTextAt(4, 41, "*NoName*")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("1.1875"));
  Menu('f', "Get Input Data");
  s.TypeText("g");
  ASSERT_TRUE(s.WaitForText("Get Data File")) << s.ScreenText();
  ChooseFile("DESIGN.PFG");
  ASSERT_TRUE(s.WaitForTextAt(4, 41, "DESIGN.PFG")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("   1.1875")) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("  20.0000"));

  // Exit, and the terminal is the user's again.
  Menu('f', "Exit");
  s.TypeText("x");
  EXPECT_EQ(s.WaitForExit(), 0);
  perfo::test::ExpectTerminalRestored(s);

  // The batch commands on the same design, in a directory of their own.
  std::filesystem::create_directory(dir / "batch");
  const std::string batch = dir / "batch";
  ASSERT_TRUE(perfo::design::WriteDataFile(batch + "/TYPED.PFG", TypedDesign()));
  const std::string run = "cd '" + batch + "' && '" + kProgram + "' ";
  ASSERT_EQ(std::system((run + "calc --yes --save TYPED.PFG > calc.txt").c_str()), 0);
  ASSERT_EQ(std::system((run + "dxf PLATE.DXF > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system((run + "xy HOLES.TXT > /dev/null").c_str()), 0);
  ASSERT_EQ(std::system((run + "sort > /dev/null").c_str()), 0);
  EXPECT_EQ(ReadFile(job + "/PLATE.DXF"), ReadFile(batch + "/PLATE.DXF"));
  EXPECT_EQ(listing, ReadFile(batch + "/HOLES.TXT"));
  EXPECT_EQ(ReadFile(job + "/PERFOGRA.TMP"), ReadFile(batch + "/PERFOGRA.TMP"));
  EXPECT_EQ(ReadFile(job + "/DESIGN.PFG"), ReadFile(batch + "/TYPED.PFG"));
  // The results window said what the batch calculation prints.
  const std::string calc = ReadFile(batch + "/calc.txt");
  std::size_t from = 0;
  for (std::size_t end = calc.find('\n'); end != std::string::npos;
       from = end + 1, end = calc.find('\n', from)) {
    const std::string line = calc.substr(from, end - from);
    SCOPED_TRACE(line);
    EXPECT_NE(results.find(line), std::string::npos) << results;
  }
  for (const char* scratch : {"TRDATA.TMP", "PATTERN.001", "PATTERN.002", "PATTERN.003"}) {
    EXPECT_FALSE(std::filesystem::exists(job + "/" + scratch)) << scratch;
  }
}

}  // namespace

namespace {

TEST(NewUserTerminal, AResizeRedrawsTheWholeScreen) {
  perfo::test::TempDir dir;
  VtermSession s;
  ASSERT_TRUE(s.Start({kProgram}, {}, dir.path()));
  ASSERT_TRUE(s.WaitForText("*NoName*")) << s.ScreenText();
  s.PressKey(VTERM_KEY_PAGEDOWN);
  ASSERT_TRUE(s.WaitForText("Page 2 of 2")) << s.ScreenText();
  s.Resize(30, 100);
  s.WaitForQuiet();
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForTextAt(23, 68, "Page 2 of 2")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForTextAt(9, 33, "Pattern Offset")) << s.ScreenText();
  EXPECT_EQ(s.CellChar(2, 1), U'╔');
  s.Alt('f');
  ASSERT_TRUE(s.WaitForText("Exit")) << s.ScreenText();
  s.TypeText("x");
  EXPECT_EQ(s.WaitForExit(), 0);
}

}  // namespace
