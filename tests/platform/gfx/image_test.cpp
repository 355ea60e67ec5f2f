#include "platform/gfx/image.hpp"

#include <gtest/gtest.h>

namespace perfo::gfx {
namespace {

IndexedImage Blank(int w, int h) {
  IndexedImage img;
  img.width = w;
  img.height = h;
  img.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  return img;
}

void Set(IndexedImage& img, int x, int y, std::uint8_t c) {
  img.pixels[static_cast<std::size_t>(y) * img.width + x] = c;
}

TEST(ScaleImage, OnePixelLinesSurviveAReduction) {
  IndexedImage img = Blank(640, 480);
  for (int x = 0; x < 640; ++x) Set(img, x, 333, 10);  // a horizontal line
  for (int y = 0; y < 480; ++y) Set(img, 77, y, 12);   // a vertical one
  // A target pixel covers about 6 source columns and 4.8 rows, so picking one source pixel for
  // each would mostly miss a line one pixel wide.
  const IndexedImage small = ScaleImage(img.View(), {0, 0, 640, 480}, 107, 100);
  ASSERT_EQ(small.width, 107);
  ASSERT_EQ(small.height, 100);
  // Each line keeps one whole row or column of the small picture.
  int fullRows = 0, fullColumns = 0;
  for (int y = 0; y < 100; ++y) {
    int n = 0;
    for (int x = 0; x < 107; ++x) n += small.View().At(x, y) != 0;
    fullRows += n == 107;
    EXPECT_GE(n, 1) << "row " << y;
  }
  for (int x = 0; x < 107; ++x) {
    int n = 0;
    for (int y = 0; y < 100; ++y) n += small.View().At(x, y) != 0;
    fullColumns += n == 100;
  }
  EXPECT_EQ(fullRows, 1);
  EXPECT_EQ(fullColumns, 1);
  int drawn = 0;
  for (std::uint8_t p : small.pixels) drawn += p != 0;
  // The two lines share the pixel where they cross, hence one less than the sum.
  EXPECT_EQ(drawn, 107 + 100 - 1);
}

// A cell of the coloured-block picture shows a line crossing it before the
// circles' pixels around it, however many more those are.
TEST(ScaleImage, LinesFirstKeepsALineThroughADenseField) {
  IndexedImage img = Blank(640, 480);
  for (int y = 0; y < 480; ++y)
    for (int x = (y & 1); x < 640; x += 2) Set(img, x, y, 5);  // half the pixels: tube holes
  for (int x = 0; x < 640; ++x) Set(img, x, 333, 14);          // a pass lane
  for (int y = 0; y < 480; ++y) Set(img, 77, y, 10);           // a centre line
  struct Case {
    const char* name;
    ReducedColour pick;
    bool laneShown;
  };
  for (const Case& c : {Case{"lines first", ReducedColour::LinesFirst, true},
                        Case{"most frequent", ReducedColour::MostFrequent, false}}) {
    SCOPED_TRACE(c.name);
    const IndexedImage cells = ScaleImage(img.View(), {0, 0, 640, 480}, 64, 24, c.pick);
    const int laneRow = 333 * 24 / 480, lineColumn = 77 * 64 / 640;
    int lane = 0, line = 0;
    for (int x = 0; x < 64; ++x) lane += cells.View().At(x, laneRow) == 14;
    for (int y = 0; y < 24; ++y) line += cells.View().At(lineColumn, y) == 10;
    EXPECT_EQ(lane >= 63, c.laneShown) << lane;
    EXPECT_EQ(line >= 23, c.laneShown) << line;
    // Elsewhere the field's colour.
    EXPECT_EQ(cells.View().At(30, 3), 5);
  }
}

TEST(ScaleImage, TakesTheMostFrequentDrawnColour) {
  IndexedImage img = Blank(4, 4);
  Set(img, 0, 0, 5);
  Set(img, 1, 0, 9);
  Set(img, 2, 0, 9);
  // Thirteen of the sixteen pixels are 0, yet 9 wins with two against one 5: the background has no
  // vote.
  const IndexedImage one = ScaleImage(img.View(), {0, 0, 4, 4}, 1, 1);
  EXPECT_EQ(one.pixels, std::vector<std::uint8_t>{9});
}

TEST(ScaleImage, IdentityAndEnlargementRepeatPixels) {
  IndexedImage img = Blank(3, 2);
  img.pixels = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(ScaleImage(img.View(), {0, 0, 3, 2}, 3, 2).pixels, img.pixels);
  const IndexedImage big = ScaleImage(img.View(), {0, 0, 3, 2}, 3, 4);
  EXPECT_EQ(big.pixels, (std::vector<std::uint8_t>{1, 2, 3, 1, 2, 3, 4, 5, 6, 4, 5, 6}));
  // A part of the image.
  EXPECT_EQ(ScaleImage(img.View(), {1, 1, 2, 1}, 2, 1).pixels, (std::vector<std::uint8_t>{5, 6}));
  // A target without width gives an empty picture.
  EXPECT_EQ(ScaleImage(img.View(), {0, 0, 3, 2}, 0, 5).width, 0);
}

}  // namespace
}  // namespace perfo::gfx
