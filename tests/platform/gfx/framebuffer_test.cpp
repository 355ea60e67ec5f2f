#include "platform/gfx/framebuffer.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/gfx/font.hpp"

namespace perfo::gfx {
namespace {

struct ModeCase {
  const char* name;
  GraphicsMode mode;
  int viewportRight;  // pixel corners of the viewer's viewport
  int viewportBottom;
  float aspect;
};

const ModeCase kModes[] = {
    {"320 x 200", GraphicsMode::Cga320x200, 250, 196, 0.833f},
    {"640 x 200", GraphicsMode::Ega640x200, 500, 196, 0.4166f},
    {"640 x 480", GraphicsMode::Vga640x480, 500, 479, 0.96f},
};

// The colour the screen shows for a colour number in a mode.
int Shown(GraphicsMode mode, int colour) {
  Framebuffer fb;
  fb.SetMode(mode);
  fb.SetWorldWindow(-1, -1, 1, 1);
  fb.Circle(0, 0, 0, colour, 1);
  return fb.PixelAt(fb.Width() / 2, fb.Height() / 2);
}

struct Extent {
  int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
  long count = 0;
};

Extent DrawnExtent(const Framebuffer& fb, int x1 = 0, int y1 = 0, int x2 = -1, int y2 = -1) {
  if (x2 < 0) x2 = fb.Width() - 1;
  if (y2 < 0) y2 = fb.Height() - 1;
  Extent e;
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (fb.PixelAt(x, y) != 0) {
        e.minX = std::min(e.minX, x);
        e.maxX = std::max(e.maxX, x);
        e.minY = std::min(e.minY, y);
        e.maxY = std::max(e.maxY, y);
        ++e.count;
      }
  return e;
}

TEST(Framebuffer, ModesHaveTheirSizesAndTextGrids) {
  struct Case {
    GraphicsMode mode;
    int width, height, columns, rows, cellHeight, colours;
  };
  const Case cases[] = {
      {GraphicsMode::Cga320x200, 320, 200, 40, 25, 8, 4},
      {GraphicsMode::Ega640x200, 640, 200, 80, 25, 8, 16},
      {GraphicsMode::Vga640x480, 640, 480, 80, 30, 16, 16},
  };
  for (const Case& c : cases) {
    Framebuffer fb;
    fb.SetMode(c.mode);
    EXPECT_EQ(fb.Width(), c.width);
    EXPECT_EQ(fb.Height(), c.height);
    EXPECT_EQ(fb.Info().columns, c.columns);
    EXPECT_EQ(fb.Info().rows, c.rows);
    EXPECT_EQ(fb.Info().cellHeight, c.cellHeight);
    EXPECT_EQ(fb.Info().columns * fb.Info().cellWidth, c.width);
    EXPECT_EQ(fb.Info().rows * fb.Info().cellHeight, c.height);
    EXPECT_EQ(fb.Info().colours, c.colours);
  }
}

TEST(Framebuffer, SettingTheSameModeKeepsTheScreen) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Vga640x480);
  fb.SetViewport(0, 0, 500, 479, 1);
  fb.SetMode(GraphicsMode::Vga640x480);
  EXPECT_EQ(fb.PixelAt(501, 10), 1);
  fb.SetMode(GraphicsMode::Ega640x200);
  EXPECT_EQ(DrawnExtent(fb).count, 0) << "a new mode starts cleared";
}

TEST(Framebuffer, ViewportBorderIsOnePixelOutsideAndClippedToTheScreen) {
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    Framebuffer fb;
    fb.SetMode(m.mode);
    fb.SetViewport(0, 0, m.viewportRight, m.viewportBottom, 1);
    const int border = Shown(m.mode, 1);
    const int right = m.viewportRight + 1;
    const int bottom = m.viewportBottom + 1;
    for (int y = 0; y < fb.Height(); ++y)
      for (int x = 0; x < fb.Width(); ++x) {
        const bool onBorder = (x == right && y <= bottom) || (y == bottom && x <= right);
        ASSERT_EQ(fb.PixelAt(x, y), onBorder ? border : 0) << x << "," << y;
      }
  }
}

TEST(Framebuffer, BorderComesBackAfterATextOverIt) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Vga640x480);
  fb.SetViewport(0, 0, 500, 479, 1);
  fb.Text(1, 63, "   ");  // cells over pixel column 501
  EXPECT_EQ(fb.PixelAt(501, 5), 0);
  fb.SetViewport(0, 0, 500, 479, 1);
  EXPECT_EQ(fb.PixelAt(501, 5), 1);
  fb.SetViewport(0, 0, 500, 479, 4);  // another colour is drawn over it
  EXPECT_EQ(fb.PixelAt(501, 5), 4);
}

