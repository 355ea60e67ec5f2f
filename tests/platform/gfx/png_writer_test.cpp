/*
 * Checks the PNG output by decoding it again and comparing it with the picture it was made from,
 * both through a file and in memory, and checks that failures are reported.
 */
#include "platform/gfx/png_writer.hpp"

#include <gtest/gtest.h>

#include "platform/gfx/framebuffer.hpp"
#include "platform/gfx/png_read.hpp"
#include "platform/sys/files.hpp"
#include "support/temp_dir.hpp"

namespace perfo::gfx {
namespace {

Framebuffer EveryColour() {
  Framebuffer fb;
  fb.SetMode(GraphicsMode::Vga640x480);
  fb.SetViewport(0, 0, 500, 479, 1);
  fb.SetWorldWindow(-8, -8, 8, 8);
  // The radii run from 0.3 to 7.8 in a window reaching 8, so the rings stay apart and inside the
  // viewport's width.
  for (int c = 0; c < 16; ++c) fb.Circle(0, 0, 0.5 * c + 0.3, c, 0.96f);
  fb.Line(-8, -8, 8, 8, 14, kDotPatternA0A0);
  fb.Text(1, 65, "Perfograph");
  return fb;
}

TEST(WritePng, FileReadsBackAsTheFramebuffer) {
  test::TempDir dir;
  const Framebuffer fb = EveryColour();
  ASSERT_TRUE(WritePng(fb.View(), dir / "view.png"));
  const test::DecodedPng png = test::DecodePng(test::ReadFile(dir / "view.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_TRUE(png.exact);
  ASSERT_EQ(png.image.width, 640);
  ASSERT_EQ(png.image.height, 480);
  ASSERT_TRUE(test::SamePixels(png.image, fb));
}

TEST(WritePng, OddWidthsPackTheLastPixel) {
  IndexedImage img;
  img.width = 3;
  img.height = 2;
  // With two pixels to a byte, three leave the last byte half used; the second row must still
  // begin with 7.
  img.pixels = {1, 2, 15, 7, 0, 9};
  const sys::Result<std::string> bytes = EncodePng(img.View());
  ASSERT_TRUE(bytes);
  const test::DecodedPng png = test::DecodePng(*bytes);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.image.pixels, img.pixels);
}

TEST(WritePng, FailuresAreReported) {
  test::TempDir dir;
  const Framebuffer fb = EveryColour();
  EXPECT_EQ(WritePng(fb.View(), dir / "missing/view.png").error(), sys::ErrorCode::PathNotFound);
  EXPECT_FALSE(EncodePng(ImageView{}));
  // A failed write must not create the missing directory either.
  EXPECT_FALSE(sys::NameExists(dir / "missing"));
}

}  // namespace
}  // namespace perfo::gfx
