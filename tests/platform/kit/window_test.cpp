#include "platform/kit/window.hpp"

#include <gtest/gtest.h>

#include "cell_cases.hpp"
#include "platform/kit/kit.hpp"
#include "support/scripted_terminal.hpp"

namespace perfo::kit {
namespace {

class KitWindows : public ::testing::Test {
 protected:
  ScriptedTerminal term;
  Kit kit{term};
};

TEST_F(KitWindows, TextsLandInsideTheFrameInTheirColours) {
  kit.CreateWindow(4, {.rows = 14, .cols = 50, .attr = 112, .border = 2, .shadow = 2});
  kit.ShowWindow(4, 5, 15, 23, 80);
  kit.WriteText(2, 3, "Hi", 31);
  kit.CreateWindow(1, {.rows = 23, .cols = 80, .attr = 25, .border = 0, .shadow = 0});
  kit.BringToFront(1);
  kit.WriteText(1, 1, "X", 26);
  kit.WriteText(23, 79, "cut", 27);
  // The last present is what the terminal shows: the writes reached it.
  const Screen& s = term.screen();
  const CellCase cases[] = {
      {"backdrop text at its first cell", 2, 1, U'X', 26},
      {"text near the right edge", 24, 79, U'c', 27},
      {"its last fitting character", 24, 80, U'u', 27},
  };
  ExpectCells(s, cases);
  kit.HideWindow(1);
  EXPECT_EQ(term.screen().RowText(7, 18, 2), "Hi");
  EXPECT_EQ(term.screen().AttributeAt(7, 18), 31);
  EXPECT_EQ(term.screen().AttributeAt(7, 17), 112);
}

TEST_F(KitWindows, CentredTextStartsAtHalfWidthLessHalfLength) {
  struct Case {
    const char* text;
    int cols, border;
    int firstInsideCol;
  };
  const Case cases[] = {
      {"ERROR (53): File Not Found", 50, 2, 25 - 13},
      {"Ok", 50, 2, 24},
      {"Are you sure?", 50, 2, 25 - 6},
      {"The Perfograph v1.5", 80, 2, 40 - 9},
      {"odd", 79, 0, 39 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    kit.CreateWindow(4, {.rows = 10, .cols = c.cols, .attr = 112, .border = c.border, .shadow = 0});
    kit.ShowWindow(4, 1, 1, 10, c.cols);
    kit.WriteCentred(3, c.text, 112);
    const int frame = c.border != 0 ? 1 : 0;
    const int screenCol = frame + c.firstInsideCol;
    const std::string text = c.text;
    EXPECT_EQ(kit.screen().RowText(1 + frame + 2, screenCol, static_cast<int>(text.size())), text);
    EXPECT_EQ(kit.screen().CharAt(1 + frame + 2, screenCol - 1), U' ');
  }
}

TEST_F(KitWindows, ShownWindowsAreCutToTheirSizeAndCentredBelowOne) {
  struct Case {
    const char* name;
    int rows, cols, row, col, showRows, showCols;
    int top, left, visibleRows, visibleCols;
  };
  const Case cases[] = {
      {"dialog asked for 23 x 80", 14, 50, 5, 15, 23, 80, 5, 15, 14, 50},
      {"backdrop centred", 23, 80, 0, 0, 23, 80, 2, 1, 23, 80},
      {"row centred, column kept", 10, 50, 0, 3, 10, 50, 8, 3, 10, 50},
      {"column centred, row kept", 10, 50, 4, -1, 10, 50, 4, 16, 10, 50},
      {"smaller visible part", 14, 50, 5, 15, 5, 20, 5, 15, 5, 20},
      {"moved back onto the screen", 10, 50, 20, 40, 10, 50, 16, 31, 10, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit.CreateWindow(6, {.rows = c.rows, .cols = c.cols, .attr = 112, .border = 2, .shadow = 0});
    kit.ShowWindow(6, c.row, c.col, c.showRows, c.showCols);
    const Window& w = *kit.FindWindow(6);
    EXPECT_EQ(w.top(), c.top);
    EXPECT_EQ(w.left(), c.left);
    EXPECT_EQ(w.visibleRows(), c.visibleRows);
    EXPECT_EQ(w.visibleCols(), c.visibleCols);
    const Screen& s = kit.screen();
    EXPECT_EQ(s.CharAt(c.top, c.left), U'╔');
    EXPECT_EQ(s.CharAt(c.top + c.visibleRows - 1, c.left + c.visibleCols - 1), U'╝');
  }
}

TEST_F(KitWindows, ZOrderFollowsShowHideCloseAndBringToFront) {
  // Three overlapping windows, each filled with its own letter.
  for (int n : {2, 3, 4}) {
    kit.CreateWindow(n, {.rows = 5, .cols = 10, .attr = 7, .border = 0, .shadow = 0});
    for (int r = 1; r <= 5; ++r)
      kit.WriteText(r, 1, std::string(10, static_cast<char>('0' + n)), 7);
  }
  auto topChar = [this] { return kit.screen().CharAt(5, 5); };  // a cell all three cover
  kit.ShowWindow(2, 3, 3, 5, 10);
  kit.ShowWindow(3, 4, 4, 5, 10);
  kit.ShowWindow(4, 5, 5, 5, 10);
  EXPECT_EQ(kit.ZOrder(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(topChar(), U'4');

  kit.HideWindow(4);
  EXPECT_EQ(kit.ZOrder(), (std::vector<int>{2, 3}));
  EXPECT_EQ(topChar(), U'3');

  kit.ShowWindow(2, 10, 10, 5, 10);  // shown already: nothing moves
  EXPECT_EQ(kit.ZOrder(), (std::vector<int>{2, 3}));
  EXPECT_EQ(kit.FindWindow(2)->top(), 3);

  kit.BringToFront(2);
  EXPECT_EQ(kit.ZOrder(), (std::vector<int>{3, 2}));
  EXPECT_EQ(topChar(), U'2');

  kit.BringToFront(4);  // hidden: back at its stored place, buffer kept
  EXPECT_EQ(kit.ZOrder(), (std::vector<int>{3, 2, 4}));
  EXPECT_EQ(kit.FindWindow(4)->top(), 5);
  EXPECT_EQ(topChar(), U'4');

  kit.CloseWindow(3);
  kit.CloseWindow(3);  // not open: nothing happens
  EXPECT_FALSE(kit.IsOpen(3));
  EXPECT_EQ(kit.ZOrder(), (std::vector<int>{2, 4}));
  EXPECT_EQ(kit.screen().CharAt(8, 4), U' ');  // where only window 3 was

  kit.CreateWindow(7, {.rows = 5, .cols = 10, .attr = 7, .border = 2, .shadow = 0});
  kit.BringToFront(7);  // never placed: centred
  EXPECT_EQ(kit.FindWindow(7)->top(), (25 - 5) / 2 + 1);
  EXPECT_EQ(kit.FindWindow(7)->left(), (80 - 10) / 2 + 1);
  EXPECT_EQ(kit.TopWindow(), 7);
}

TEST_F(KitWindows, DoubleBorderAndShadowBelowRight) {
  kit.CreateWindow(2, {.rows = 23, .cols = 80, .attr = 25, .border = 0, .shadow = 0});
  kit.ShowWindow(2, 2, 1, 23, 80);
  kit.WriteText(18, 20, "under", 25);
  kit.CreateWindow(4, {.rows = 14, .cols = 50, .attr = 112, .border = 2, .shadow = 2});
  kit.ShowWindow(4, 5, 15, 23, 80);
  const Screen& s = kit.screen();
  const CellCase cases[] = {
      {"top left corner", 5, 15, U'╔', 112},
      {"top edge", 5, 40, U'═', 112},
      {"top right corner", 5, 64, U'╗', 112},
      {"left edge", 10, 15, U'║', 112},
      {"bottom left corner", 18, 15, U'╚', 112},
      {"bottom right corner", 18, 64, U'╝', 112},
      {"inside blank", 6, 16, U' ', 112},
      {"shadow right, first row below the top", 6, 65, U' ', 8},
      {"shadow right, second column", 6, 66, U' ', 8},
      {"no shadow beside the top row", 5, 65, U' ', 25},
      {"shadow below keeps the text under it", 19, 20, U'u', 8},
      {"shadow below starts two columns in", 19, 17, U' ', 8},
      {"no shadow under the first columns", 19, 16, U' ', 25},
      {"shadow corner", 19, 66, U' ', 8},
      {"no shadow past the corner", 20, 66, U' ', 25},
  };
  ExpectCells(s, cases);
}

TEST_F(KitWindows, ControlCharactersShowAsVisibleSigns) {
  kit.CreateWindow(4, {.rows = 5, .cols = 30, .attr = 112, .border = 0, .shadow = 0});
  kit.ShowWindow(4, 1, 1, 5, 30);
  kit.WriteText(1, 1, "a\x1b[2Jb\xff", 112);
  const Screen& s = kit.screen();
  for (int col = 1; col <= 30; ++col) EXPECT_GE(s.CharAt(1, col), U' ') << col;
  EXPECT_EQ(s.CharAt(1, 2), VisibleChar(0x1B));
  EXPECT_EQ(s.CharAt(1, 7), U'\uFFFD');
}

}  // namespace
}  // namespace perfo::kit
