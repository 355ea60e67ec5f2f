#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cli/cli.hpp"
#include "design/data_file.hpp"
#include "layout/geometry_record.hpp"
#include "layout/removed_tubes.hpp"
#include "platform/gfx/framebuffer.hpp"
#include "platform/gfx/png_read.hpp"
#include "platform/sys/files.hpp"
#include "support/temp_dir.hpp"

namespace perfo::cli {
namespace {

int Perfograph(std::vector<std::string> args) {
  args.insert(args.begin(), "perfograph");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return RunBatch(static_cast<int>(argv.size()), argv.data());
}

// A 20 in. tubesheet with centre lines and two tube holes.
void WriteLayout(const std::string& path) {
  auto out = sys::CreateForWriting(path, sys::WriteMode::Replace);
  ASSERT_TRUE(out);
  for (const layout::GeometryRecord& r :
       {layout::TubesheetRecord(20), layout::CenterLineRecord(-10, 0, 10, 0),
        layout::CenterLineRecord(0, -10, 0, 10), layout::TubeHoleRecord(5, 5, 1.0f),
        layout::TubeHoleRecord(-5, 5, 1.0f), layout::OtlRecord(18)})
    layout::WriteRecord(**out, r);
  ASSERT_TRUE((*out)->Close());
}

// The pixel of a world point for the 20 in. tubesheet in the 640 x 480 mode.
void PixelOf(double x, double y, int& px, int& py) {
  const double h = static_cast<float>(20 * 1.005f / 2);
  px = static_cast<int>(std::lround((x + h) * 500 / (2 * h)));
  py = static_cast<int>(std::lround(479 - (y + h) * 479 / (2 * h)));
}

TEST(ViewCommand, WritesThePictureOfTheLayoutAndPanel) {
  test::TempDir dir;
  WriteLayout(layout::kLayoutFileName);
  design::DesignData d;
  d.TubesheetOD = 20;
  d.ShellID = 19;
  d.TubeOD = 1;
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));
  ASSERT_EQ(Perfograph({"view", "--png", "out.png", "JOB.PFG"}), kExitDone);
  const test::DecodedPng png = test::DecodePng(test::ReadFile("out.png"));
  ASSERT_TRUE(png.ok);
  EXPECT_TRUE(png.exact);
  ASSERT_EQ(png.image.width, 640);
  ASSERT_EQ(png.image.height, 480);
  const gfx::ImageView v = png.image.View();
  int px, py;
  // The tubesheet circle's top (colour 8), the first tube hole's left edge
  // (colour 5), the viewport border (1), a dot of the horizontal centre line
  // at its left end (10).
  const auto near = [&](int x, int y, int colour) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (v.At(x + dx, y + dy) == colour) return true;
    return false;
  };
  PixelOf(10 * std::cos(0.5), 10 * std::sin(0.5), px, py);
  EXPECT_TRUE(near(px, py, 8));
  PixelOf(5 - 0.5, 5, px, py);
  EXPECT_TRUE(near(px, py, 5));
  EXPECT_EQ(v.At(501, 100), 1);
  EXPECT_EQ(v.At(100, 479), 0);
  PixelOf(-10, 0, px, py);
  EXPECT_EQ(v.At(px + 8, py), 10);
  EXPECT_EQ(v.At(px + 9, py), 0);
  EXPECT_EQ(v.At(px + 10, py), 10);
  // The panel shows the job's tubesheet and the two tube holes counted.
  gfx::Framebuffer expect;
  expect.SetMode(gfx::GraphicsMode::Vga640x480);
  expect.Text(5, 65, " 20 ");
  expect.Text(18, 65, " 2 ");
  for (int row : {5, 18})
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = 512; x < 640; ++x) ASSERT_EQ(v.At(x, y), expect.PixelAt(x, y)) << x << "," << y;
}

// The panel's text on one row, as the picture shows it.
bool PanelRowShows(const gfx::ImageView& v, int row, const std::string& text) {
  gfx::Framebuffer expect;
  expect.SetMode(gfx::GraphicsMode::Vga640x480);
  expect.Text(row, 65, text);
  for (int y = (row - 1) * 16; y < row * 16; ++y)
    for (int x = 512; x < 640; ++x)
      if (v.At(x, y) != expect.PixelAt(x, y)) return false;
  return true;
}

