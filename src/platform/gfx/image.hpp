#pragma once
// Indexed pictures: one palette colour number (0 to 15) a pixel, rows top
// first. ImageView looks at pixels owned elsewhere (the framebuffer);
// IndexedImage owns them. ScaleImage resizes a line drawing without losing
// its lines.

#include <cstdint>
#include <vector>

namespace perfo::gfx {

struct ImageView {
  int width = 0;
  int height = 0;
  const std::uint8_t* pixels = nullptr;  // width * height colour numbers
  std::uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct IndexedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;
  ImageView View() const { return {width, height, pixels.data()}; }
};

// A rectangle of pixels.
struct PixelRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// Resizes the part `from` of an image (clipped to it) to width x height
// pixels. Each new pixel covers a rectangle of the old ones (at least one)
// and takes the colour drawn most often in it, colour 0 counting as not
// drawn; so a one-pixel line or a small circle survives any reduction, and
// an enlargement repeats pixels. A size below 1 gives an empty image.
// How a new pixel of a reduction picks its colour: the colour drawn most
// often in its rectangle, or first a colour that crosses the rectangle from
// edge to edge (a whole row of it across, or a whole column down): a
// one-pixel line through a rectangle full of circles' pixels keeps its
// colour where each new pixel is a text cell of the coloured-block picture.
enum class ReducedColour : std::uint8_t { MostFrequent, LinesFirst };
IndexedImage ScaleImage(ImageView image, PixelRect from, int width, int height,
                        ReducedColour pick = ReducedColour::MostFrequent);

}  // namespace perfo::gfx
