#pragma once
// The kitty graphics protocol (kitty, WezTerm, Konsole, Ghostty): the
// picture goes as a palette PNG, base64 in chunks of 4096 characters, and is
// shown 1:1 at the cursor without moving it.

#include <string>

#include "platform/gfx/image.hpp"
#include "platform/sys/result.hpp"

namespace perfo::term {

// Base64 of bytes (standard alphabet, padded).
std::string Base64(std::string_view bytes);

// The escape sequences that show a picture. The terminal is asked not to
// answer (q=2). Fails as the PNG encoding does.
sys::Result<std::string> EncodeKitty(gfx::ImageView image);

// Removes every picture the kitty protocol put on the screen.
inline constexpr const char* kKittyDeleteAll = "\x1b_Ga=d,q=2\x1b\\";

}  // namespace perfo::term
