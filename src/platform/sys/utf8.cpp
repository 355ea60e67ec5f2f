/*
 * Converts between UTF-8 bytes and code points. DecodeUtf8 steps through a text by the length
 * DecodeUtf8Char returns, so an ill-formed sequence costs one byte and decoding resumes at the
 * next; AppendUtf8 goes the other way, choosing the byte count by value range.
 */
#include "platform/sys/utf8.hpp"

namespace perfo::sys {

Utf8Char DecodeUtf8Char(std::string_view bytes) {
  const unsigned char b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return Utf8Char{b0, 1, true};
  std::size_t len = 0;
  char32_t cp = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2;
    cp = b0 & 0x1F;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3;
    cp = b0 & 0x0F;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4;
    cp = b0 & 0x07;
  } else {
    return Utf8Char{};
  }
  if (len > bytes.size()) return Utf8Char{};
  for (std::size_t k = 1; k < len; ++k) {
    const unsigned char b = static_cast<unsigned char>(bytes[k]);
    if ((b & 0xC0) != 0x80) return Utf8Char{};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
  }
  // The smallest value each length may carry, indexed by len: C0 80 gives 0, below 0x80, and is
  // refused as overlong.
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return Utf8Char{};
  return Utf8Char{cp, len, true};
}

std::u32string DecodeUtf8(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const Utf8Char c = DecodeUtf8Char(bytes);
    out += c.ch;
    bytes.remove_prefix(c.length);
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // For U+20AC the three bytes are E2, 82 and AC.
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace perfo::sys
