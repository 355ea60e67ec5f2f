#include "platform/sys/printable.hpp"

#include "platform/sys/utf8.hpp"

namespace perfo::sys {
namespace {

void Escape(std::string& out, unsigned char c) {
  static const char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

// The length of a well-formed UTF-8 sequence of a printable character at the
// start of `s`, or 0.
std::size_t PrintableSequence(std::string_view s) {
  const Utf8Char c = DecodeUtf8Char(s);
  if (!c.valid || (c.ch >= 0x80 && c.ch <= 0x9F)) return 0;  // C1 controls
  return c.length;
}

}  // namespace

std::string Printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\') {
      out += "\\\\";
      ++i;
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
      ++i;
    } else if (const std::size_t len = c >= 0x80 ? PrintableSequence(text.substr(i)) : 0; len > 0) {
      out.append(text.substr(i, len));
      i += len;
    } else {
      Escape(out, c);
      ++i;
    }
  }
  return out;
}

}  // namespace perfo::sys
