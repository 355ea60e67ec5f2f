#include <gtest/gtest.h>

#include <vector>

#include "platform/term/picture/braille.hpp"

namespace perfo::term {
namespace {

struct Cell {
  char32_t ch = U' ';
  int sgr = 0;  // foreground code in effect, 0 none
};

// Reads EncodeBraille's output back into cells (rows from its cursor moves).
std::vector<std::vector<Cell>> ReadCells(const std::string& s) {
  std::vector<std::vector<Cell>> rows;
  int sgr = 0;
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == '\x1b') {
      std::size_t j = i + 2;
      while (j < s.size() && !((s[j] >= 'A' && s[j] <= 'Z') || (s[j] >= 'a' && s[j] <= 'z'))) ++j;
      const std::string params = s.substr(i + 2, j - i - 2);
      if (s[j] == 'H') rows.emplace_back();
      if (s[j] == 'm') sgr = std::stoi(params);
      i = j + 1;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ') {
      rows.back().push_back({U' ', 0});
      ++i;
    } else {
      // Three-byte UTF-8 of the braille block.
      const char32_t ch = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
      rows.back().push_back({ch, sgr});
      i += 3;
    }
  }
  return rows;
}

gfx::IndexedImage Blank(int w, int h) {
  gfx::IndexedImage img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  return img;
}

TEST(BrailleDots, ScalesUniformlyToFitTheCells) {
  const gfx::IndexedImage screen = Blank(640, 480);
  // 512 x 480 pixels into 64 x 24 cells of square dots: 102 x 96 dots.
  gfx::IndexedImage dots = BrailleDots(screen.View(), {0, 0, 512, 480}, 1.0, 64, 24, {});
  EXPECT_EQ(dots.width, 102);
  EXPECT_EQ(dots.height, 96);
  // Wide cells (10 x 20 pixels) still hold square dots; 640 x 200 pixels
  // stretched 2.4 times down are the same picture.
  dots = BrailleDots(screen.View(), {0, 0, 512, 200}, 2.4, 64, 24, {10, 20});
  EXPECT_EQ(dots.width, 102);
  EXPECT_EQ(dots.height, 96);
  // Cells of 8 x 24 pixels: a dot is 4 wide and 6 high.
  dots = BrailleDots(screen.View(), {0, 0, 512, 480}, 1.0, 64, 24, {8, 24});
  EXPECT_EQ(dots.width, 128);
  EXPECT_EQ(dots.height, 80);
}

TEST(EncodeBraille, ThinLinesAndSmallCirclesSurvive) {
  gfx::IndexedImage screen = Blank(512, 480);
  for (int x = 0; x < 512; ++x) screen.pixels[240 * 512 + x] = 10;  // one pixel high
  screen.pixels[100 * 512 + 100] = 12;                              // one pixel
  const gfx::IndexedImage dots = BrailleDots(screen.View(), {0, 0, 512, 480}, 1.0, 64, 24, {});
  const std::vector<std::vector<Cell>> cells = ReadCells(EncodeBraille(dots.View(), 1, 1));
  ASSERT_EQ(cells.size(), 24u);
  int lineCells = 0, dotCells = 0;
  for (const auto& row : cells)
    for (const Cell& c : row) {
      if (c.ch == U' ') continue;
      EXPECT_GE(c.ch, U'\u2801');
      EXPECT_LE(c.ch, U'\u28FF');
      if (c.sgr == 92) ++lineCells;  // light green
      if (c.sgr == 91) ++dotCells;   // light red
    }
  EXPECT_EQ(lineCells, 51);  // every cell the line crosses (102 dots)
  EXPECT_EQ(dotCells, 1);
}

TEST(EncodeBraille, DotBitsAndMostFrequentColour) {
  gfx::IndexedImage dots = Blank(2, 4);
  // Left column: dots 1, 2, 3, 7; right column top: dot 4.
  dots.pixels = {5, 9, 5, 0, 5, 0, 5, 0};
  const std::vector<std::vector<Cell>> cells = ReadCells(EncodeBraille(dots.View(), 3, 7));
  ASSERT_EQ(cells.size(), 1u);
  ASSERT_EQ(cells[0].size(), 1u);
  EXPECT_EQ(cells[0][0].ch, U'\u2800' + (0x01 | 0x02 | 0x04 | 0x40 | 0x08));
  EXPECT_EQ(cells[0][0].sgr, 35);  // magenta, four dots against one
  EXPECT_EQ(EncodeBraille(dots.View(), 3, 7).rfind("\x1b[3;7H", 0), 0u);
}

TEST(EncodeBraille, PaletteColoursMapToTerminalColours) {
  struct Case {
    std::uint8_t colour;
    int sgr;
  };
  const Case cases[] = {{1, 34}, {2, 32},  {3, 36},  {4, 31},  {5, 35},  {6, 33},  {7, 37}, {8, 90},
                        {9, 94}, {10, 92}, {11, 96}, {12, 91}, {13, 95}, {14, 93}, {15, 97}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.colour));
    gfx::IndexedImage dots = Blank(1, 1);
    dots.pixels[0] = c.colour;
    const std::vector<std::vector<Cell>> cells = ReadCells(EncodeBraille(dots.View(), 1, 1));
    EXPECT_EQ(cells[0][0].sgr, c.sgr);
    EXPECT_EQ(cells[0][0].ch, U'\u2801');
  }
}

}  // namespace
}  // namespace perfo::term
