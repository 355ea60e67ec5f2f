#pragma once
// Test helper: decodes a PNG with libpng into palette colour numbers (each
// pixel's RGB matched to the nearest VGA colour; `exact` false when any pixel
// was not exactly a palette colour), and compares a decoded picture with the
// framebuffer it was made from.

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "platform/gfx/framebuffer.hpp"
#include "platform/gfx/image.hpp"
#include "platform/gfx/palette.hpp"

namespace perfo::test {

struct DecodedPng {
  bool ok = false;
  bool exact = true;
  gfx::IndexedImage image;
};

inline DecodedPng DecodePng(const std::string& bytes) {
  DecodedPng out;
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&img, bytes.data(), bytes.size())) return out;
  img.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&img);
    return out;
  }
  out.image.width = static_cast<int>(img.width);
  out.image.height = static_cast<int>(img.height);
  out.image.pixels.resize(static_cast<std::size_t>(img.width) * img.height);
  for (std::size_t i = 0; i < out.image.pixels.size(); ++i) {
    const gfx::Rgb c{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]};
    const int n = gfx::NearestColour(c);
    if (!(gfx::kVgaPalette[n] == c)) out.exact = false;
    out.image.pixels[i] = static_cast<std::uint8_t>(n);
  }
  out.ok = true;
  return out;
}

// Success when `image` has the framebuffer's size and colour number at every
// pixel; else names the first pixel (x,y) that differs.
inline ::testing::AssertionResult SamePixels(const gfx::IndexedImage& image,
                                             const gfx::Framebuffer& fb) {
  if (image.width != fb.Width() || image.height != fb.Height()) {
    return ::testing::AssertionFailure() << "size " << image.width << " x " << image.height
                                         << ", framebuffer " << fb.Width() << " x "
                                         << fb.Height();
  }
  for (int y = 0; y < fb.Height(); ++y) {
    for (int x = 0; x < fb.Width(); ++x) {
      const int got = image.View().At(x, y);
      const int want = fb.PixelAt(x, y);
      if (got != want) {
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << " is " << got << ", framebuffer " << want;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace perfo::test