TEST(Framebuffer, EgaBorderAtColumn501AndRow197) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Ega640x200);
  fb.SetViewport(0, 0, 500, 196, 1);
  EXPECT_EQ(fb.PixelAt(501, 0), 1);
  EXPECT_EQ(fb.PixelAt(501, 196), 1);
  EXPECT_EQ(fb.PixelAt(501, 197), 1);
  EXPECT_EQ(fb.PixelAt(0, 197), 1);
  EXPECT_EQ(fb.PixelAt(500, 197), 1);
  EXPECT_EQ(fb.PixelAt(502, 100), 0);
  EXPECT_EQ(fb.PixelAt(100, 198), 0);
}

TEST(Framebuffer, NothingIsDrawnOutsideTheViewport) {
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    Framebuffer fb;
    fb.SetMode(m.mode);
    fb.SetWorldWindow(-1, -1, 1, 1);
    fb.SetViewport(0, 0, m.viewportRight, m.viewportBottom, 0);
    // Circles and lines reaching far beyond the world window on every side.
    for (double r : {0.5, 0.99, 1.0, 1.5, 3.0, 1e4}) fb.Circle(0.3, -0.2, r, 15, m.aspect);
    fb.Line(-5, 0, 5, 0.1, 15, kSolidLine);
    fb.Line(0.2, -7, -0.1, 9, 15, kSolidLine);
    fb.Line(-3, -3, 4, 4, 15, kSolidLine);
    const Extent inside = DrawnExtent(fb, 0, 0, m.viewportRight, m.viewportBottom);
    const Extent all = DrawnExtent(fb);
    EXPECT_GT(inside.count, 0);
    EXPECT_EQ(all.count, inside.count);
    EXPECT_EQ(inside.minX, 0);
    EXPECT_EQ(inside.maxX, m.viewportRight);
    EXPECT_EQ(inside.maxY, m.viewportBottom);
  }
}

TEST(Framebuffer, CircleRadiiAreInTheRatioOfTheAspect) {
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    Framebuffer fb;
    fb.SetMode(m.mode);
    fb.SetViewport(0, 0, m.viewportRight, m.viewportBottom, 0);
    fb.SetWorldWindow(-10, -10, 10, 10);
    // Radius 8 world units: 4/10 of the viewport width in pixels.
    fb.Circle(0, 0, 8, 15, m.aspect);
    const Extent e = DrawnExtent(fb);
    const double horizontal = (e.maxX - e.minX) / 2.0;
    const double vertical = (e.maxY - e.minY) / 2.0;
    EXPECT_NEAR(horizontal, 8 * m.viewportRight / 20.0, 1.0);
    EXPECT_NEAR(vertical, m.aspect * horizontal, 1.0);
    // Centred on the viewport's centre.
    EXPECT_NEAR((e.maxX + e.minX) / 2.0, m.viewportRight / 2.0, 1.0);
    EXPECT_NEAR((e.maxY + e.minY) / 2.0, m.viewportBottom / 2.0, 1.0);
  }
}

TEST(Framebuffer, CircleOutlineIsClosedAndThin) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Vga640x480);
  fb.SetViewport(0, 0, 500, 479, 0);
  fb.SetWorldWindow(0, 0, 500, 479);
  fb.Circle(250, 240, 100, 15, 0.96f);
  // Every pixel of the outline has a drawn 8-neighbour on two sides (closed);
  // the centre and a ring well inside stay empty (thin).
  const Extent e = DrawnExtent(fb);
  for (int y = e.minY; y <= e.maxY; ++y)
    for (int x = e.minX; x <= e.maxX; ++x) {
      if (fb.PixelAt(x, y) == 0) continue;
      int neighbours = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if ((dx || dy) && fb.PixelAt(x + dx, y + dy)) ++neighbours;
      ASSERT_GE(neighbours, 2) << x << "," << y;
      const double u = (x - 250) / 100.0, v = (y - 239.0) / 96.0;
      ASSERT_GT(u * u + v * v, 0.9) << x << "," << y;
    }
}

