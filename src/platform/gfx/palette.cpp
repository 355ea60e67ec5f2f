#include "platform/gfx/palette.hpp"

namespace perfo::gfx {

int NearestColour(Rgb rgb) {
  int best = 0;
  long bestDistance = -1;
  for (int i = 0; i < kColourCount; ++i) {
    const long dr = long{rgb.r} - kVgaPalette[i].r;
    const long dg = long{rgb.g} - kVgaPalette[i].g;
    const long db = long{rgb.b} - kVgaPalette[i].b;
    const long d = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace perfo::gfx
