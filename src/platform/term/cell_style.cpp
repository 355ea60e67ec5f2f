#include "platform/term/cell_style.hpp"

namespace perfo::term {
namespace {

// DOS colour order: black, blue, green, cyan, red, magenta, brown, grey.
// Curses: black, red, green, yellow, blue, magenta, cyan, white.
constexpr int kDosToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The text-mode palette (0xAA and 0x55 steps, brown with half green), by DOS
// colour number, in 0..1000.
constexpr Rgb1000 kDosPalette[16] = {
    {0, 0, 0},       {0, 0, 667},     {0, 667, 0},     {0, 667, 667},
    {667, 0, 0},     {667, 0, 667},   {667, 333, 0},   {667, 667, 667},
    {333, 333, 333}, {333, 333, 1000}, {333, 1000, 333}, {333, 1000, 1000},
    {1000, 333, 333}, {1000, 333, 1000}, {1000, 1000, 333}, {1000, 1000, 1000},
};

}  // namespace

int CursesColour(int dosColour) {
  return kDosToCurses[dosColour & 7] + ((dosColour & 8) != 0 ? 8 : 0);
}

CellLook LookOf(std::uint8_t attr, ColourDepth depth) {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  CellLook look;
  switch (depth) {
    case ColourDepth::Sixteen:
      look.pair = static_cast<short>(1 + bg * 16 + fg);
      break;
    case ColourDepth::Eight:
      look.pair = static_cast<short>(1 + bg * 8 + (fg & 7));
      look.bold = (fg & 8) != 0;
      break;
    case ColourDepth::None:
      look.bold = (fg & 8) != 0;
      look.reverse = bg == 7;
      break;
  }
  return look;
}

int PairCount(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Sixteen: return 128;
    case ColourDepth::Eight: return 64;
    case ColourDepth::None: return 0;
  }
  return 0;
}

PairColours PairAt(int index, ColourDepth depth) {
  const int perBackground = depth == ColourDepth::Sixteen ? 16 : 8;
  const int bg = index / perBackground;
  const int fg = index % perBackground;
  return PairColours{static_cast<short>(1 + index), static_cast<short>(CursesColour(fg)),
                     static_cast<short>(CursesColour(bg))};
}

Rgb1000 DosPaletteEntry(int cursesColour) {
  // The inverse of CursesColour: the map swaps pairs, so it is its own inverse.
  const int dos = kDosToCurses[cursesColour & 7] + ((cursesColour & 8) != 0 ? 8 : 0);
  return kDosPalette[dos & 15];
}

char AsciiFallback(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  switch (ch) {
    case 0x2550: return '=';  // double horizontal
    case 0x2500: return '-';
    case 0x2551:
    case 0x2502: return '|';
    case 0x2022:
    case 0x2219:
    case 0x25A0: return '*';
    case 0x2591:
    case 0x2592:
    case 0x2593:
    case 0x2588: return '#';
    case 0x00A0: return ' ';
    default: break;
  }
  // Every other box-drawing character is a corner, tee or cross.
  if (ch >= 0x2500 && ch <= 0x257F) return '+';
  return '?';
}

}  // namespace perfo::term
