#pragma once
// UTF-8, decoded and encoded in one place: the kit's texts and names, the
// keys read from the terminal, and the names shown in messages all go
// through these. A sequence is well formed only in its shortest form, below
// U+110000 and outside the surrogates.

#include <cstddef>
#include <string>
#include <string_view>

namespace perfo::sys {

struct Utf8Char {
  char32_t ch = 0xFFFD;
  std::size_t length = 1;  // bytes taken, at least 1 of a non-empty text
  bool valid = false;      // a well-formed sequence (ch is U+FFFD otherwise)
};

// The character at the start of `bytes` (which must not be empty); an
// ill-formed or cut-off sequence is U+FFFD taking one byte.
Utf8Char DecodeUtf8Char(std::string_view bytes);

// The characters of a text; each ill-formed byte becomes U+FFFD.
std::u32string DecodeUtf8(std::string_view bytes);

// Appends the UTF-8 bytes of `c` to `out`.
void AppendUtf8(std::string& out, char32_t c);

}  // namespace perfo::sys
