#pragma once
// Test pictures for the presenter tests.

#include "platform/gfx/framebuffer.hpp"

namespace perfo::term::test {

// Every colour as a ring, a dotted diagonal and the panel's first row.
inline gfx::Framebuffer TestScreen(gfx::GraphicsMode mode) {
  gfx::Framebuffer fb;
  fb.SetMode(mode);
  fb.SetWorldWindow(-8, -8, 8, 8);
  fb.SetViewport(0, 0, fb.Width() * 500 / 640, fb.Height() - 1 - (fb.Height() == 200 ? 3 : 0), 1);
  for (int c = 1; c < 16; ++c) fb.Circle(0, 0, 0.5 * c, c, 0.96f);
  fb.Line(-8, -8, 8, 8, 14, gfx::kDotPatternA0A0);
  fb.Text(1, 65, "Perfograph");
  return fb;
}

}  // namespace perfo::term::test
