#pragma once
// The cell screen: 80 x 25 cells, each a Unicode character and a colour
// attribute (background x 16 + foreground, as in text mode). Rows and columns
// are 1-based, as everywhere in the kit. Every view draws into a Screen; the
// terminal backends present one. A Screen is a plain value.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sys/utf8.hpp"

namespace perfo::kit {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

struct Cell {
  char32_t ch = U' ';
  std::uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class Screen {
 public:
  Screen() { Fill(1, 1, kScreenRows, kScreenColumns, U' ', 7); }

  // Cells outside the screen are ignored.
  void Put(int row, int col, char32_t ch, std::uint8_t attr);
  // Writes UTF-8 text from (row, col) on one row, cut at the right edge.
  void PutText(int row, int col, std::string_view utf8, std::uint8_t attr);
  void Fill(int row, int col, int rows, int cols, char32_t ch, std::uint8_t attr);

  const Cell& At(int row, int col) const;
  char32_t CharAt(int row, int col) const { return At(row, col).ch; }
  std::uint8_t AttributeAt(int row, int col) const { return At(row, col).attr; }
  // The characters of a rectangle as UTF-8, one line per row joined by '\n'.
  std::string Text(int row, int col, int rows, int cols) const;
  // One row, columns col to col + cols - 1.
  std::string RowText(int row, int col = 1, int cols = kScreenColumns) const {
    return Text(row, col, 1, cols);
  }

  // The text cursor: the caret of the focused field, or row 0 when hidden.
  void SetCursor(int row, int col) { cursorRow_ = row; cursorCol_ = col; }
  int CursorRow() const { return cursorRow_; }
  int CursorCol() const { return cursorCol_; }
  bool CursorVisible() const { return cursorRow_ > 0; }

  friend bool operator==(const Screen&, const Screen&) = default;

 private:
  std::array<Cell, kScreenRows * kScreenColumns> cells_{};
  int cursorRow_ = 0;
  int cursorCol_ = 0;
};

// Code page 437 to Unicode (0x07 is the bullet U+2022).
char32_t Cp437ToUnicode(unsigned char c);
// A character safe to show: control characters become visible signs, so
// that no text can send an escape sequence to the terminal.
char32_t VisibleChar(char32_t c);
// UTF-8 as the kit's texts are decoded and encoded (sys/utf8.hpp).
using sys::AppendUtf8;
using sys::DecodeUtf8;
// Breaks a line at blanks into pieces of at most `width` characters (a word
// longer than that is cut); the blanks at a break are dropped.
std::vector<std::u32string> WrapAtBlanks(const std::u32string& line, int width);
// Code page 437 bytes (the program's box lines and marks) as UTF-8 text.
std::string Cp437ToUtf8(std::string_view bytes);

}  // namespace perfo::kit
