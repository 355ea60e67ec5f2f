#pragma once
// The sixteen colours of the graphics screen: the standard VGA palette, in
// the colour numbers the layout file and the text attributes use (0 black,
// 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 light grey, 8 dark
// grey, 9 to 15 their bright forms). Every picture form (PNG, sixel, kitty,
// braille) shows exactly these colours.

#include <array>
#include <cstdint>

namespace perfo::gfx {

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline constexpr int kColourCount = 16;

inline constexpr std::array<Rgb, kColourCount> kVgaPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// The palette colour nearest to an RGB value (squared distance; the lower
// number on a tie). For reading pictures back.
int NearestColour(Rgb rgb);

}  // namespace perfo::gfx
