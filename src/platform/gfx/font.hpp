#pragma once
// The bitmap console fonts of the graphics screen's text: 8 x 16 for the
// 480-line mode and 8 x 8 for the 200-line modes. Both are the VGA fonts of
// the Linux console (Debian console-setup), embedded at build time; they
// cover the code points U+0000 to U+00FF.

#include <cstdint>

namespace perfo::gfx {

// The rows of one glyph, top first, `height` (8 or 16) bytes, most
// significant bit leftmost. A code point above U+00FF shows as '?'.
const std::uint8_t* GlyphRows(char32_t code, int height);

}  // namespace perfo::gfx
