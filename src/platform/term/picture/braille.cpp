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
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit 3 picks the bright range and the low three bits go through kAnsi: colour 1 gives 34, colour
// 9 gives 94.
int ForegroundCode(int colour) { return (colour & 8 ? 90 : 30) + kAnsi[colour & 7]; }
int BackgroundCode(int colour) { return (colour & 8 ? 100 : 40) + kAnsi[colour & 7]; }

// The picture scaled to `across` x `down` dots a cell.
gfx::IndexedImage CellDots(gfx::ImageView image, gfx::PixelRect area, double pixelAspect,
                           int columns, int rows, CellShape cell, int across, int down,
                           gfx::ReducedColour pick) {
  if (columns < 1 || rows < 1 || area.width < 1 || area.height < 1 || cell.width < 1 ||
      cell.height < 1)
    return {};
  // Sizes on the display, in units of a dot's width.
  const double dotAspect =
      (cell.height / static_cast<double>(down)) / (cell.width / static_cast<double>(across));
  const double pictureW = area.width;
  const double pictureH = area.height * pixelAspect;
  const double scale = std::min(static_cast<double>(across) * columns / pictureW,
                                static_cast<double>(down) * rows * dotAspect / pictureH);
  const int dotsW = std::clamp(static_cast<int>(std::floor(pictureW * scale)), 1, across * columns);
  const int dotsH =
      std::clamp(static_cast<int>(std::floor(pictureH * scale / dotAspect)), 1, down * rows);
  return gfx::ScaleImage(image, area, dotsW, dotsH, pick);
}

}  // namespace

gfx::IndexedImage BrailleDots(gfx::ImageView image, gfx::PixelRect area, double pixelAspect,
                              int columns, int rows, CellShape cell) {
  return CellDots(image, area, pixelAspect, columns, rows, cell, 2, 4,
                  gfx::ReducedColour::MostFrequent);
}

gfx::IndexedImage BlockCells(gfx::ImageView image, gfx::PixelRect area, double pixelAspect,
                             int columns, int rows, CellShape cell) {
  // A cell is one colour: a line through it (a pass lane, a centre line)
  // goes before the tube holes' circles around it.
  return CellDots(image, area, pixelAspect, columns, rows, cell, 1, 1,
                  gfx::ReducedColour::LinesFirst);
}

std::string EncodeBlocks(gfx::ImageView cells, int row, int column) {
  std::string out;
  for (int y = 0; y < cells.height; ++y) {
    out += "\x1b[" + std::to_string(row + y) + ';' + std::to_string(column) + 'H';
    // Holds because the previous row ended with kGraphicsColours; the first row needs the caller
    // to have set black already, as PictureText does.
    int current = 0;  // background in effect: black
    for (int x = 0; x < cells.width; ++x) {
      const int colour = cells.At(x, y) & 15;
      if (colour != current) {
        out += "\x1b[" + std::to_string(BackgroundCode(colour)) + 'm';
        current = colour;
      }
      out += ' ';
    }
    out += kGraphicsColours;
  }
  return out;
}

std::string EncodeBraille(gfx::ImageView dots, int row, int column) {
  // Dot bits of the braille block by position in the cell (x, y).
  static constexpr int kBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};
  std::string out;
  // Rounds up so that a partly filled last cell is still shown: 5 dot rows take 2 cell rows.
  const int cellRows = (dots.height + 3) / 4;
  const int cellColumns = (dots.width + 1) / 2;
  for (int cy = 0; cy < cellRows; ++cy) {
    out += "\x1b[" + std::to_string(row + cy) + ';' + std::to_string(column) + 'H';
    // No colour equals -1, so the first drawn cell of a row always sends its code, which the reset
    // after the previous row makes necessary.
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
      // Some count is above zero here because bits is not 0. The strict comparison gives a tie to
      // the lower colour number.
      int colour = 1;
      for (int c = 1; c < gfx::kColourCount; ++c)
        if (counts[c] > counts[colour]) colour = c;
      if (colour != current) {
        out += "\x1b[" + std::to_string(ForegroundCode(colour)) + 'm';
        current = colour;
      }
      // The pattern is the offset in the braille block: top left and bottom right dots give 0x01 +
      // 0x80, so U+2881.
      kit::AppendUtf8(out, static_cast<char32_t>(0x2800 + bits));
    }
    out += kGraphicsColours;
  }
  return out;
}

}  // namespace perfo::term
