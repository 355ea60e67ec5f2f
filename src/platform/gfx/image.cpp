#include "platform/gfx/image.hpp"

#include <algorithm>
#include <array>

#include "platform/gfx/palette.hpp"

namespace perfo::gfx {

IndexedImage ScaleImage(ImageView image, PixelRect from, int width, int height,
                        ReducedColour pick) {
  IndexedImage out;
  const int x0 = std::clamp(from.x, 0, image.width);
  const int y0 = std::clamp(from.y, 0, image.height);
  const int x1 = std::clamp(from.x + from.width, x0, image.width);
  const int y1 = std::clamp(from.y + from.height, y0, image.height);
  const int sw = x1 - x0;
  const int sh = y1 - y0;
  if (width < 1 || height < 1 || sw < 1 || sh < 1) return out;
  out.width = width;
  out.height = height;
  out.pixels.assign(static_cast<std::size_t>(width) * height, 0);
  // The source columns of each new column: [colStart[i], colEnd[i]).
  std::vector<int> colStart(width), colEnd(width);
  for (int i = 0; i < width; ++i) {
    colStart[i] = x0 + static_cast<int>(static_cast<long long>(i) * sw / width);
    colEnd[i] = std::max(colStart[i] + 1,
                         x0 + static_cast<int>(static_cast<long long>(i + 1) * sw / width));
  }
  for (int j = 0; j < height; ++j) {
    const int rs = y0 + static_cast<int>(static_cast<long long>(j) * sh / height);
    const int re =
        std::max(rs + 1, y0 + static_cast<int>(static_cast<long long>(j + 1) * sh / height));
    for (int i = 0; i < width; ++i) {
      std::array<int, kColourCount> counts{};
      for (int y = rs; y < re; ++y)
        for (int x = colStart[i]; x < colEnd[i]; ++x) ++counts[image.At(x, y) & 15];
      int best = 0;
      for (int c = 1; c < kColourCount; ++c)
        if (counts[c] > 0 && (best == 0 || counts[c] > counts[best])) best = c;
      if (pick == ReducedColour::LinesFirst && best != 0) {
        // The colours that fill a whole row or a whole column of the
        // rectangle: lines crossing it.
        std::array<bool, kColourCount> crossing{};
        for (int y = rs; y < re; ++y) {
          const int c = image.At(colStart[i], y) & 15;
          bool full = c != 0;
          for (int x = colStart[i] + 1; full && x < colEnd[i]; ++x)
            full = (image.At(x, y) & 15) == c;
          if (full) crossing[c] = true;
        }
        for (int x = colStart[i]; x < colEnd[i]; ++x) {
          const int c = image.At(x, rs) & 15;
          bool full = c != 0;
          for (int y = rs + 1; full && y < re; ++y) full = (image.At(x, y) & 15) == c;
          if (full) crossing[c] = true;
        }
        int line = 0;
        for (int c = 1; c < kColourCount; ++c)
          if (crossing[c] && (line == 0 || counts[c] > counts[line])) line = c;
        if (line != 0) best = line;
      }
      out.pixels[static_cast<std::size_t>(j) * width + i] = static_cast<std::uint8_t>(best);
    }
  }
  return out;
}

}  // namespace perfo::gfx
