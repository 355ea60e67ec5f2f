#include "platform/gfx/framebuffer.hpp"

#include <algorithm>
#include <cmath>

#include "platform/gfx/font.hpp"

namespace perfo::gfx {

namespace {

// Beyond this many pixels a coordinate or radius is out of the pixel range
// and the figure is not drawn.
constexpr double kPixelLimit = 1e9;

bool InRange(double v) { return std::isfinite(v) && std::abs(v) <= kPixelLimit; }

// std::llround (halves away from zero) for a finite value within the pixel
// limit, without the library call: the conversion truncates, and v minus
// the truncated value is exact.
long long RoundToPixel(double v) {
  auto n = static_cast<long long>(v);
  const double rest = v - static_cast<double>(n);
  if (rest >= 0.5) ++n;
  if (rest <= -0.5) --n;
  return n;
}

// The four-colour mode's colour for each colour number (see the header).
constexpr std::uint8_t kFourColour[16] = {0,  11, 11, 11, 13, 13, 13, 15,
                                          15, 11, 11, 11, 13, 13, 15, 15};

}  // namespace

ModeInfo InfoOf(GraphicsMode mode) {
  switch (mode) {
    case GraphicsMode::Text:
      return {0, 0, 80, 25, 8, 16, 16, 1.0};
    case GraphicsMode::Cga320x200:
      return {320, 200, 40, 25, 8, 8, 4, 1.2};
    case GraphicsMode::Ega640x200:
      return {640, 200, 80, 25, 8, 8, 16, 2.4};
    case GraphicsMode::Vga640x480:
      return {640, 480, 80, 30, 8, 16, 16, 1.0};
  }
  return {};
}

void Framebuffer::SetMode(GraphicsMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  info_ = InfoOf(mode);
  pixels_.assign(static_cast<std::size_t>(info_.width) * info_.height, 0);
  vx1_ = 0;
  vy1_ = 0;
  vx2_ = info_.width - 1;
  vy2_ = info_.height - 1;
  world_ = false;
  borderColour_ = -1;
  UpdateScales();
}

std::uint8_t Framebuffer::PixelAt(int x, int y) const {
  if (x < 0 || y < 0 || x >= info_.width || y >= info_.height) return 0;
  return pixels_[static_cast<std::size_t>(y) * info_.width + x];
}

void Framebuffer::Clear() {
  std::fill(pixels_.begin(), pixels_.end(), 0);
  borderColour_ = -1;
}

std::uint8_t Framebuffer::ShownColour(int colour) const {
  const int c = colour & 15;
  return info_.colours == 4 ? kFourColour[c] : static_cast<std::uint8_t>(c);
}

void Framebuffer::SetViewport(int x1, int y1, int x2, int y2, int borderColour) {
  if (pixels_.empty()) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = info_.width;
  const int h = info_.height;
  x1 = std::clamp(x1, 0, w - 1);
  x2 = std::clamp(x2, 0, w - 1);
  y1 = std::clamp(y1, 0, h - 1);
  y2 = std::clamp(y2, 0, h - 1);
  const std::uint8_t c = ShownColour(borderColour);
  // The viewer sets the same viewport before every circle: the border
  // already there is not drawn again.
  if (borderColour_ == c && x1 == vx1_ && x2 == vx2_ && y1 == vy1_ && y2 == vy2_) return;
  vx1_ = x1;
  vx2_ = x2;
  vy1_ = y1;
  vy2_ = y2;
  UpdateScales();
  borderColour_ = c;
  const int bx1 = vx1_ - 1, bx2 = vx2_ + 1, by1 = vy1_ - 1, by2 = vy2_ + 1;
  const auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < w && y < h) pixels_[static_cast<std::size_t>(y) * w + x] = c;
  };
  for (int x = bx1; x <= bx2; ++x) {
    put(x, by1);
    put(x, by2);
  }
  for (int y = by1; y <= by2; ++y) {
    put(bx1, y);
    put(bx2, y);
  }
}

void Framebuffer::SetWorldWindow(float x1, float y1, float x2, float y2) {
  world_ = true;
  wx1_ = std::min(x1, x2);
  wx2_ = std::max(x1, x2);
  wy1_ = std::min(y1, y2);
  wy2_ = std::max(y1, y2);
  UpdateScales();
}

