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
  Eight,    // eight colours; the bright foregrounds drawn bold, and
            // underlined too on a background of their own base colour
  Sixteen,  // sixteen colours, every foreground exact
};

// How one attribute is drawn: curses colours (-1 none) and attributes. `key`
// tells colour combinations apart (0..127; -1 without colours), so that the
// backend can give each combination in use a colour pair of its own.
struct CellLook {
  int key = -1;
  short fg = -1;
  short bg = -1;
  bool bold = false;
  bool reverse = false;
  bool underline = false;
};

// The look of a text-mode attribute. The blink bit (128) is not shown: the
// background is attr / 16 modulo 8. With eight colours a bright text on the
// dark form of its own colour (dark grey on black) would be drawn in its
// background's colour, made readable only by a bold that many terminals do
// not brighten: it is underlined as well. The hot letters on light grey
// (bright white and bright yellow, the menu bar's and the pull-downs') are
// red there instead, at least 3:1 against the grey.
CellLook LookOf(std::uint8_t attr, ColourDepth depth);

// The exact DOS palette on curses' 0..1000 scale, by curses colour number.
struct Rgb1000 {
  short r, g, b;
};
Rgb1000 DosPaletteEntry(int cursesColour);

// A character to draw where the locale is not UTF-8: line-drawing
// characters become "=", "-", "|" and "+", the bullet "*", shades "#", the
// kit's marks ">" "<" "^" "v" and its button shadows blanks; other printable
// ASCII stays, everything else becomes "?".
char AsciiFallback(char32_t ch);

}  // namespace perfo::term
