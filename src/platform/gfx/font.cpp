#include "platform/gfx/font.hpp"

namespace perfo::gfx {

// Generated from the console fonts at build time (see CMakeLists.txt).
extern const std::uint8_t kVgaFont8x8[256][8];
extern const std::uint8_t kVgaFont8x16[256][16];

const std::uint8_t* GlyphRows(char32_t code, int height) {
  if (code > 0xFF) code = U'?';
  return height >= 16 ? kVgaFont8x16[code] : kVgaFont8x8[code];
}

}  // namespace perfo::gfx