// A circle covers the same pixels whatever was drawn before it: circles of
// one size, of another size or aspect, and the same size after the world
// window changed, each drawn alone, overlay to the screen drawn in turn.
TEST(Framebuffer, CircleDependsOnlyOnItsOwnSize) {
  struct Circle {
    double x, y, r;
    int colour;
    float aspect;
    float window;  // half the world window's size
  };
  const Circle circles[] = {
      {0, 0, 0.01, 1, 0.96f, 10},    {1, 1, 0.01, 2, 0.96f, 10}, {2, -1, 3, 3, 0.96f, 10},
      {-2, 1, 0.01, 4, 0.96f, 10},   {-3, -3, 3, 5, 0.5f, 10},   {4, 4, 3, 6, 0.96f, 10},
      {1, -4, 0.2, 7, 0.96f, 10},    {1, -4, 0.2, 8, 0.96f, 2},  {0.5, 0.5, 0.2, 9, 0.96f, 2},
      {-1, 0.2, 0.01, 10, 0.96f, 2}, {0, 0, 0, 11, 0.96f, 2},    {0.3, 0.3, 0.01, 12, 0.96f, 10},
  };
  const auto setUp = [](Framebuffer& fb, float window) {
    fb.SetMode(GraphicsMode::Vga640x480);
    fb.SetViewport(0, 0, 500, 479, 0);
    fb.SetWorldWindow(-window, -window, window, window);
  };
  Framebuffer together;
  std::vector<std::uint8_t> expected(640 * 480, 0);
  for (const Circle& c : circles) {
    setUp(together, c.window);
    together.Circle(c.x, c.y, c.r, c.colour, c.aspect);
    Framebuffer alone;
    setUp(alone, c.window);
    alone.Circle(c.x, c.y, c.r, c.colour, c.aspect);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (alone.PixelAt(x, y) == c.colour)
          expected[static_cast<std::size_t>(y) * 640 + x] = alone.PixelAt(x, y);
  }
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint8_t want = expected[static_cast<std::size_t>(y) * 640 + x];
      // The viewport's border is colour 0 here, as the screen around it.
      ASSERT_EQ(together.PixelAt(x, y), want) << x << "," << y;
    }
}

TEST(Framebuffer, WorldWindowYGrowsUpward) {
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    Framebuffer fb;
    fb.SetMode(m.mode);
    fb.SetViewport(0, 0, m.viewportRight, m.viewportBottom, 0);
    fb.SetWorldWindow(-10, -10, 10, 10);
    fb.Circle(0, 9, 0, 15, m.aspect);   // a dot near the top
    fb.Circle(-9, 0, 0, 14, m.aspect);  // a dot near the left edge
    const Extent top = DrawnExtent(fb, 0, 0, m.viewportRight, m.viewportBottom / 5);
    EXPECT_EQ(top.count, 1);
    EXPECT_NEAR(top.minY, m.viewportBottom / 20.0, 1.0);
    EXPECT_NEAR(top.minX, m.viewportRight / 2.0, 1.0);
    const Extent left = DrawnExtent(fb, 0, 0, m.viewportRight / 5, m.viewportBottom);
    EXPECT_EQ(left.count, 1);
    EXPECT_NEAR(left.minX, m.viewportRight / 20.0, 1.0);
  }
}

TEST(Framebuffer, WorldCornersMapOntoViewportCorners) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Vga640x480);
  fb.SetViewport(0, 0, 500, 479, 0);
  fb.SetWorldWindow(-2, -1, 2, 1);
  fb.Circle(-2, -1, 0, 15, 1);
  fb.Circle(2, 1, 0, 14, 1);
  EXPECT_EQ(fb.PixelAt(0, 479), 15);
  EXPECT_EQ(fb.PixelAt(500, 0), 14);
}

TEST(Framebuffer, LineDotPatternA0A0) {
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    Framebuffer fb;
    fb.SetMode(m.mode);
    fb.SetViewport(0, 0, m.viewportRight, m.viewportBottom, 0);
    fb.SetWorldWindow(0, 0, static_cast<float>(m.viewportRight),
                      static_cast<float>(m.viewportBottom));
    const int y = m.viewportBottom / 2;
    fb.Line(3, m.viewportBottom - y, m.viewportRight - 3, m.viewportBottom - y, 15,
            kDotPatternA0A0);
    const int lit = Shown(m.mode, 15);
    for (int x = 0; x <= m.viewportRight; ++x) {
      const int i = x - 3;  // step along the line
      const bool on = i >= 0 && x <= m.viewportRight - 3 && (i % 8 == 0 || i % 8 == 2);
      ASSERT_EQ(fb.PixelAt(x, y), on ? lit : 0) << "x " << x;
    }
    EXPECT_EQ(DrawnExtent(fb).minY, y);
    EXPECT_EQ(DrawnExtent(fb).maxY, y);
  }
}

