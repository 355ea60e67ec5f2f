#include "platform/term/picture/braille.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/gfx/palette.hpp"
#include "platform/kit/screen.hpp"

namespace perfo::term {

namespace {

// The SGR foreground code of a palette colour (the terminal's colour order
// has red and blue, and cyan and brown/yellow, swapped).
int ForegroundCode(int colour) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return (colour & 8 ? 90 : 30) + kAnsi[colour & 7];
}

}  // namespace

gfx::IndexedImage BrailleDots(gfx::ImageView image, gfx::PixelRect area, double pixelAspect,
                              int columns, int rows, CellShape cell) {
  if (columns < 1 || rows < 1 || area.width < 1 || area.height < 1 || cell.width < 1 ||
      cell.height < 1)
    return {};
  // Sizes on the display, in units of a dot's width.
  const double dotAspect = (cell.height / 4.0) / (cell.width / 2.0);  // dot height over width
  const double pictureW = area.width;
  const double pictureH = area.height * pixelAspect;
  const double scale = std::min(2.0 * columns / pictureW, 4.0 * rows * dotAspect / pictureH);
  const int dotsW = std::clamp(static_cast<int>(std::floor(pictureW * scale)), 1, 2 * columns);
  const int dotsH =
      std::clamp(static_cast<int>(std::floor(pictureH * scale / dotAspect)), 1, 4 * rows);
  return gfx::ScaleImage(image, area, dotsW, dotsH);
}

std::string EncodeBraille(gfx::ImageView dots, int row, int column) {
  // Dot bits of the braille block by position in the cell (x, y).
  static constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::string out;
  const int cellRows = (dots.height + 3) / 4;
  const int cellColumns = (dots.width + 1) / 2;
  for (int cy = 0; cy < cellRows; ++cy) {
    out += "\x1b[" + std::to_string(row + cy) + ';' + std::to_string(column) + 'H';
    int current = -1;  // SGR colour in effect
    for (int cx = 0; cx < cellColumns; ++cx) {
      int bits = 0;
      std::array<int, gfx::kColourCount> counts{};
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const int x = 2 * cx + dx, y = 4 * cy + dy;
          if (x >= dots.width || y >= dots.height) continue;
          const int c = dots.At(x, y) & 15;
          if (c == 0) continue;
          bits |= kBit[dy][dx];
          ++counts[c];
        }
      if (bits == 0) {
        out += ' ';
        continue;
      }
      int colour = 1;
      for (int c = 1; c < gfx::kColourCount; ++c)
        if (counts[c] > counts[colour]) colour = c;
      if (colour != current) {
        out += "\x1b[" + std::to_string(ForegroundCode(colour)) + 'm';
        current = colour;
      }
      kit::AppendUtf8(out, static_cast<char32_t>(0x2800 + bits));
    }
    out += "\x1b[0m";
  }
  return out;
}

}  // namespace perfo::term
