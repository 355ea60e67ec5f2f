// The drawings of a layout with tube passes: partition lines and pass layers
// in the DXF (read back by a real DXF reader where one is installed), and
// the drawings of a design without passes exactly as before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "design/side_file.hpp"
#include "jobs/calculate.hpp"
#include "jobs/claim.hpp"
#include "jobs/layout_outputs.hpp"
#include "jobs/shop_jobs.hpp"
#include "layout/geometry_record.hpp"
#include "support/temp_dir.hpp"

namespace perfo::jobs {
namespace {

using design::DesignData;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A 20 in. shell of 3/4 in. tubes on a 1 in. triangular pitch with both of
// the design's own lanes.
DesignData LanesDesign() {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 25;
  d.ShellID = 20;
  d.TubeOD = 0.75f;
  d.TubePitch = 1;
  d.TieRodCount = 6;
  d.SetStart(design::PatternStart::PassPartitionLanes);
  d.HorizontalLane = 0.5;
  d.VerticalLane = 0.5;
  return d;
}

CalculationResult Calculate(const std::optional<design::PassSettings>& passes) {
  design::Design d{LanesDesign(), std::nullopt};
  if (passes) d.side.emplace().passes = *passes;
  layout::FixedAnswer questions(false);
  layout::NoProgress progress;
  CalculationResult r = jobs::Calculate(Claim(), d, questions, progress);
  EXPECT_TRUE(r) << r.message;
  return r;
}

design::PassSettings Passes(int n) {
  design::PassSettings s;
  s.Passes = static_cast<std::int16_t>(n);
  return s;
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

TEST(MakeDxf, PassesOfTheDesignsOwnLanesDrawAsToday) {
  TempDir dir;
  (void)Calculate(std::nullopt);
  ASSERT_TRUE(MakeDxf(Claim(), "TODAY.DXF"));
  for (int n : {1, 2, 4}) {
    SCOPED_TRACE(n);
    (void)Calculate(Passes(n));
    ASSERT_TRUE(MakeDxf(Claim(), "PASSES.DXF"));
    EXPECT_TRUE(ReadFile("PASSES.DXF") == ReadFile("TODAY.DXF"));
  }
  // Asked for, the pass layers come all the same.
  ASSERT_TRUE(MakeDxf(Claim(), "LAYERS.DXF", /*passLayers=*/true));
  EXPECT_GT(Count(ReadFile("LAYERS.DXF"), "CIRCLE\r\n8\r\nPASS_4\r\n"), 0u);
}

TEST(MakeDxf, PartitionLinesAndOneLayerPerPass) {
  TempDir dir;
  const CalculationResult six = Calculate(Passes(6));
  ASSERT_TRUE(six.passTable);
  ASSERT_TRUE(MakeDxf(Claim(), "LANES.DXF"));
  const std::string lanes = ReadFile("LANES.DXF");
  EXPECT_EQ(Count(lanes, "LINE\r\n8\r\nPASS_LANES\r\n"), 3u);
  EXPECT_EQ(Count(lanes, "CIRCLE\r\n8\r\nTube_Holes\r\n"), static_cast<std::size_t>(six.tubeCount));
  EXPECT_NE(lanes.find("TABLE\r\n2\r\nLAYER\r\n70\r\n7\r\n"), std::string::npos);

  ASSERT_TRUE(MakeDxf(Claim(), "LAYERS.DXF", /*passLayers=*/true));
  const std::string layers = ReadFile("LAYERS.DXF");
  EXPECT_NE(layers.find("TABLE\r\n2\r\nLAYER\r\n70\r\n13\r\n"), std::string::npos);
  EXPECT_EQ(Count(layers, "CIRCLE\r\n8\r\nTube_Holes\r\n"), 0u);
  for (int pass = 1; pass <= 6; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(Count(layers, "CIRCLE\r\n8\r\nPASS_" + std::to_string(pass) + "\r\n"),
              static_cast<std::size_t>(six.passTable->tubes[static_cast<std::size_t>(pass - 1)]));
  }

  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "ezdxf (Debian python3-ezdxf) is not installed: no reader check";
  WriteFile("check.py",
            "import ezdxf, collections, sys\n"
            "doc = ezdxf.readfile('LAYERS.DXF')\n"
            "assert not doc.audit().errors\n"
            "c = collections.Counter(e.dxf.layer for e in doc.modelspace())\n"
            "names = [l.dxf.name for l in doc.layers]\n"
            "print(' '.join('%s=%d' % (n, c[n]) for n in sorted(c)))\n"
            "assert all('PASS_%d' % p in names for p in range(1, 7)) and 'PASS_LANES' in names\n");
  ASSERT_EQ(std::system("/usr/bin/python3 check.py > check.out 2>&1"), 0) << ReadFile("check.out");
  std::string expected;
  for (int pass = 1; pass <= 6; ++pass)
    expected += "PASS_" + std::to_string(pass) + "=" +
                std::to_string(six.passTable->tubes[static_cast<std::size_t>(pass - 1)]) + " ";
  EXPECT_NE(ReadFile("check.out").find(expected + "PASS_LANES=3"), std::string::npos)
      << ReadFile("check.out");
}

TEST(MakeDxf, PassLayersOfALayoutWithoutPassesAreRefused) {
  TempDir dir;
  (void)Calculate(std::nullopt);
  const JobResult r = MakeDxf(Claim(), "LAYERS.DXF", /*passLayers=*/true);
  EXPECT_EQ(r.outcome, Outcome::Refused);
  EXPECT_FALSE(std::filesystem::exists("LAYERS.DXF"));
}

TEST(MakeHoleTable, PassColumnForALayoutWithPasses) {
  TempDir dir;
  (void)Calculate(std::nullopt);
  ASSERT_TRUE(MakeHoleTable(Claim(), "TODAY.CSV", output::LengthUnit::Inch));
  EXPECT_EQ(ReadFile("TODAY.CSV").rfind("kind,x_in,y_in,diameter_in,order,id,state\r\n", 0), 0u);

  const CalculationResult six = Calculate(Passes(6));
  ASSERT_TRUE(MakeHoleTable(Claim(), "SIX.CSV", output::LengthUnit::Inch));
  const std::vector<std::string> rows = test::Lines(ReadFile("SIX.CSV"));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], "kind,x_in,y_in,diameter_in,order,pass,id,state");
  std::vector<std::int32_t> perPass(6, 0);
  for (std::size_t i = 1; i < rows.size(); ++i) {
    const std::string& row = rows[i];
    // The pass column, before the id and the state.
    std::vector<std::string> fields;
    for (std::size_t at = 0;;) {
      const std::size_t comma = row.find(',', at);
      fields.push_back(row.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    ASSERT_EQ(fields.size(), 8u) << row;
    const std::string last = fields[5];
    if (row.rfind("TubeHole,", 0) == 0) {
      const int pass = std::stoi(last);
      ASSERT_TRUE(pass >= 1 && pass <= 6) << row;
      ++perPass[static_cast<std::size_t>(pass - 1)];
    } else {
      EXPECT_EQ(last, "") << row;
    }
  }
  EXPECT_EQ(perPass, six.passTable->tubes);
}

TEST(MakeSvgDrawing, PartitionLinesWhereLanesTookLines) {
  TempDir dir;
  (void)Calculate(Passes(4));
  ASSERT_TRUE(MakeSvgDrawing(Claim(), "FOUR.SVG", output::LengthUnit::Inch));
  EXPECT_EQ(ReadFile("FOUR.SVG").find("pass-lanes"), std::string::npos);
  (void)Calculate(Passes(8));
  ASSERT_TRUE(MakeSvgDrawing(Claim(), "EIGHT.SVG", output::LengthUnit::Inch));
  const std::string svg = ReadFile("EIGHT.SVG");
  const std::size_t group = svg.find("<g id=\"pass-lanes\"");
  ASSERT_NE(group, std::string::npos);
  EXPECT_EQ(Count(svg.substr(group, svg.find("</g>", group) - group), "<line"), 4u);
}

std::vector<std::uint8_t> Pixels(const gfx::Framebuffer& screen) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) pixels.push_back(screen.PixelAt(x, y));
  return pixels;
}

TEST(DrawView, PartitionLinesWhereLanesTookLines) {
  TempDir dir;
  (void)Calculate(std::nullopt);
  gfx::Framebuffer today;
  ASSERT_TRUE(DrawView(Claim(), LanesDesign(), 0, gfx::GraphicsMode::Vga640x480, today));
  (void)Calculate(Passes(4));
  gfx::Framebuffer four;
  ASSERT_TRUE(DrawView(Claim(), LanesDesign(), 0, gfx::GraphicsMode::Vga640x480, four));
  EXPECT_TRUE(Pixels(four) == Pixels(today));
  (void)Calculate(Passes(6));
  gfx::Framebuffer six;
  ASSERT_TRUE(DrawView(Claim(), LanesDesign(), 0, gfx::GraphicsMode::Vga640x480, six));
  int partition = 0;
  for (std::uint8_t p : Pixels(six)) partition += p == 14;
  EXPECT_GT(partition, 400);  // two lines across most of the 480 rows
}

}  // namespace
}  // namespace perfo::jobs
