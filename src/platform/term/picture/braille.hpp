#pragma once
// Pictures in character cells, for terminals without pixel graphics (tmux,
// the Linux console, most terminal emulators). In Unicode braille symbols
// each cell shows 2 x 4 dots: a dot is set when any pixel under it is drawn,
// so one-pixel lines and small circles survive the reduction, and each cell
// takes the colour drawn most often among its dots, as the nearest of the
// sixteen terminal colours. Where the locale is not UTF-8 a cell is one
// block of pixels, shown as a blank on the background of the block's most
// frequent drawn colour, which every terminal can show. Both draw on the
// graphics screen's black.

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
// the colours set back to white on black at the end of each row.
std::string EncodeBraille(gfx::ImageView dots, int row, int column);

// The image of a part of a picture scaled uniformly to fit `columns` x
// `rows` cells, one pixel a cell.
gfx::IndexedImage BlockCells(gfx::ImageView image, gfx::PixelRect area, double pixelAspect,
                             int columns, int rows, CellShape cell);

// The text that shows a cell image from (row, column), 1-based: a blank a
// cell, on the background of its colour (black where nothing is drawn), the
// colours set back to white on black at the end of each row.
std::string EncodeBlocks(gfx::ImageView cells, int row, int column);

// The SGR codes of the graphics screen's own colours: white text on black.
inline constexpr const char* kGraphicsColours = "\x1b[0;37;40m";

}  // namespace perfo::term