void Framebuffer::UpdateScales() {
  xScale_ = world_ ? (vx2_ - vx1_) / (wx2_ - wx1_) : 1.0;
  yScale_ = world_ ? (vy2_ - vy1_) / (wy2_ - wy1_) : 1.0;
}

bool Framebuffer::ToPixel(double x, double y, double& px, double& py) const {
  if (world_) {
    px = vx1_ + (x - wx1_) * xScale_;
    py = vy2_ - (y - wy1_) * yScale_;
  } else {
    px = vx1_ + x;
    py = vy1_ + y;
  }
  return InRange(px) && InRange(py);
}

void Framebuffer::Fill(long long y, long long x1, long long x2, std::uint8_t colour) {
  x1 = std::max<long long>(x1, vx1_);
  x2 = std::min<long long>(x2, vx2_);
  if (y < vy1_ || y > vy2_ || x1 > x2) return;
  work_ += static_cast<std::uint64_t>(x2 - x1 + 1);
  std::uint8_t* row = pixels_.data() + static_cast<std::size_t>(y) * info_.width;
  std::fill(row + x1, row + x2 + 1, colour);
}

void Framebuffer::Circle(double x, double y, double radius, int colour, float aspect) {
  Round(x, y, radius, colour, aspect, false);
}

void Framebuffer::Disc(double x, double y, double radius, int colour, float aspect) {
  Round(x, y, radius, colour, aspect, true);
}

void Framebuffer::Round(double x, double y, double radius, int colour, float aspect, bool filled) {
  if (pixels_.empty()) return;
  double pcx, pcy;
  if (!ToPixel(x, y, pcx, pcy)) return;
  const CircleSize& size = circle_;
  if (!size.known || size.radius != radius || size.aspect != aspect || size.xScale != xScale_)
    SetCircleSize(radius, aspect);
  if (!size.inRange) return;
  const long long cx = RoundToPixel(pcx);
  const long long cy = RoundToPixel(pcy);
  if (size.rows == 0 && size.width == 0) {
    // One pixel (a tube hole at a small scale), counted as the row and the
    // two runs that meet on it.
    if (cy < vy1_ || cy > vy2_) return;
    ++work_;
    if (cx < vx1_ || cx > vx2_) return;
    work_ += 2;
    pixels_[static_cast<std::size_t>(cy) * static_cast<std::size_t>(info_.width) +
            static_cast<std::size_t>(cx)] = ShownColour(colour);
    return;
  }
  Ellipse(cx, cy, colour, filled);
}

void Framebuffer::SetCircleSize(double radius, float aspect) {
  CircleSize& size = circle_;
  size.known = true;
  size.radius = radius;
  size.aspect = aspect;
  size.xScale = xScale_;
  size.rx = std::abs(radius * xScale_);
  size.ry = std::abs(size.rx * static_cast<double>(aspect));
  size.inRange = InRange(size.rx) && InRange(size.ry);
  if (size.inRange) {
    size.rows = RoundToPixel(size.ry);
    size.width = RoundToPixel(size.rx);
  }
}

void Framebuffer::Ellipse(long long cx, long long cy, int colour, bool filled) {
  const double rx = circle_.rx;
  const double ry = circle_.ry;
  const long long rows = circle_.rows;
  // Half the width of the ellipse's pixel row dy from the centre; -1 where
  // the row misses it.
  const auto halfWidth = [&](long long dy) -> long long {
    if (dy < -rows || dy > rows) return -1;
    if (ry == 0) return dy == 0 ? RoundToPixel(rx) : -1;
    const double t = static_cast<double>(dy) / ry;
    return RoundToPixel(rx * std::sqrt(std::max(0.0, 1 - t * t)));
  };
  const std::uint8_t c = ShownColour(colour);
  if (rows == 0) {
    // A circle of one pixel row: the row has no neighbours, so its whole
    // width is outline.
    if (cy < vy1_ || cy > vy2_) return;
    ++work_;
    const long long w = circle_.width;
    Fill(cy, cx, cx + w, c);
    Fill(cy, cx - w, cx, c);
    return;
  }
  // Only the rows inside the viewport are visited, and each row's two runs
  // of outline (the pixels not covered by both neighbouring rows) are
  // clipped before they are filled.
  // The half widths of the row above, this row and the row below roll
  // along, so that each row's width is worked out once.
  const long long first = std::max<long long>(cy - rows, vy1_);
  const long long last = std::min<long long>(cy + rows, vy2_);
  if (first > last) return;
  long long above = halfWidth(first - cy - 1);
  long long w = halfWidth(first - cy);
  for (long long py = first; py <= last; ++py) {
    ++work_;
    const long long dy = py - cy;
    const long long below = halfWidth(dy + 1);
    if (w >= 0) {
      const long long inner = std::min(above, below);
      const long long lo = filled ? 0 : std::clamp(inner + 1, 0LL, w);
      Fill(py, cx + lo, cx + w, c);
      Fill(py, cx - w, cx - lo, c);
    }
    above = w;
    w = below;
  }
}