TEST(ViewCommand, PanelShowsTheDesignAsTheCalculationLeftIt) {
  test::TempDir dir;
  // Class R, square pitch, pitch 0: the pitch question is asked; the
  // layout's outer tube limit is that of its OTL record.
  design::DesignData d;
  d.TemaClass = 1;
  d.TubesheetOD = 20;
  d.ShellID = 19;
  d.TubeOD = 0.75f;
  d.PatternType = 3;
  d.PatternStart = 2;
  d.OffsetMethod = 1;
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));
  WriteLayout(layout::kLayoutFileName);  // OTL 18
  // Unanswered, the question refuses as calc does.
  EXPECT_EQ(Perfograph({"view", "--png", "out.png", "JOB.PFG"}), kExitRefused);
  EXPECT_FALSE(sys::NameExists("out.png"));
  struct Case {
    const char* answer;
    const char* sizeAndPitch;
  };
  for (const Case& c : {Case{"--yes", " .75 / 1.1875 "}, Case{"--no", " .75 / .9375 "}}) {
    SCOPED_TRACE(c.answer);
    ASSERT_EQ(Perfograph({"view", "--png", "out.png", c.answer, "JOB.PFG"}), kExitDone);
    const test::DecodedPng png = test::DecodePng(test::ReadFile("out.png"));
    ASSERT_TRUE(png.ok);
    const gfx::ImageView v = png.image.View();
    EXPECT_TRUE(PanelRowShows(v, 15, " 18 "));
    EXPECT_TRUE(PanelRowShows(v, 20, c.sizeAndPitch));
  }
}

TEST(ViewCommand, ModesAndFailures) {
  test::TempDir dir;
  EXPECT_EQ(Perfograph({"view", "--png", "out.png"}), kExitFileError);  // no layout yet
  EXPECT_FALSE(sys::NameExists("out.png"));
  WriteLayout(layout::kLayoutFileName);
  EXPECT_EQ(Perfograph({"view", "--png", "out.png", "MISSING.PFG"}), kExitFileError);
  EXPECT_EQ(Perfograph({"view", "--png", "out.png", "--mode", "hercules"}), kExitRefused);
  EXPECT_EQ(Perfograph({"view"}), kExitRefused);
  struct Case {
    const char* mode;
    int width, height;
  };
  for (const Case& c : {Case{"cga", 320, 200}, Case{"ega", 640, 200}, Case{"vga", 640, 480}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(Perfograph({"view", "--png", "out.png", "--mode", c.mode}), kExitDone);
    const test::DecodedPng png = test::DecodePng(test::ReadFile("out.png"));
    ASSERT_TRUE(png.ok);
    EXPECT_EQ(png.image.width, c.width);
    EXPECT_EQ(png.image.height, c.height);
  }
}

// view --removed and dxf --removed-layer need the removed-tubes file of the
// layout; with it, the view draws them in their colour and the drawing puts
// them on their layer.
TEST(ViewCommand, RemovedTubesNeedTheirFile) {
  test::TempDir dir;
  WriteLayout(layout::kLayoutFileName);
  EXPECT_EQ(Perfograph({"view", "--png", "out.png", "--removed"}), kExitRefused);
  EXPECT_EQ(Perfograph({"dxf", "OUT.DXF", "--removed-layer"}), kExitRefused);
  EXPECT_FALSE(sys::NameExists("out.png") || sys::NameExists("OUT.DXF"));

  layout::RemovedTubes removed;
  removed.tubeOD = 1.0f;
  removed.centres = {{0, 8}};
  removed.tubeCount = 2;
  ASSERT_TRUE(layout::WriteRemovedTubesFile(removed));
  // A file that names no layout is no file of this one.
  EXPECT_EQ(Perfograph({"view", "--png", "out.png", "--removed"}), kExitRefused);
  removed.layouts = {layout::CurrentLayoutDigest().value()};
  ASSERT_TRUE(layout::WriteRemovedTubesFile(removed));
  ASSERT_EQ(Perfograph({"view", "--png", "out.png", "--removed"}), kExitDone);
  const test::DecodedPng png = test::DecodePng(test::ReadFile("out.png"));
  ASSERT_TRUE(png.ok);
  int px, py;
  PixelOf(-0.5, 8, px, py);  // the removed tube's left edge
  int lit = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) lit += png.image.View().At(px + dx, py + dy) == 11;
  EXPECT_GT(lit, 0);
  ASSERT_EQ(Perfograph({"dxf", "OUT.DXF", "--removed-layer"}), kExitDone);
  EXPECT_NE(test::ReadFile("OUT.DXF").find("CIRCLE\r\n8\r\nREMOVED\r\n"), std::string::npos);
}

}  // namespace
}  // namespace perfo::cli
