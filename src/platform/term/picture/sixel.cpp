/*
 * Writes a size header and the palette, then walks the picture in bands six rows high. Each band
 * is first scanned for the colours it holds, and each of those is drawn in a pass of its own over
 * the same band, so the passes add up to the full picture. Repeated characters are shortened by
 * AppendRun on the way out.
 */
#include "platform/term/picture/sixel.hpp"

#include <array>

#include "platform/gfx/palette.hpp"

namespace perfo::term {

namespace {

void AppendNumber(std::string& out, long value) { out += std::to_string(value); }

// One run of the same sixel character.
void AppendRun(std::string& out, char sixel, long count) {
  if (count <= 0) return;
  // The repeat form takes at least three characters, so it saves nothing before a run of four:
  // "!4~" against "~~~~".
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

}  // namespace

std::string EncodeSixel(gfx::ImageView image) {
  std::string out = "\x1bP0;1;0q";  // square pixels; bits not set leave the screen alone
  out += "\"1;1;";
  AppendNumber(out, image.width);
  out += ';';
  AppendNumber(out, image.height);
  for (int c = 0; c < gfx::kColourCount; ++c) {
    // Adding 127 before the division by 255 rounds to the nearest percent: 170 gives 17127 / 255 =
    // 67.
    const gfx::Rgb& rgb = gfx::kVgaPalette[c];
    out += '#';
    AppendNumber(out, c);
    out += ";2;";
    // Registers take percentages.
    AppendNumber(out, (rgb.r * 100 + 127) / 255);
    out += ';';
    AppendNumber(out, (rgb.g * 100 + 127) / 255);
    out += ';';
    AppendNumber(out, (rgb.b * 100 + 127) / 255);
  }
  std::string band;
  for (int top = 0; top < image.height; top += 6) {
    const int rows = std::min(6, image.height - top);
    // Which colours the band holds.
    std::array<bool, gfx::kColourCount> used{};
    for (int y = top; y < top + rows; ++y)
      for (int x = 0; x < image.width; ++x) used[image.At(x, y) & 15] = true;
    bool firstColour = true;
    for (int c = 0; c < gfx::kColourCount; ++c) {
      if (!used[c]) continue;
      if (!firstColour) out += '$';  // back to the band's start for the next colour
      firstColour = false;
      out += '#';
      AppendNumber(out, c);
      // No run is open yet; its zero length makes the first AppendRun write nothing.
      char runChar = 0;
      long runLength = 0;
      long pendingBlank = 0;  // empty sixels are written only before a set one
      for (int x = 0; x < image.width; ++x) {
        int bits = 0;
        for (int k = 0; k < rows; ++k)
          if ((image.At(x, top + k) & 15) == c) bits |= 1 << k;
        // The top row is bit 0: pixels in rows 0 and 2 give 63 + 5 = 68, 'D'. Rows missing from a
        // short last band stay 0.
        const char sixel = static_cast<char>(63 + bits);
        if (sixel == runChar) {
          ++runLength;
          continue;
        }
        if (runChar == '?') {
          pendingBlank += runLength;
        } else {
          AppendRun(out, '?', pendingBlank);
          pendingBlank = 0;
          AppendRun(out, runChar, runLength);
        }
        runChar = sixel;
        runLength = 1;
      }
      // Blanks up to the right edge are dropped, as they would paint nothing.
      if (runChar != '?') {
        AppendRun(out, '?', pendingBlank);
        AppendRun(out, runChar, runLength);
      }
    }
    if (top + 6 < image.height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace perfo::term
