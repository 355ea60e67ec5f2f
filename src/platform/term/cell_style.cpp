#include "platform/term/cell_style.hpp"

namespace perfo::term {
namespace {

// DOS colour order: black, blue, green, cyan, red, magenta, brown, grey.
// Curses: black, red, green, yellow, blue, magenta, cyan, white.
constexpr int kDosToCurses[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The text-mode palette (0xAA and 0x55 steps, brown with half green; 334
// rather than 333 so that curses' scaling to 0..255 gives exactly 0x55), by DOS
// colour number, in 0..1000.
constexpr Rgb1000 kDosPalette[16] = {
    {0, 0, 0},        {0, 0, 667},       {0, 667, 0},       {0, 667, 667},
    {667, 0, 0},      {667, 0, 667},     {667, 334, 0},     {667, 667, 667},
    {334, 334, 334},  {334, 334, 1000},  {334, 1000, 334},  {334, 1000, 1000},
    {1000, 334, 334}, {1000, 334, 1000}, {1000, 1000, 334}, {1000, 1000, 1000},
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
      look.key = bg * 16 + fg;
      look.fg = static_cast<short>(CursesColour(fg));
      look.bg = static_cast<short>(CursesColour(bg));
      break;
    case ColourDepth::Eight:
      if (bg == 7 && (fg == 15 || fg == 14)) {
        // The hot letters of the menu bar and the pull-downs, bright white
        // or yellow on light grey, have no colour of their own among eight:
        // made bright by bold they are white or yellow on light grey (1.26:1
        // in xterm). Red, not bold, reads at 3.3:1 on the grey of the text
        // palette and 4.7:1 on xterm's.
        look.key = bg * 16 + 4;
        look.fg = static_cast<short>(CursesColour(4));
        look.bg = static_cast<short>(CursesColour(bg));
        break;
      }
      look.key = bg * 16 + (fg & 7);
      look.fg = static_cast<short>(CursesColour(fg & 7));
      look.bg = static_cast<short>(CursesColour(bg));
      look.bold = (fg & 8) != 0;
      look.underline = look.bold && (fg & 7) == bg;
      break;
    case ColourDepth::None:
      look.bold = (fg & 8) != 0;
      look.reverse = bg == 7;
      break;
  }
  return look;
}

Rgb1000 DosPaletteEntry(int cursesColour) {
  // The inverse of CursesColour: the map swaps pairs, so it is its own inverse.
  const int dos = kDosToCurses[cursesColour & 7] + ((cursesColour & 8) != 0 ? 8 : 0);
  return kDosPalette[dos & 15];
}

char AsciiFallback(char32_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  switch (ch) {
    case 0x2550:
      return '=';  // double horizontal
    case 0x2500:
      return '-';
    case 0x2551:
    case 0x2502:
      return '|';
    case 0x2022:
    case 0x2219:
    case 0x25A0:
      return '*';
    case 0x2591:
    case 0x2592:
    case 0x2593:
    case 0x2588:
      return '#';
    case 0x00A0:
    case 0x2580:  // the half blocks of a push button's shadow
    case 0x2584:
      return ' ';
    case 0x25BA:  // the marks beside a focused button or a highlighted entry
      return '>';
    case 0x25C4:
      return '<';
    case 0x2191:
      return '^';
    case 0x2193:
      return 'v';
    default:
      break;
  }
  // Every other box-drawing character is a corner, tee or cross.
  if (ch >= 0x2500 && ch <= 0x257F) return '+';
  return '?';
}

}  // namespace perfo::term
