/*
 * Writes to the grid go through Put, which drops cells off the screen and swaps characters that
 * must not reach a terminal, so PutText and Fill need no checks of their own. At guards reads in
 * the same way, and Text builds on it. The code page 437 converters and WrapAtBlanks work on
 * characters alone and touch no Screen.
 */
#include "platform/kit/screen.hpp"

namespace perfo::kit {
namespace {

// At returns this cell by reference for a position off the grid, so it must outlive the call and
// stay a plain blank.
Cell kOutside{};

constexpr char32_t kCp437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char32_t kCp437Low[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
};

}  // namespace

void Screen::Put(int row, int col, char32_t ch, std::uint8_t attr) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenColumns) return;
  // Row 1, column 1 is index 0 and row 25, column 80 is 24 x 80 + 79 = 1999, the last cell.
  cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (col - 1))] = Cell{VisibleChar(ch), attr};
}

void Screen::PutText(int row, int col, std::string_view utf8, std::uint8_t attr) {
  for (char32_t c : DecodeUtf8(utf8)) Put(row, col++, c, attr);
}

void Screen::Fill(int row, int col, int rows, int cols, char32_t ch, std::uint8_t attr) {
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c) Put(r, c, ch, attr);
}

const Cell& Screen::At(int row, int col) const {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenColumns) return kOutside;
  return cells_[static_cast<std::size_t>((row - 1) * kScreenColumns + (col - 1))];
}

std::string Screen::Text(int row, int col, int rows, int cols) const {
  std::string out;
  for (int r = row; r < row + rows; ++r) {
    if (r != row) out += '\n';
    for (int c = col; c < col + cols; ++c) AppendUtf8(out, At(r, c).ch);
  }
  return out;
}

char32_t Cp437ToUnicode(unsigned char c) {
  if (c < 32) return kCp437Low[c];
  if (c == 0x7F) return 0x2302;
  if (c < 0x80) return c;
  return kCp437High[c - 0x80];
}

char32_t VisibleChar(char32_t c) {
  // Escape, 27, becomes U+241B; 7 becomes the same bullet that Cp437ToUnicode gives.
  if (c < 32) return c == 7 ? char32_t{0x2022} : char32_t{0x2400 + c};  // control pictures
  if (c == 0x7F) return 0x2421;
  if (c >= 0x80 && c < 0xA0) return 0xFFFD;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0xFFFD;
  return c;
}

std::vector<std::u32string> WrapAtBlanks(const std::u32string& line, int width) {
  std::vector<std::u32string> out;
  std::u32string rest = line;
  const std::size_t w = static_cast<std::size_t>(width < 1 ? 1 : width);
  while (rest.size() > w) {
    // The search starts at index w, one past the piece, so a word that ends exactly at the width
    // stays whole: "ab cd" at width 2 gives "ab" and "cd".
    std::size_t cut = rest.rfind(U' ', w);
    // Without a usable blank the piece is cut at w characters; cut is at least 1 either way, so no
    // empty piece arises here.
    if (cut == std::u32string::npos || cut == 0) cut = w;
    out.push_back(rest.substr(0, cut));
    rest.erase(0, cut);
    while (!rest.empty() && rest.front() == U' ') rest.erase(0, 1);
  }
  // The rest is added even when empty, so the result has at least one piece.
  out.push_back(rest);
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) AppendUtf8(out, Cp437ToUnicode(static_cast<unsigned char>(b)));
  return out;
}

}  // namespace perfo::kit
