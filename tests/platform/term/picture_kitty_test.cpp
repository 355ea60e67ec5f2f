/*
 * Checks the kitty form of a picture by undoing it: the escape sequences are taken apart, their
 * Base64 payloads joined and decoded, and the resulting PNG compared with the framebuffer pixel by
 * pixel. The Base64 encoder is also tested alone, against fixed texts.
 */
#include <gtest/gtest.h>

#include "platform/gfx/png_read.hpp"
#include "platform/term/picture/kitty.hpp"
#include "platform/term/picture_test_support.hpp"

namespace perfo::term {
namespace {

std::string DecodeBase64(std::string_view text) {
  std::string out;
  unsigned value = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+')
      v = 62;
    else if (c == '/')
      v = 63;
    else
      continue;  // padding
    // Six bits come in per character and a byte goes out once eight are there. "Zg==" gives 25 and
    // 32, twelve bits whose upper eight are 0x66, an f; the four left over are dropped. Older bits
    // run out at the top of the unsigned value harmlessly.
    value = (value << 6) | static_cast<unsigned>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((value >> bits) & 0xFF);
    }
  }
  return out;
}

TEST(Base64, KnownTexts) {
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("fo"), "Zm8=");
  EXPECT_EQ(Base64("foo"), "Zm9v");
  EXPECT_EQ(Base64("foob"), "Zm9vYg==");
  EXPECT_EQ(Base64(std::string("\xff\x00\xfe", 3)), "/wD+");
}

TEST(EncodeKitty, ChunksCarryAPngOfTheFramebuffer) {
  const gfx::Framebuffer fb = test::TestScreen(gfx::GraphicsMode::Vga640x480);
  const sys::Result<std::string> text = EncodeKitty(fb.View());
  ASSERT_TRUE(text);
  std::string data;
  std::size_t at = 0;
  int chunks = 0;
  bool last = false;
  while (at < text->size()) {
    ASSERT_FALSE(last) << "bytes after the final chunk";
    ASSERT_EQ(text->compare(at, 3, "\x1b_G"), 0);
    const std::size_t semi = text->find(';', at);
    const std::size_t end = text->find("\x1b\\", at);
    ASSERT_NE(semi, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string control = text->substr(at + 3, semi - at - 3);
    const std::string payload = text->substr(semi + 1, end - semi - 1);
    if (chunks == 0) {
      EXPECT_EQ(control.rfind("a=T,f=100,", 0), 0u) << control;
    }
    last = control.find("m=0") != std::string::npos;
    EXPECT_TRUE(last || control.find("m=1") != std::string::npos) << control;
    EXPECT_LE(payload.size(), 4096u);
    if (!last) {
      // 4096 is a multiple of four, so full chunks end on whole Base64 groups and the payloads can
      // simply be joined.
      EXPECT_EQ(payload.size(), 4096u);
    }
    data += payload;
    ++chunks;
    at = end + 2;
  }
  EXPECT_TRUE(last);
  const perfo::test::DecodedPng png = perfo::test::DecodePng(DecodeBase64(data));
  ASSERT_TRUE(png.ok);
  EXPECT_TRUE(png.exact);
  ASSERT_EQ(png.image.width, 640);
  ASSERT_EQ(png.image.height, 480);
  ASSERT_TRUE(perfo::test::SamePixels(png.image, fb));
}

}  // namespace
}  // namespace perfo::term