TEST(Framebuffer, ClippedLineKeepsItsPatternPhase) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Vga640x480);
  fb.SetViewport(100, 0, 500, 479, 0);
  // Starts 37 pixels left of the viewport; pixel 100 is the line's step 37.
  fb.Line(-37, 10, 300, 10, 15, kDotPatternA0A0);
  for (int x = 100; x <= 400; ++x) {
    const int i = x - 100 + 37;
    ASSERT_EQ(fb.PixelAt(x, 10), (i % 8 == 0 || i % 8 == 2) ? 15 : 0) << x;
  }
}

TEST(Framebuffer, SteepAndDiagonalLinesAreConnected) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Vga640x480);
  fb.Line(10, 10, 40, 400, 15, kSolidLine);
  for (int y = 10; y <= 400; ++y) {
    int n = 0;
    for (int x = 0; x < 60; ++x) n += fb.PixelAt(x, y) != 0;
    ASSERT_EQ(n, 1) << "row " << y;
  }
  EXPECT_EQ(fb.PixelAt(10, 10), 15);
  EXPECT_EQ(fb.PixelAt(40, 400), 15);
}

TEST(Framebuffer, HugeCircleCostsOnlyItsVisiblePart) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Vga640x480);
  fb.SetViewport(0, 0, 500, 479, 1);
  // The viewer's world window for a tubesheet of .0001 in.: a tube circle of
  // .75 in. is then about 3.7 million pixels across.
  const float h = static_cast<float>(0.0001 * 1.005f / 2);
  fb.SetWorldWindow(-h, -h, h, h);
  const std::uint64_t before = fb.Work();
  fb.Circle(0, 0, 0.375, 5, 0.96f);  // around the whole viewport: invisible
  const std::uint64_t around = fb.Work() - before;
  EXPECT_LE(around, 480u * 2);
  EXPECT_EQ(DrawnExtent(fb, 0, 0, 500, 479).count, 0);
  // Its edge crossing the viewport: an almost straight arc.
  const std::uint64_t before2 = fb.Work();
  fb.Circle(0.375 - h / 2, 0, 0.375, 5, 0.96f);
  const std::uint64_t crossing = fb.Work() - before2;
  const long drawn = DrawnExtent(fb, 0, 0, 500, 479).count;
  EXPECT_GE(drawn, 480);
  EXPECT_LE(crossing, static_cast<std::uint64_t>(2 * drawn + 2 * 480));
}

TEST(Framebuffer, ValuesOutOfThePixelRangeDrawNothing) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    double x, y, r;
  };
  const Case circles[] = {
      {"infinite x", inf, 0, 1},       {"nan y", 0, nan, 1},
      {"infinite radius", 0, 0, inf},  {"nan radius", 0, 0, nan},
      {"x beyond range", 1e300, 0, 1}, {"radius beyond range", 0, 0, 1e300},
  };
  for (const Case& c : circles) {
    SCOPED_TRACE(c.name);
    Framebuffer fb;
    fb.SetMode(GraphicsMode::Vga640x480);
    fb.SetViewport(0, 0, 500, 479, 0);
    fb.SetWorldWindow(-10, -10, 10, 10);
    const std::uint64_t before = fb.Work();
    fb.Circle(c.x, c.y, c.r, 15, 0.96f);
    fb.Line(c.x, c.y, c.r, 0, 15, kSolidLine);
    EXPECT_EQ(fb.Work(), before);
    EXPECT_EQ(DrawnExtent(fb).count, 0);
  }
  Framebuffer flat;
  flat.SetMode(GraphicsMode::Vga640x480);
  flat.SetWorldWindow(0, 0, 0, 0);  // a world window of no size
  flat.Circle(0, 0, 1, 15, 0.96f);
  EXPECT_EQ(DrawnExtent(flat).count, 0);
}

