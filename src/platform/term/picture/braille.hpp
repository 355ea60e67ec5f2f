#pragma once
// Pictures in Unicode braille symbols, for terminals without pixel graphics
// (tmux, the Linux console with a Unicode font, most terminal emulators):
// each character cell shows 2 x 4 dots. A dot is set when any pixel under it
// is drawn, so one-pixel lines and small circles survive the reduction, and
// each cell takes the colour drawn most often among its dots, as the nearest
// of the sixteen terminal colours.

#include <string>

#include "platform/gfx/image.hpp"

namespace perfo::term {

// Dots of a terminal cell, when the cell's size in pixels is known; 1 : 2
// cells (square dots) otherwise.
struct CellShape {
  int width = 1;
  int height = 2;
};

// The dot image of a part of a picture scaled uniformly to fit `columns` x
// `rows` cells (2 x 4 dots a cell). `pixelAspect` is the height over width of
// one picture pixel on its display.
gfx::IndexedImage BrailleDots(gfx::ImageView image, gfx::PixelRect area, double pixelAspect,
                              int columns, int rows, CellShape cell);

// The text that shows a dot image from the cell at (row, column), 1-based:
// one cursor movement a row, colours as SGR codes, blank cells as spaces,
// the colours reset at the end of each row.
std::string EncodeBraille(gfx::ImageView dots, int row, int column);

}  // namespace perfo::term
