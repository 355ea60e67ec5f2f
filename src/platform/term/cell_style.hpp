#pragma once
// How a cell of the kit's screen looks on a curses terminal: the text-mode
// colour attribute (background x 16 + foreground, in the DOS colour order)
// turned into a curses colour pair and attributes, and the characters a
// terminal without a UTF-8 locale can still draw. Pure functions; the
// ncurses backend applies them.

#include <cstdint>

namespace perfo::term {

// The curses colour number of a DOS colour 0..15 (blue and red, cyan and
// brown swap places; the bright half is curses 8..15).
int CursesColour(int dosColour);

// What the terminal offers for colours.
enum class ColourDepth : std::uint8_t {
  None,     // monochrome: bright as bold, a grey background as reverse
  Eight,    // 64 pairs; the bright foregrounds drawn bold
  Sixteen,  // 128 pairs, every foreground exact
};

struct CellLook {
  short pair = 0;     // curses colour pair (0 = the terminal's default)
  bool bold = false;
  bool reverse = false;
};

// The pair and attributes for a text-mode attribute. The blink bit (128) is
// not shown: the background is attr / 16 modulo 8.
CellLook LookOf(std::uint8_t attr, ColourDepth depth);

// The pair number and its colours, for setting up every pair once.
struct PairColours {
  short pair;
  short fg;  // curses colour numbers
  short bg;
};
// Number of pairs the depth uses (128, 64 or 0); pairs are 1..PairCount.
int PairCount(ColourDepth depth);
PairColours PairAt(int index, ColourDepth depth);  // index 0..PairCount-1

// The exact DOS palette on curses' 0..1000 scale, by curses colour number.
struct Rgb1000 {
  short r, g, b;
};
Rgb1000 DosPaletteEntry(int cursesColour);

// A character to draw where the locale is not UTF-8: line-drawing
// characters become "=", "-", "|" and "+", the bullet "*", shades "#";
// other printable ASCII stays, everything else becomes "?".
char AsciiFallback(char32_t ch);

}  // namespace perfo::term