void Framebuffer::Line(double x1, double y1, double x2, double y2, int colour,
                       std::uint16_t pattern) {
  if (pixels_.empty()) return;
  double px1, py1, px2, py2;
  if (!ToPixel(x1, y1, px1, py1) || !ToPixel(x2, y2, px2, py2)) return;
  const long long ax = std::llround(px1), ay = std::llround(py1);
  const long long bx = std::llround(px2), by = std::llround(py2);
  const long long dx = bx - ax, dy = by - ay;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const long long steps = std::max(std::llabs(dx), std::llabs(dy));
  // Pixel i of the line lies at major coordinate m0 + i * sign; only the
  // steps whose major coordinate is inside the viewport are visited.
  const long long m0 = xMajor ? ax : ay;
  const long long dm = xMajor ? dx : dy;
  const long long n0 = xMajor ? ay : ax;
  const long long dn = xMajor ? dy : dx;
  const long long clipLo = xMajor ? vx1_ : vy1_;
  const long long clipHi = xMajor ? vx2_ : vy2_;
  long long iLo = 0, iHi = steps;
  if (dm >= 0) {
    iLo = std::max(iLo, clipLo - m0);
    iHi = std::min(iHi, clipHi - m0);
  } else {
    iLo = std::max(iLo, m0 - clipHi);
    iHi = std::min(iHi, m0 - clipLo);
  }
  const std::uint8_t c = ShownColour(colour);
  const int sign = dm >= 0 ? 1 : -1;
  for (long long i = iLo; i <= iHi; ++i) {
    ++work_;
    if (((pattern >> (15 - (i & 15))) & 1) == 0) continue;
    const long long m = m0 + sign * i;
    const long long n = steps == 0
                            ? n0
                            : n0 + std::llround(static_cast<double>(i) * static_cast<double>(dn) /
                                                static_cast<double>(steps));
    const long long px = xMajor ? m : n;
    const long long py = xMajor ? n : m;
    if (px < vx1_ || px > vx2_ || py < vy1_ || py > vy2_) continue;
    pixels_[static_cast<std::size_t>(py) * info_.width + static_cast<std::size_t>(px)] = c;
  }
}

void Framebuffer::Text(int row, int column, std::string_view text, int colour, CellWidth width) {
  if (pixels_.empty()) return;
  borderColour_ = -1;  // a text may cover the border
  const int cellW = width == CellWidth::Half ? info_.cellWidth / 2 : info_.cellWidth;
  const int cellH = info_.cellHeight;
  const std::uint8_t c = ShownColour(colour);
  const int top = (row - 1) * cellH;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const int left = (column - 1 + static_cast<int>(k)) * cellW;
    if (left >= info_.width) break;
    const std::uint8_t* glyph = GlyphRows(static_cast<unsigned char>(text[k]), cellH);
    for (int gy = 0; gy < cellH; ++gy) {
      const int py = top + gy;
      if (py < 0 || py >= info_.height) continue;
      for (int gx = 0; gx < cellW; ++gx) {
        const int px = left + gx;
        if (px < 0 || px >= info_.width) continue;
        bool lit;
        if (width == CellWidth::Half)
          lit = ((glyph[gy] >> (7 - 2 * gx)) & 1) || ((glyph[gy] >> (6 - 2 * gx)) & 1);
        else
          lit = (glyph[gy] >> (7 - gx)) & 1;
        pixels_[static_cast<std::size_t>(py) * info_.width + px] = lit ? c : 0;
      }
    }
  }
}

}  // namespace perfo::gfx
