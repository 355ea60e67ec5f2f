#pragma once
// Sixel pictures: the graphics form of DEC terminals that xterm (as a VT340),
// mlterm, foot, WezTerm and others show. The picture goes with exactly the
// sixteen palette colours as colour registers and run-length coding, so a
// line drawing stays small (some 9 KB for 640 x 480) and keeps its colours.

#include <string>

#include "platform/gfx/image.hpp"

namespace perfo::term {

// The device control string of a picture, square pixels, drawn at the
// cursor; every pixel is painted, colour 0 in black.
std::string EncodeSixel(gfx::ImageView image);

}  // namespace perfo::term
