// The drawings of the tubes taken out under the shell inlet: the DXF's layer
// REMOVED (read back by a real DXF reader where one is installed) and the
// view's colour of their own; without the choice, the drawings exactly as
// before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "design/side_file.hpp"
#include "jobs/calculate.hpp"
#include "jobs/claim.hpp"
#include "jobs/layout_outputs.hpp"
#include "output/pattern_viewer.hpp"
#include "support/temp_dir.hpp"

namespace perfo::jobs {
namespace {

using design::DesignData;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A 20 in. shell of 3/4 in. tubes on a 1 in. triangular pitch, bolted.
DesignData Design() {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 25;
  d.ShellID = 20;
  d.TubeOD = 0.75f;
  d.TubePitch = 1;
  d.TieRodCount = 6;
  d.BoltCircleDia = 23;
  d.BoltHoleCount = 8;
  d.BoltHoleDia = 0.75;
  return d;
}

design::SideData WithInlet(std::int16_t passes = 1) {
  design::SideData side;
  side.passes.Passes = passes;
  side.inlet = design::ShellInlet{};
  side.inlet->NozzleDiameter = 6;
  side.inlet->Plate = true;
  side.inlet->PlateWidth = 8;
  side.inlet->PlateThickness = 0.25;
  side.inlet->RemovedTubes = design::RemovedTubesShown::Layer;
  return side;
}

struct Calculated {
  std::int32_t tubes = 0, removed = 0;
};
Calculated Calculate(const std::optional<design::SideData>& side) {
  design::Design d{Design(), side};
  layout::FixedAnswer questions(false);
  layout::NoProgress progress;
  const CalculationResult r = jobs::Calculate(Claim(), d, questions, progress);
  EXPECT_TRUE(r) << r.message;
  // The removed count as the engine reports it, for the same design.
  design::Design again{Design(), side};
  layout::NoField field;
  const layout::PatternResult counted = layout::CountPattern(again, questions, field);
  return {r.tubeCount, counted.inletRemoved};
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

// The drawing with the REMOVED layer's table entry and circles taken out,
// and the layer table's count as it was.
std::string WithoutRemoved(std::string dxf, int layersBefore) {
  const std::string layer =
      "  0\r\nLAYER\r\n  2\r\nREMOVED\r\n 70\r\n     0\r\n 62\r\n8\r\n  6\r\nCONTINUOUS\r\n";
  const std::size_t at = dxf.find(layer);
  if (at != std::string::npos) dxf.erase(at, layer.size());
  const std::string count = "TABLE\r\n2\r\nLAYER\r\n70\r\n";
  const std::size_t c = dxf.find(count) + count.size();
  dxf.replace(c, dxf.find("\r\n", c) - c, std::to_string(layersBefore));
  for (std::size_t e; (e = dxf.find("0\r\nCIRCLE\r\n8\r\nREMOVED\r\n")) != std::string::npos;)
    dxf.erase(e, dxf.find("\r\n0\r\n", e) + 2 - e);
  return dxf;
}

TEST(MakeDxf, RemovedTubesOnALayerOfTheirOwn) {
  TempDir dir;
  const Calculated laid = Calculate(WithInlet());
  ASSERT_GT(laid.removed, 0);
  ASSERT_TRUE(MakeDxf(Claim(), "HIDDEN.DXF"));
  ASSERT_TRUE(MakeDxf(Claim(), "LAYER.DXF", false, RemovedTubesDrawn::WhenKept));
  const std::string hidden = ReadFile("HIDDEN.DXF");
  const std::string layer = ReadFile("LAYER.DXF");
  EXPECT_EQ(Count(hidden, "REMOVED"), 0u);
  EXPECT_EQ(Count(layer, "CIRCLE\r\n8\r\nREMOVED\r\n"), static_cast<std::size_t>(laid.removed));
  EXPECT_NE(layer.find("TABLE\r\n2\r\nLAYER\r\n70\r\n7\r\n"), std::string::npos);
  // Everything else is the drawing without them, byte for byte.
  EXPECT_TRUE(WithoutRemoved(layer, 6) == hidden);

  // With the pass layers too: both sets of layers declared.
  (void)Calculate(WithInlet(4));
  ASSERT_TRUE(MakeDxf(Claim(), "BOTH.DXF", true, RemovedTubesDrawn::Required));
  const std::string both = ReadFile("BOTH.DXF");
  EXPECT_NE(both.find("TABLE\r\n2\r\nLAYER\r\n70\r\n12\r\n"), std::string::npos);
  EXPECT_EQ(Count(both, "CIRCLE\r\n8\r\nREMOVED\r\n"), static_cast<std::size_t>(laid.removed));

  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "ezdxf (Debian python3-ezdxf) is not installed: no reader check";
  WriteFile("check.py",
            "import ezdxf, collections, sys\n"
            "for name in sys.argv[1:]:\n"
            "    doc = ezdxf.readfile(name)\n"
            "    assert not doc.audit().errors, name\n"
            "    assert 'REMOVED' in [l.dxf.name for l in doc.layers], name\n"
            "    c = collections.Counter(e.dxf.layer for e in doc.modelspace()\n"
            "                            if e.dxftype() == 'CIRCLE')\n"
            "    r = doc.modelspace().query('CIRCLE[layer==\"REMOVED\"]')\n"
            "    assert all(abs(e.dxf.radius - 0.375) < 1e-6 for e in r), name\n"
            "    print(name, c['REMOVED'], c['Tube_Holes'])\n");
  ASSERT_EQ(std::system("/usr/bin/python3 check.py LAYER.DXF BOTH.DXF > check.out 2>&1"), 0)
      << ReadFile("check.out");
  const std::string n = std::to_string(laid.removed);
  EXPECT_EQ(ReadFile("check.out"),
            "LAYER.DXF " + n + " " + std::to_string(laid.tubes) + "\nBOTH.DXF " + n + " 0\n");
}

TEST(MakeDxf, RemovedTubesOfALayoutWithoutThemAreRefusedOrLeftOut) {
  TempDir dir;
  (void)Calculate(std::nullopt);
  ASSERT_TRUE(MakeDxf(Claim(), "TODAY.DXF"));
  ASSERT_TRUE(MakeDxf(Claim(), "KEPT.DXF", false, RemovedTubesDrawn::WhenKept));
  EXPECT_TRUE(ReadFile("KEPT.DXF") == ReadFile("TODAY.DXF"));
  const JobResult r = MakeDxf(Claim(), "ASKED.DXF", false, RemovedTubesDrawn::Required);
  EXPECT_EQ(r.outcome, Outcome::Refused);
  EXPECT_NE(r.message.find(layout::kRemovedTubesFileName), std::string::npos) << r.message;
  EXPECT_FALSE(std::filesystem::exists("ASKED.DXF"));

  // A file of an earlier layout is not drawn with a newer one.
  (void)Calculate(WithInlet());
  const std::string earlier = ReadFile(layout::kRemovedTubesFileName);
  (void)Calculate(std::nullopt);
  WriteFile(layout::kRemovedTubesFileName, earlier);
  ASSERT_TRUE(MakeDxf(Claim(), "STALE.DXF", false, RemovedTubesDrawn::WhenKept));
  EXPECT_TRUE(ReadFile("STALE.DXF") == ReadFile("TODAY.DXF"));
  EXPECT_EQ(MakeDxf(Claim(), "ASKED.DXF", false, RemovedTubesDrawn::Required).outcome,
            Outcome::Refused);
}

std::vector<std::uint8_t> Pixels(const gfx::Framebuffer& screen) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < screen.Height(); ++y)
    for (int x = 0; x < screen.Width(); ++x) pixels.push_back(screen.PixelAt(x, y));
  return pixels;
}

TEST(DrawView, RemovedTubesInAColourOfTheirOwn) {
  TempDir dir;
  (void)Calculate(WithInlet());
  for (gfx::GraphicsMode mode : {gfx::GraphicsMode::Vga640x480, gfx::GraphicsMode::Ega640x200,
                                 gfx::GraphicsMode::Cga320x200}) {
    SCOPED_TRACE(static_cast<int>(mode));
    gfx::Framebuffer plain, hidden, shown;
    ASSERT_TRUE(DrawView(Claim(), Design(), 0, mode, plain));
    ASSERT_TRUE(DrawView(Claim(), Design(), 0, mode, hidden, RemovedTubesDrawn::Hidden));
    ASSERT_TRUE(DrawView(Claim(), Design(), 0, mode, shown, RemovedTubesDrawn::WhenKept));
    EXPECT_TRUE(Pixels(hidden) == Pixels(plain));
    // The removed tubes are drawn over the picture in their colour alone.
    const std::vector<std::uint8_t> before = Pixels(plain), after = Pixels(shown);
    std::size_t changed = 0;
    for (std::size_t i = 0; i < after.size(); ++i) {
      if (after[i] == before[i]) continue;
      ++changed;
      EXPECT_EQ(after[i], output::kRemovedTubesColour);
    }
    EXPECT_GT(changed, 20u);
    // In a colour no tube hole (magenta) or tie rod (light red) is shown in:
    // the four-colour mode shows both as light magenta.
    const bool four = mode == gfx::GraphicsMode::Cga320x200;
    const std::uint8_t tube = four ? 13 : 5, rod = four ? 13 : 12;
    std::size_t tubePixels = 0;
    for (std::uint8_t p : before) tubePixels += p == tube || p == rod;
    EXPECT_GT(tubePixels, 100u);
    EXPECT_NE(output::kRemovedTubesColour, tube);
    EXPECT_NE(output::kRemovedTubesColour, rod);
  }
}

}  // namespace
}  // namespace perfo::jobs