TEST(Framebuffer, TextAtColumn65StartsAtPixel512) {
  for (const ModeCase& m : {kModes[1], kModes[2]}) {
    SCOPED_TRACE(m.name);
    Framebuffer fb;
    fb.SetMode(m.mode);
    fb.Text(1, 65, "Perfograph");
    const Extent e = DrawnExtent(fb);
    EXPECT_GE(e.minX, 512);
    EXPECT_LT(e.minX, 512 + 8);
    EXPECT_LT(e.maxX, 512 + 10 * 8);
    EXPECT_LT(e.maxY, fb.Info().cellHeight);
    // The first cell holds the font's P.
    const std::uint8_t* glyph = GlyphRows(U'P', fb.Info().cellHeight);
    for (int gy = 0; gy < fb.Info().cellHeight; ++gy)
      for (int gx = 0; gx < 8; ++gx)
        ASSERT_EQ(fb.PixelAt(512 + gx, gy) != 0, ((glyph[gy] >> (7 - gx)) & 1) != 0)
            << gx << "," << gy;
  }
}

TEST(Framebuffer, TextRowsFollowTheGrid) {
  for (const ModeCase& m : kModes) {
    SCOPED_TRACE(m.name);
    Framebuffer fb;
    fb.SetMode(m.mode);
    fb.Text(24, 1, "Press Any Key");
    const Extent e = DrawnExtent(fb);
    EXPECT_GE(e.minY, 23 * fb.Info().cellHeight);
    EXPECT_LT(e.maxY, 24 * fb.Info().cellHeight);
  }
}

TEST(Framebuffer, HalfWidthCellsMergeFontColumns) {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Cga320x200);
  fb.Text(2, 65, "Perfograph", kTextColour, CellWidth::Half);
  const Extent e = DrawnExtent(fb);
  EXPECT_GE(e.minX, 256);
  EXPECT_LT(e.maxX, 256 + 10 * 4);
  EXPECT_GE(e.minY, 8);
  const std::uint8_t* glyph = GlyphRows(U'P', 8);
  for (int gy = 0; gy < 8; ++gy)
    for (int gx = 0; gx < 4; ++gx) {
      const bool lit = ((glyph[gy] >> (6 - 2 * gx)) & 3) != 0;
      ASSERT_EQ(fb.PixelAt(256 + gx, 8 + gy) != 0, lit);
    }
}

TEST(Framebuffer, FourColourModeShowsBlackAndCgaPaletteOne) {
  // Tubesheet 8, bolt circle and tube holes 5, bolt holes and centre lines 10,
  // tie rods 12, border 1.
  EXPECT_EQ(Shown(GraphicsMode::Cga320x200, 8), 15);
  EXPECT_EQ(Shown(GraphicsMode::Cga320x200, 5), 13);
  EXPECT_EQ(Shown(GraphicsMode::Cga320x200, 10), 11);
  EXPECT_EQ(Shown(GraphicsMode::Cga320x200, 12), 13);
  EXPECT_EQ(Shown(GraphicsMode::Cga320x200, 1), 11);
  for (int c = 0; c < 32; ++c) {
    const int s = Shown(GraphicsMode::Cga320x200, c);
    EXPECT_TRUE(s == 0 || s == 11 || s == 13 || s == 15) << c;
    EXPECT_EQ(Shown(GraphicsMode::Vga640x480, c), c % 16);
  }
}

}  // namespace
}  // namespace perfo::gfx

namespace perfo::gfx {
namespace {

// A disc covers its circle's outline and every pixel inside it, and nothing
// beyond: each row of it runs without a gap between the outline's two ends.
TEST(Framebuffer, DiscFillsItsCircle) {
  for (const double radius : {0.0, 0.4, 3.0, 11.5, 40.0}) {
    SCOPED_TRACE(radius);
    Framebuffer ring, disc;
    for (Framebuffer* fb : {&ring, &disc}) {
      fb->SetMode(GraphicsMode::Vga640x480);
      fb->SetViewport(0, 0, 500, 479, 1);
    }
    ring.Circle(250, 240, radius, 5, 0.96f);
    disc.Disc(250, 240, radius, 7, 0.96f);
    EXPECT_EQ(disc.PixelAt(250, 240), 7);
    for (int y = 0; y < 480; ++y) {
      int first = -1, last = -1;
      for (int x = 0; x < 640; ++x) {
        if (ring.PixelAt(x, y) != 5) continue;
        if (first < 0) first = x;
        last = x;
      }
      for (int x = 0; x < 640; ++x) {
        const bool inside = first >= 0 && x >= first && x <= last;
        ASSERT_EQ(disc.PixelAt(x, y), inside ? 7 : ring.PixelAt(x, y)) << x << ", " << y;
      }
    }
  }
}

}  // namespace
}  // namespace perfo::gfx
