/*
 * Tests EncodeSixel from two sides. One test has ImageMagick turn the stream back into pixels and
 * compares them with the framebuffer; it is skipped when convert is not installed. The other reads
 * the stream's own text for its header, terminator, colour definitions and run lengths, and needs
 * no outside program.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/gfx/png_read.hpp"
#include "platform/term/picture/sixel.hpp"
#include "platform/term/picture_test_support.hpp"
#include "support/temp_dir.hpp"

namespace perfo::term {
namespace {

// Decodes a sixel stream with ImageMagick.
perfo::test::DecodedPng DecodeWithImageMagick(const std::string& sixel) {
  // The names are fixed and relative, so each call overwrites the last one's files. convert's
  // messages stay in convert.err, which the caller prints when decoding failed.
  perfo::test::WriteFile("picture.six", sixel);
  if (std::system("convert sixel:picture.six png:decoded.png 2>convert.err") != 0) return {};
  return perfo::test::DecodePng(perfo::test::ReadFile("decoded.png"));
}

bool HaveImageMagick() { return std::system("convert -version >/dev/null 2>&1") == 0; }

TEST(EncodeSixel, ImageMagickDecodesTheFramebuffer) {
  if (!HaveImageMagick())
    GTEST_SKIP() << "ImageMagick's convert is not installed (Debian imagemagick)";
  for (gfx::GraphicsMode mode : {gfx::GraphicsMode::Vga640x480, gfx::GraphicsMode::Ega640x200,
                                 gfx::GraphicsMode::Cga320x200}) {
    SCOPED_TRACE(static_cast<int>(mode));
    perfo::test::TempDir dir;
    const gfx::Framebuffer fb = test::TestScreen(mode);
    const std::string sixel = EncodeSixel(fb.View());
    const perfo::test::DecodedPng png = DecodeWithImageMagick(sixel);
    ASSERT_TRUE(png.ok) << perfo::test::ReadFile("convert.err");
    ASSERT_EQ(png.image.width, fb.Width());
    ASSERT_EQ(png.image.height, fb.Height());
    ASSERT_TRUE(perfo::test::SamePixels(png.image, fb));
  }
}

TEST(EncodeSixel, SixteenRegistersAndRunLengths) {
  const gfx::Framebuffer fb = test::TestScreen(gfx::GraphicsMode::Vga640x480);
  const std::string sixel = EncodeSixel(fb.View());
  // rfind at position 0 can match only at the very start, so this is a prefix test. The last two
  // numbers are the picture's width and height.
  EXPECT_EQ(sixel.rfind("\x1bP0;1;0q\"1;1;640;480", 0), 0u);
  EXPECT_EQ(sixel.substr(sixel.size() - 2), "\x1b\\");
  // Registers 0 to 15 and no others; each register's colour is the palette's
  // to within the rounding of a percentage.
  for (int c = 0; c < 16; ++c) {
    std::string def = "#";  // built in steps: g++ 12 warns wrongly about "#" + text
    def += std::to_string(c);
    def += ";2;";
    // The ";2;" ends the register number, so the search for register 1 cannot stop at "#10".
    const std::size_t at = sixel.find(def);
    ASSERT_NE(at, std::string::npos) << c;
    int r, g, b;
    ASSERT_EQ(std::sscanf(sixel.c_str() + at + def.size(), "%d;%d;%d", &r, &g, &b), 3);
    // Rounding to a whole percent shifts a component by at most 0.5 * 2.55 = 1.275. For example,
    // 170 becomes 67 percent and comes back as 170.85.
    EXPECT_NEAR(r * 255 / 100.0, gfx::kVgaPalette[c].r, 1.3);
    EXPECT_NEAR(g * 255 / 100.0, gfx::kVgaPalette[c].g, 1.3);
    EXPECT_NEAR(b * 255 / 100.0, gfx::kVgaPalette[c].b, 1.3);
  }
  // This also rules out three-digit registers that begin with 16.
  EXPECT_EQ(sixel.find("#16"), std::string::npos);
  // A line drawing stays small with run-length coding.
  EXPECT_LT(sixel.size(), 40000u);
  EXPECT_NE(sixel.find('!'), std::string::npos);
}

}  // namespace
}  // namespace perfo::term
