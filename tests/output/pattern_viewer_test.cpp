/*
 * Builds small tubesheet layouts as scratch text in memory, has them drawn into a framebuffer and
 * reads pixels back; the text panel beside the drawing is also checked without any drawing.
 * Records go through Scratch to text and through Draw to DrawPatternView, so the viewer parses
 * what the record writer produces. PixelOf repeats the mapping from inches to pixels, which lets
 * the same world points be checked in different graphics modes. The design data feed the panel,
 * while the scale of the drawing comes from the tubesheet record. Later tests cover unknown
 * keywords, broken input, a missing file and extreme sizes.
 */
#include "output/pattern_viewer.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "layout/geometry_record.hpp"
#include "support/temp_dir.hpp"

namespace perfo::output {
namespace {

using gfx::Framebuffer;
using gfx::GraphicsMode;
using layout::GeometryRecord;

std::string Scratch(const std::vector<GeometryRecord>& records) {
  sys::StringOutput out;
  for (const GeometryRecord& r : records) layout::WriteRecord(out, r);
  return out.Text();
}

// A 10 in. tubesheet with a bolt circle, a bolt hole, the centre lines, one
// tube hole and a tie rod.
std::string SmallLayout() {
  return Scratch({layout::TubesheetRecord(10), layout::BoltCircleRecord(9),
                  layout::BoltHoleRecord(0, 4.5, 0.5f), layout::CenterLineRecord(-5, 0, 5, 0),
                  layout::CenterLineRecord(0, -5, 0, 5), layout::TubeHoleRecord(2, 2, 0.75f),
                  layout::TieRodRecord(-2, -2, 0.375f), layout::OtlRecord(8)});
}

// The tubesheet here is 48 in. while SmallLayout records 10 in.; the pixel checks compute with 10,
// so a viewer that scaled by the design data would fail them. The outer tube limit has more digits
// than the panel shows.
design::DesignData Design() {
  design::DesignData d;
  d.TubesheetOD = 48;
  d.BoltCircleDia = 45.5;
  d.BoltHoleCount = 24;
  d.BoltHoleDia = 1.125f;
  d.ShellID = 40;
  d.OuterTubeLimit = 38.123456789;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.PatternType = 2;
  return d;
}

sys::Status Draw(const std::string& scratch, GraphicsMode mode, Framebuffer& fb,
                 const design::DesignData& d = Design(), std::int32_t count = 0) {
  sys::StringInput in(scratch);
  return DrawPatternView(in, d, count, mode, fb);
}

// The pixel of a world point in the viewer's mapping for a tubesheet D.
void PixelOf(const ViewerMode& m, double tubesheet, double x, double y, int& px, int& py) {
  // Half the world window, which is the tubesheet enlarged by half a percent: 10 in. gives 5.025.
  // With a viewport 500 pixels wide, x = -5 lands at 0.025 x 500 / 10.05 = 1.24, so pixel 1. World
  // y grows upwards and pixel rows downwards, hence the subtraction from the bottom.
  const double h = static_cast<float>(tubesheet * 1.005f / 2);
  px = static_cast<int>(std::lround((x + h) * m.viewportRight / (2 * h)));
  py = static_cast<int>(std::lround(m.viewportBottom - (y + h) * m.viewportBottom / (2 * h)));
}

// Numbers keep a blank in front for the sign and one behind, drop the zero before the decimal
// point (.75) and stop at seven significant digits, so 38.123456789 reads 38.12346.
TEST(DesignPanel, RowsAndNumberForms) {
  const sys::Result<std::vector<gfx::TextLine>> panel = DesignPanel(Design(), 0);
  ASSERT_TRUE(panel);
  // Rows and columns count from 1. Column 65 starts at pixel 64 x 8 = 512 in the 640 pixel modes,
  // where the drawing tests look for the panel.
  const std::vector<gfx::TextLine> expected = {
      {1, 65, "Perfograph"},
      {2, 65, "  Design Data"},
      {3, 65, "________________"},
      {4, 65, "TubeSheet O.D."},
      {5, 65, " 48 "},
      {6, 65, "________________"},
      {7, 65, "Bolt Circle"},
      {8, 65, " 45.5 "},
      {9, 65, "Qty / Size"},
      {10, 65, " 24 / 1.125 "},
      {11, 65, "________________"},
      {12, 65, "Shell Inside Dia"},
      {13, 65, " 40 "},
      {14, 65, "O.T.L."},
      {15, 65, " 38.12346 "},
      {16, 65, "________________"},
      {17, 65, "Tube Count"},
      {18, 65, " 0 "},
      {19, 65, "Size / Pitch"},
      {20, 65, " .75 / .9375 "},
      {21, 65, "Tube Pattern"},
      {22, 65, "Triangular (R)"},
      {24, 65, "Press Any Key"},
  };
  EXPECT_EQ(*panel, expected);
}

TEST(DesignPanel, PatternNamesAndEmptyRow22) {
  struct Case {
    std::int16_t pattern;
    const char* name;  // nullptr: row 22 empty
  };
  // The codes 1 to 4 have names; the values just outside that range and a negative one must leave
  // out row 22 instead of printing an empty or wrong name.
  const Case cases[] = {{1, "Triangular"}, {2, "Triangular (R)"}, {3, "Square"}, {4, "Square (R)"},
                        {0, nullptr},      {5, nullptr},          {-1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    design::DesignData d = Design();
    d.PatternType = c.pattern;
    const sys::Result<std::vector<gfx::TextLine>> panel = DesignPanel(d, 1234);
    ASSERT_TRUE(panel);
    std::string row22;
    bool has22 = false;
    for (const gfx::TextLine& l : *panel) {
      EXPECT_NE(l.row, 23);
      if (l.row == 22) {
        has22 = true;
        row22 = l.text;
      }
      // The tube count is the second argument of DesignPanel and not a field of the design data.
      if (l.row == 18) {
        EXPECT_EQ(l.text, " 1234 ");
      }
    }
    EXPECT_EQ(has22, c.name != nullptr);
    if (c.name) {
      EXPECT_EQ(row22, c.name);
    }
  }
}

// A minus sign takes the place of the leading blank, so -3 and -.5 give "-3 /-.5 ". Rows 1 to 10
// follow each other without a gap, so index 4 is row 5 and index 9 is row 10.
TEST(DesignPanel, NegativeValuesAndZeroDesign) {
  design::DesignData d;
  d.BoltHoleCount = -3;
  d.BoltHoleDia = -0.5f;
  const sys::Result<std::vector<gfx::TextLine>> panel = DesignPanel(d, 0);
  ASSERT_TRUE(panel);
  EXPECT_EQ((*panel)[4].text, " 0 ");
  EXPECT_EQ((*panel)[9].text, "-3 /-.5 ");
}

// Two pairs of codes share a mode, 1 with 3 and 4 with 5. The codes next to the range, 0 and 6,
// and a negative one give no mode.
TEST(ModeForAdapter, CodesPickTheirModes) {
  EXPECT_EQ(ModeForAdapter(0), std::nullopt);
  EXPECT_EQ(ModeForAdapter(1), GraphicsMode::Cga320x200);
  EXPECT_EQ(ModeForAdapter(2), GraphicsMode::Ega640x200);
  EXPECT_EQ(ModeForAdapter(3), GraphicsMode::Cga320x200);
  EXPECT_EQ(ModeForAdapter(4), GraphicsMode::Vga640x480);
  EXPECT_EQ(ModeForAdapter(5), GraphicsMode::Vga640x480);
  EXPECT_EQ(ModeForAdapter(6), std::nullopt);
  EXPECT_EQ(ModeForAdapter(-1), std::nullopt);
}

TEST(DrawPatternView, EgaDrawingBorderAndPanel) {
  Framebuffer fb;
  ASSERT_TRUE(Draw(SmallLayout(), GraphicsMode::Ega640x200, fb));
  EXPECT_EQ(fb.Mode(), GraphicsMode::Ega640x200);
  // The border's right column and bottom row meet at (501, 197); both are checked over their full
  // length in colour 1.
  for (int y = 0; y <= 197; ++y) EXPECT_EQ(fb.PixelAt(501, y), 1) << y;
  for (int x = 0; x <= 501; ++x) EXPECT_EQ(fb.PixelAt(x, 197), 1) << x;
  // Between the border and the panel, and below the border, nothing.
  for (int y = 0; y < 200; ++y)
    for (int x = 502; x < 512; ++x) ASSERT_EQ(fb.PixelAt(x, y), 0) << x << "," << y;
  // The panel stays clear of these rows too: its last text row, 24, ends at pixel row 24 x 8 - 1 =
  // 191.
  for (int y = 198; y < 200; ++y)
    for (int x = 0; x < 640; ++x) ASSERT_EQ(fb.PixelAt(x, y), 0) << x << "," << y;
  // The panel: row 1 starts at pixel 512, all in the text colour.
  int firstLit = -1;
  // The scan goes column by column and stops after the first column with a lit pixel. If row 1 is
  // blank, firstLit stays -1 and the next check fails.
  for (int x = 512; x < 640 && firstLit < 0; ++x)
    for (int y = 0; y < 8; ++y)
      if (fb.PixelAt(x, y)) firstLit = x;
  EXPECT_GE(firstLit, 512);
  EXPECT_LT(firstLit, 520);
  for (int y = 0; y < 200; ++y)
    for (int x = 512; x < 640; ++x) {
      const int p = fb.PixelAt(x, y);
      ASSERT_TRUE(p == 0 || p == gfx::kTextColour);
    }
}

TEST(DrawPatternView, KnownPixelsInEveryMode) {
  for (GraphicsMode mode :
       {GraphicsMode::Cga320x200, GraphicsMode::Ega640x200, GraphicsMode::Vga640x480}) {
    SCOPED_TRACE(static_cast<int>(mode));
    Framebuffer fb;
    ASSERT_TRUE(Draw(SmallLayout(), mode, fb));
    const ViewerMode m = ViewerModeOf(mode);
    Framebuffer colours;  // what each colour number shows as in this mode
    colours.SetMode(mode);
    // A mode may show a colour number as another pixel value, so the expected value is found by
    // drawing: a circle of radius 0 in the middle of the window, read back at the middle of the
    // screen.
    const auto shown = [&](int c) {
      colours.SetWorldWindow(-1, -1, 1, 1);
      colours.Circle(0, 0, 0, c, 1);
      return colours.PixelAt(colours.Width() / 2, colours.Height() / 2);
    };
    // Whether the colour is at a pixel or next to it (rounding of centre
    // and radius apart).
    const auto near = [&](int x, int y, int c) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (fb.PixelAt(x + dx, y + dy) == c) return true;
      return false;
    };
    int px, py;
    // The tube hole's rightmost point, the tubesheet's leftmost, the tie
    // rod's top.
    PixelOf(m, 10, 2 + 0.375, 2, px, py);
    EXPECT_TRUE(near(px, py, shown(5)));
    PixelOf(m, 10, -5, 0, px, py);
    // Looked for two rows higher because the horizontal centre line starts at this very point. The
    // outline is almost vertical here, so the column still fits, and near reaches one row down at
    // most, which keeps it off the line.
    EXPECT_TRUE(near(px, py - 2, shown(8)));
    PixelOf(m, 10, -2, -2, px, py);
    // The rod's radius, half of 0.375 in., is turned into pixels by the horizontal scale and then
    // into rows by the mode's aspect. In the VGA mode it is 0.1875 x 500 / 10.05 = 9.3 pixels
    // before the aspect.
    const int tieTop =
        py - static_cast<int>(std::lround(0.1875 * m.viewportRight / 10.05 * m.aspect));
    EXPECT_TRUE(near(px, tieTop, shown(12)));
    // The horizontal centre line, from its left end: its dots fall on two
    // pixels in every eight, two apart (where no other figure covers them).
    int centreX, centreY;
    PixelOf(m, 10, 0, 0, centreX, centreY);
    PixelOf(m, 10, -5, 0, px, py);
    int lit = 0;
    // Four pixels are left out at both ends, where the tubesheet outline crosses the line.
    for (int x = px + 4; x < m.viewportRight - 4; ++x) {
      if (fb.PixelAt(x, py) != shown(10) || x == centreX) continue;  // not the vertical line's
      ++lit;
      const int phase = (x - px) % 8;
      EXPECT_TRUE(phase == 0 || phase == 2) << x;
    }
    // Two dots in eight pixels would light a quarter of the width; a fifth leaves room for dots
    // hidden under other figures.
    EXPECT_GE(lit, m.viewportRight / 5);
    // Nothing outside the viewport and its border but the panel.
    const int panelLeft = 512 * fb.Width() / 640;
    // The panel's left edge scales with the screen: 512 of 640 pixels, or 256 of 320.
    for (int y = 0; y < fb.Height(); ++y)
      for (int x = 0; x < panelLeft; ++x)
        if (x > m.viewportRight + 1 || y > m.viewportBottom + 1) {
          ASSERT_EQ(fb.PixelAt(x, y), 0) << x << "," << y;
        }
  }
}

TEST(DrawPatternView, CgaPanelInHalfWidthCellsFitsTheScreen) {
  Framebuffer fb;
  ASSERT_TRUE(Draw(SmallLayout(), GraphicsMode::Cga320x200, fb));
  int minX = 1000, maxX = -1;
  // The scan starts four columns before the panel, so a pixel straying to its left would pull minX
  // below 256. Sixteen columns of four pixels fill 256 to 319. A blank panel would pass both
  // limits, and the underscore check below catches that.
  for (int y = 0; y < 200; ++y)
    for (int x = 252; x < 320; ++x)
      if (fb.PixelAt(x, y)) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
  EXPECT_GE(minX, 256);
  EXPECT_LE(maxX, 319);
  // The 16 underscores of row 3 reach the last half cell.
  EXPECT_NE(fb.PixelAt(318, 3 * 8 - 1), 0);
}

TEST(DrawPatternView, UnknownKeywordsArePassedOverAlone) {
  Framebuffer plain, junk;
  ASSERT_TRUE(Draw(SmallLayout(), GraphicsMode::Vga640x480, plain));
  const std::string layout = SmallLayout();
  const std::size_t second = layout.find("BoltCircle");
  // The second junk line has commas and numbers like a real record and must still not shift the
  // reading of the records after it. The pictures are then compared pixel by pixel.
  const std::string withJunk =
      layout.substr(0, second) + "Junk\r\nCircle, 3 4, More\r\n" + layout.substr(second);
  ASSERT_TRUE(Draw(withJunk, GraphicsMode::Vga640x480, junk));
  EXPECT_EQ(std::vector<std::uint8_t>(junk.View().pixels, junk.View().pixels + 640 * 480),
            std::vector<std::uint8_t>(plain.View().pixels, plain.View().pixels + 640 * 480));
}

TEST(DrawPatternView, ReadFailuresAndMissingFile) {
  Framebuffer fb;
  // The record stops before its last number, the colour. An empty scratch text fails in the same
  // way and does not count as an empty drawing.
  EXPECT_EQ(Draw("TubeSheetDia, 0, 0, 10", GraphicsMode::Vga640x480, fb).error(),
            sys::ErrorCode::InputPastEnd);
  EXPECT_EQ(Draw("", GraphicsMode::Vga640x480, fb).error(), sys::ErrorCode::InputPastEnd);
  test::TempDir dir;
  Framebuffer other;
  EXPECT_EQ(DrawPatternFile(layout::kLayoutFileName, Design(), 0, GraphicsMode::Vga640x480, other)
                .error(),
            sys::ErrorCode::FileNotFound);
  test::WriteFile(dir / layout::kLayoutFileName, SmallLayout());
  // The file is opened by its bare name, so the temporary directory has to be the working
  // directory. The framebuffer of the failed attempt is used again, and the top of the border
  // shows that it was drawn.
  EXPECT_TRUE(
      DrawPatternFile(layout::kLayoutFileName, Design(), 0, GraphicsMode::Vga640x480, other));
  EXPECT_EQ(other.PixelAt(501, 0), 1);
}

TEST(DrawPatternView, TinyTubesheetDrawsInBoundedWork) {
  // A tubesheet of .0001 in. makes each tube circle millions of pixels
  // across; the drawing still costs at most a few viewport rows a circle.
  std::vector<GeometryRecord> records = {layout::TubesheetRecord(0.0001)};
  // The holes stand in 25 rows of 40, 0.001 in. apart. The window is 0.0001005 in. wide, so a 0.75
  // in. circle would be about 3.7 million pixels across. The limit allows 1001 circles four times
  // 480 units of work.
  for (int i = 0; i < 1000; ++i)
    records.push_back(layout::TubeHoleRecord(0.001 * (i % 40), 0.001 * (i / 40), 0.75f));
  Framebuffer fb;
  ASSERT_TRUE(Draw(Scratch(records), GraphicsMode::Vga640x480, fb));
  EXPECT_LE(fb.Work(), 1001u * 4 * 480);
}

TEST(DrawPatternView, NonFiniteRecordsDrawNothing) {
  Framebuffer fb;
  ASSERT_TRUE(
      Draw("TubeSheetDia, 0, 0, 0 8\r\nTubeHole , 1 , 1 , .75 5\r\nCenterLine, -1, 0, 1, 0, 10\r\n",
           GraphicsMode::Vga640x480, fb));
  // A tubesheet of diameter 0 gives a window without width, and the mapping to pixels divides by
  // that width. Column 501 belongs to the border and is left out of the check.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 502; ++x)
      if (x != 501) {
        ASSERT_EQ(fb.PixelAt(x, y), 0) << x << "," << y;
      }
}

}  // namespace
}  // namespace perfo::output
