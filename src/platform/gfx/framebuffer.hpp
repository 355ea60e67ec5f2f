#pragma once
// The graphics screen of the pattern viewer, as a plain value: an indexed
// pixel framebuffer (palette colour numbers, origin top left) with the
// operations the viewer draws with. It knows no terminal; the presenters show
// it, and the PNG writer saves it.
//
// Modes: 320 x 200 with four colours (text grid 40 x 25), 640 x 200 and
// 640 x 480 with sixteen colours (80 x 25 and 80 x 30). Drawing is clipped to
// the viewport, and its work is bounded by the viewport: a circle a million
// pixels across costs what its visible part costs. A coordinate or radius
// that is not finite, or beyond a billion pixels, draws nothing.
//
// Colour numbers are taken modulo 16. In the four-colour mode the screen
// holds black and the three colours of the CGA palette 1 in its bright form
// (light cyan, light magenta, white), and every colour number is shown as the
// one of those four nearest in hue: blues, greens and cyans as light cyan;
// reds, magentas and brown as light magenta; greys, yellow and white as
// white. So the tubesheet (dark grey) shows white, the bolt circle and tube
// holes (magenta) light magenta, bolt holes and centre lines (light green)
// light cyan. The framebuffer stores the VGA colour number of the shown
// colour (0, 11, 13, 15), so every picture form keeps one palette.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/image.hpp"

namespace perfo::gfx {

enum class GraphicsMode : std::uint8_t { Text, Cga320x200, Ega640x200, Vga640x480 };

struct ModeInfo {
  int width = 0;  // pixels
  int height = 0;
  int columns = 0;  // text grid
  int rows = 0;
  int cellWidth = 8;  // pixels of one text cell
  int cellHeight = 0;
  int colours = 0;
  // Height over width of one pixel on the 4:3 display the mode was made for.
  double pixelAspect = 1;
};

// The sizes of a mode (Text: no pixels, an 80 x 25 grid).
ModeInfo InfoOf(GraphicsMode mode);

// The 16-bit dot pattern of the centre lines: lit, dark, lit, five dark,
// repeating; the most significant bit is the line's first pixel.
inline constexpr std::uint16_t kDotPatternA0A0 = 0xA0A0;
inline constexpr std::uint16_t kSolidLine = 0xFFFF;
// The colour of text, the screen's default foreground.
inline constexpr int kTextColour = 15;

// How wide the cells of a text are.
enum class CellWidth : std::uint8_t {
  Full,  // the mode's cells
  Half,  // half as wide (4 pixels), two font columns merged into one
};

// A text at a character cell, 1-based, as the panel beside the drawing is
// made of.
struct TextLine {
  int row = 1;
  int column = 1;
  std::string text;
  friend bool operator==(const TextLine&, const TextLine&) = default;
};

class Framebuffer {
 public:
  // Starts in text mode: no pixels.
  Framebuffer() = default;

  // Sets a graphics mode (or Text): a cleared screen, the viewport the whole
  // screen, no world window. Setting the mode already set does nothing.
  void SetMode(GraphicsMode mode);
  GraphicsMode Mode() const { return mode_; }
  const ModeInfo& Info() const { return info_; }
  int Width() const { return info_.width; }
  int Height() const { return info_.height; }
  // The colour number at a pixel; 0 outside the screen.
  std::uint8_t PixelAt(int x, int y) const;
  ImageView View() const { return {info_.width, info_.height, pixels_.data()}; }

  // Clears the whole screen to colour 0.
  void Clear();

  // Sets the viewport to the pixel rectangle (x1, y1) to (x2, y2), corners
  // inclusive, clipped to the screen; nothing is filled. Its border, a
  // rectangle one pixel outside it, is drawn in `borderColour` where it is on
  // the screen. Drawing is then clipped to the viewport.
  void SetViewport(int x1, int y1, int x2, int y2, int borderColour);
  // Maps the world rectangle (x1, y1) to (x2, y2) onto the viewport, x1 at
  // the left edge and y1 at the bottom edge (y grows upward). Without a world
  // window, coordinates are pixels from the viewport's top left corner.
  void SetWorldWindow(float x1, float y1, float x2, float y2);

  // A circle (an ellipse) by centre and radius in world units; the radius is
  // along the horizontal axis, converted with the horizontal scale, and the
  // vertical radius in pixels is `aspect` times the horizontal one.
  void Circle(double x, double y, double radius, int colour, float aspect);
  // The same circle filled: every pixel inside its outline too.
  void Disc(double x, double y, double radius, int colour, float aspect);
  // A line between two world points with a 16-bit dot pattern.
  void Line(double x1, double y1, double x2, double y2, int colour, std::uint16_t pattern);
  // Writes a text at a character cell (1-based) of the mode's text grid, or
  // of a grid of half-width cells, each cell in colour 0 behind the glyph in
  // `colour`. Each byte is one character, a code point up to U+00FF (the
  // panel's texts are ASCII). Texts are clipped to the screen, not to the
  // viewport.
  void Text(int row, int column, std::string_view text, int colour = kTextColour,
            CellWidth width = CellWidth::Full);

  // Pixels visited by drawing so far (inside or tested against the clip);
  // the measure of drawing work.
  std::uint64_t Work() const { return work_; }

 private:
  bool ToPixel(double x, double y, double& px, double& py) const;
  double XScale() const { return xScale_; }
  // The pixels a world unit takes along each axis, for the viewport and
  // world window set.
  void UpdateScales();
  // Takes the pixel radii of a circle of this size.
  void SetCircleSize(double radius, float aspect);
  // Circle and Disc.
  void Round(double x, double y, double radius, int colour, float aspect, bool filled);
  // The circle of the current size at pixel (cx, cy), other than a dot.
  void Ellipse(long long cx, long long cy, int colour, bool filled);
  std::uint8_t ShownColour(int colour) const;
  void Fill(long long y, long long x1, long long x2, std::uint8_t colour);

  GraphicsMode mode_ = GraphicsMode::Text;
  ModeInfo info_ = InfoOf(GraphicsMode::Text);
  std::vector<std::uint8_t> pixels_;
  int vx1_ = 0, vy1_ = 0, vx2_ = -1, vy2_ = -1;  // viewport, inclusive
  // The border last drawn, while nothing but clipped drawing has happened
  // since (so setting the same viewport again need not redraw it).
  int borderColour_ = -1;
  bool world_ = false;
  double wx1_ = 0, wy1_ = 0, wx2_ = 0, wy2_ = 0;
  double xScale_ = 1, yScale_ = 1;
  // The pixel radii of the last circle's size: a layout draws its many
  // tube holes at one size.
  struct CircleSize {
    double radius = 0;
    float aspect = 0;
    double xScale = 0;
    bool known = false;
    bool inRange = false;  // both radii within the pixel range
    double rx = 0, ry = 0;
    long long rows = 0;   // the vertical radius, rounded
    long long width = 0;  // the horizontal radius, rounded
  };
  CircleSize circle_;
  std::uint64_t work_ = 0;
};

}  // namespace perfo::gfx
