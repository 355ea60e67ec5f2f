// The baffles of a bundle: each plate's holes are the layout file's holes on
// its side of the cut, the spacers fill each tie rod up to its baffles, the
// span check flags a spacing over TEMA's limit, and the shop's readers
// (ezdxf, rs274, gerbv) take the drawing and the drilling programs.

#include "jobs/baffles.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "layout/geometry_record.hpp"
#include "layout/tube_pattern.hpp"
#include "output/baffle_report.hpp"
#include "support/designs.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::jobs {
namespace {

using layout::Point;
using test::ReadFile;
using test::TempDir;

const std::vector<std::string> kData = {PERFO_SOURCE_DIR "/data"};

design::Design BundleDesign(double spacing, design::CutOrientation orientation) {
  design::Design d;
  d.record = test::TwentyInchShell();
  d.record.TemaClass = 1;
  d.side = design::SideData{};
  design::BaffleCut cut;
  cut.CutPercent = 25;
  cut.Spacing = spacing;
  cut.Count = 5;
  cut.Orientation = orientation;
  cut.SealingStripWidth = 1.25;
  d.side->baffles = cut;
  return d;
}

std::vector<Point> Sorted(std::vector<Point> v) {
  std::sort(v.begin(), v.end(),
            [](const Point& a, const Point& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
  return v;
}

::testing::AssertionResult SamePoints(const std::vector<Point>& got,
                                      const std::vector<Point>& expected) {
  const std::vector<Point> g = Sorted(got), e = Sorted(expected);
  if (g.size() != e.size())
    return ::testing::AssertionFailure()
           << g.size() << " holes, the layout's side has " << e.size();
  for (std::size_t i = 0; i < g.size(); ++i)
    if (std::fabs(g[i].x - e[i].x) > 1e-9 || std::fabs(g[i].y - e[i].y) > 1e-9)
      return ::testing::AssertionFailure()
             << "hole (" << g[i].x << ", " << g[i].y << ") against the layout's (" << e[i].x << ", "
             << e[i].y << ")";
  return ::testing::AssertionSuccess();
}

TEST(PlateDrawingOf, HolesAreTheLayoutFilesHolesOnTheBafflesSideOfTheCut) {
  for (const auto orientation :
       {design::CutOrientation::Horizontal, design::CutOrientation::Vertical}) {
    SCOPED_TRACE(orientation == design::CutOrientation::Horizontal ? "horizontal" : "vertical");
    TempDir dir;
    // With hole edits: a hole removed is drilled in no baffle, a tube made a
    // tie rod is drilled at the tie-rod hole.
    design::Design edited = BundleDesign(12, orientation);
    edited.side->holes = design::HoleEdits{};
    edited.side->holes->Removed = {"1-1"};
    edited.side->holes->TieRods = {"10-3"};
    design::Design laid = edited;
    layout::FixedAnswer answers(false);
    layout::NoProgress progress;
    ASSERT_EQ(layout::CalculatePattern(laid, answers, progress).outcome,
              layout::PatternOutcome::Done);
    std::vector<Point> tubes, rods;
    for (const layout::GeometryRecord& r : test::ReadRecords(ReadFile(layout::kLayoutFileName))) {
      if (r.kind == layout::RecordKind::TubeHole) tubes.push_back({r.x, r.y});
      if (r.kind == layout::RecordKind::TieRod) rods.push_back({r.x, r.y});
    }
    ASSERT_FALSE(tubes.empty());
    layout::FixedAnswer again(false);
    const BaffleSet set = DesignBaffles(edited, again, kData);
    ASSERT_GT(set.tieRods.size(), 6u);
    ASSERT_TRUE(set) << set.message;
    ASSERT_EQ(set.Plates(), 5);
    // The cut 25 % of the 20 in. shell: the edge 5 in. from the centre.
    const double tip = 5;
    for (int k = 1; k <= 5; ++k) {
      SCOPED_TRACE(k);
      const bool odd = k % 2 == 1;
      auto side = [&](const Point& p) {
        const double c = orientation == design::CutOrientation::Horizontal ? p.y : p.x;
        return odd ? c <= tip + 1e-9 : c >= -tip - 1e-9;
      };
      std::vector<Point> tubeSide, rodSide;
      std::copy_if(tubes.begin(), tubes.end(), std::back_inserter(tubeSide), side);
      std::copy_if(rods.begin(), rods.end(), std::back_inserter(rodSide), side);
      const output::PlateDrawing d = PlateDrawingOf(set, k);
      EXPECT_LT(tubeSide.size(), tubes.size());
      EXPECT_TRUE(SamePoints(d.tubeHoles, tubeSide));
      EXPECT_TRUE(SamePoints(d.tieRodHoles, rodSide));
      // 3/4 in. tubes over 24 in. at most unsupported: 1/32 in. over.
      EXPECT_EQ(d.tubeHoleDiameter, 0.75 + 1.0 / 32);
      EXPECT_EQ(d.tieRodHoleDiameter, 0.375 + 1.0 / 32);
      EXPECT_EQ(d.plate.od, 20 - 0.1875);
    }
  }
}

TEST(SpacersOf, SpacersAndBafflesAddUpToEachBafflePosition) {
  layout::FixedAnswer answers(false);
  design::Design d = BundleDesign(12, design::CutOrientation::Horizontal);
  d.side->baffles->Count.reset();
  d.side->baffles->InletSpacing = 16.5;
  d.side->baffles->TubeLength = 120;
  const BaffleSet set = DesignBaffles(d, answers, kData);
  ASSERT_TRUE(set) << set.message;
  ASSERT_FALSE(set.tieRods.empty());
  const double t = set.thickness.value;
  int spacers = 0;
  for (const Point& rod : set.tieRods) {
    SCOPED_TRACE(std::to_string(rod.x) + ", " + std::to_string(rod.y));
    const RodSpacers s = SpacersOf(set, rod);
    ASSERT_GT(s.baffles, 0);
    // Walking the rod: each spacer, then half a baffle reaches the next
    // baffle's middle plane the rod passes through.
    double at = 0;
    std::size_t k = 0;
    for (const double length : s.lengths) {
      EXPECT_GT(length, 0);
      at += length + t / 2;
      while (k < set.stack.positions.size() && set.stack.positions[k] + 1e-9 < at) ++k;
      ASSERT_LT(k, set.stack.positions.size());
      EXPECT_NEAR(at, set.stack.positions[k], 1e-9);
      at += t / 2;
    }
    EXPECT_NEAR(at - t / 2, s.lastBaffle, 1e-9);
    spacers += static_cast<int>(s.lengths.size());
  }
  int listed = 0, rods = 0;
  for (const output::BomItem& i : BillOfMaterials(set)) {
    if (i.item == "spacer") listed += i.quantity;
    if (i.item == "tie rod") rods += i.quantity;
  }
  EXPECT_EQ(listed, spacers);
  EXPECT_EQ(rods, static_cast<int>(set.tieRods.size()));
}

TEST(BaffleCheckLines, TheSpanCheckFlagsASpacingOverTheTablesLimit) {
  struct Case {
    double spacing;
    const char* verdict;
    double hole;
  };
  // 3/4 in. steel tubes: 60 in. at most. Window tubes rest on every other
  // baffle: twice the spacing.
  const Case cases[] = {{24, "within", 0.75 + 1.0 / 64},
                        {30, "within", 0.75 + 1.0 / 64},
                        {30.5, "ABOVE THE LIMIT", 0.75 + 1.0 / 64},
                        {18, "within", 0.75 + 1.0 / 32}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spacing);
    layout::FixedAnswer answers(false);
    const BaffleSet set =
        DesignBaffles(BundleDesign(c.spacing, design::CutOrientation::Horizontal), answers, kData);
    ASSERT_TRUE(set) << set.message;
    EXPECT_EQ(set.longestSpan, 2 * c.spacing);
    EXPECT_EQ(set.tubeHoleDiameter, c.hole);
    const std::vector<std::string> lines = output::BaffleCheckLines(set);
    const auto span = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
      return line.rfind("Longest unsupported tube span", 0) == 0;
    });
    ASSERT_NE(span, lines.end());
    EXPECT_NE(span->find("limit 60 in: " + std::string(c.verdict)), std::string::npos) << *span;
    ASSERT_NE(span + 1, lines.end());
    EXPECT_EQ(span[1], "  TEMA RCB-4.52, 0.750 in. tubes, steel");
    for (const std::string& line : lines) EXPECT_LE(line.size(), 76u) << line;
  }
}

TEST(DesignBaffles, RefusesWhatTheTablesDoNotHold) {
  layout::FixedAnswer answers(false);
  design::Design d = BundleDesign(12, design::CutOrientation::Horizontal);
  d.record.TubeOD = 0.8f;
  EXPECT_NE(DesignBaffles(d, answers, kData).message.find("no unsupported span (TEMA RCB-4.52)"),
            std::string::npos);
  d = BundleDesign(12, design::CutOrientation::Horizontal);
  d.side->baffles->Spacing.reset();
  EXPECT_EQ(DesignBaffles(d, answers, kData).message,
            "the side file's [baffles] table gives no spacing");
  d.side->baffles.reset();
  EXPECT_EQ(DesignBaffles(d, answers, kData).outcome, Outcome::Refused);
}

bool Installed(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs `command` with its output to `log`; its exit code.
int RunTool(const std::string& command, const std::string& log) {
  const int status = std::system((command + " >'" + log + "' 2>&1 </dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class PlateFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    layout::FixedAnswer answers(false);
    set_ = DesignBaffles(BundleDesign(12, design::CutOrientation::Horizontal), answers, kData);
    ASSERT_TRUE(set_) << set_.message;
    plate_ = PlateDrawingOf(set_, 2);
  }
  TempDir dir_;
  BaffleSet set_;
  output::PlateDrawing plate_;
};

TEST_F(PlateFiles, RefusesAnUnknownEndingAndANumberOutOfTheStack) {
  EXPECT_NE(MakePlateFile(set_, 1, "B.txt", output::LengthUnit::Inch)
                .message.find("the file must end in .dxf"),
            std::string::npos);
  EXPECT_EQ(MakePlateFile(set_, 6, "B.dxf", output::LengthUnit::Inch).message,
            "--number must be 1 to 5: the bundle has 5 baffles");
  EXPECT_FALSE(std::ifstream("B.dxf").good());
}

TEST_F(PlateFiles, EzdxfAuditsTheDrawingAndFindsEveryHole) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' 2>/dev/null") != 0)
    GTEST_SKIP() << "ezdxf (Debian python3-ezdxf) is not installed";
  ASSERT_TRUE(MakePlateFile(set_, 2, "B2.DXF", output::LengthUnit::Inch));
  test::WriteFile("audit.py",
                  "import ezdxf, collections\n"
                  "doc = ezdxf.readfile('B2.DXF')\n"
                  "a = doc.audit()\n"
                  "print('errors', len(a.errors))\n"
                  "c = collections.Counter((e.dxftype(), e.dxf.layer) for e in doc.modelspace())\n"
                  "for k in sorted(c): print(k[0], k[1], c[k])\n");
  ASSERT_EQ(RunTool("/usr/bin/python3 audit.py", "audit.log"), 0) << ReadFile("audit.log");
  const std::string log = ReadFile("audit.log");
  EXPECT_NE(log.find("errors 0\n"), std::string::npos) << log;
  EXPECT_NE(log.find("CIRCLE TUBE_HOLES " + std::to_string(plate_.tubeHoles.size()) + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("CIRCLE TIE_RODS " + std::to_string(plate_.tieRodHoles.size()) + "\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("ARC BAFFLE 1\nCIRCLE"), std::string::npos) << log;
  EXPECT_NE(log.find("LINE NOTCHES " + std::to_string(3 * plate_.notches.size()) + "\n"),
            std::string::npos)
      << log;
}

TEST_F(PlateFiles, Rs274RunsTheGcodeThroughEveryHole) {
  if (!Installed("rs274")) GTEST_SKIP() << "rs274 (Debian linuxcnc-uspace) is not installed";
  ASSERT_TRUE(MakePlateFile(set_, 2, "B2.ngc", output::LengthUnit::Inch));
  test::WriteFile("tools.tbl", "T1 P1 Z1.1 ;a\nT2 P2 Z1.2 ;b\n");
  ASSERT_EQ(RunTool("HOME='" + dir_.path() + "' rs274 -g -t tools.tbl B2.ngc", "run.log"), 0)
      << ReadFile("run.log");
  // Each hole: the feed down to the depth below the baffle's back face.
  const double depth = set_.thickness.value + 0.3 * plate_.tubeHoleDiameter + 0.05;
  const std::regex feed(R"(STRAIGHT_FEED\(([-0-9.]+), ([-0-9.]+), ([-0-9.]+))");
  std::vector<Point> drilled;
  std::istringstream lines(ReadFile("run.log"));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, feed) && std::fabs(std::stod(m[3]) + depth) < 1e-4)
      drilled.push_back({std::stod(m[1]), std::stod(m[2])});
  }
  ASSERT_EQ(drilled.size(), plate_.tubeHoles.size());
  for (std::size_t i = 0; i < drilled.size(); ++i) {
    EXPECT_NEAR(drilled[i].x, plate_.tubeHoles[i].x, 6e-5);
    EXPECT_NEAR(drilled[i].y, plate_.tubeHoles[i].y, 6e-5);
  }
}

TEST_F(PlateFiles, GerbvReadsBackTheExcellonHolesAndTools) {
  if (!Installed("gerbv")) GTEST_SKIP() << "gerbv is not installed";
  ASSERT_TRUE(MakePlateFile(set_, 2, "B2.drl", output::LengthUnit::Millimetre));
  ASSERT_EQ(RunTool("gerbv -x drill -o B2.out B2.drl", "gerbv.log"), 0) << ReadFile("gerbv.log");
  const std::regex tool(R"(^T(\d+)C([0-9.]+)\s*$)");
  const std::regex hit(R"(^X(-?\d+)Y(-?\d+)\s*$)");
  std::vector<double> diameters;
  std::vector<Point> hits;
  std::istringstream lines(ReadFile("B2.out"));
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, tool)) diameters.push_back(std::stod(m[2]));
    if (std::regex_match(line, m, hit))
      hits.push_back({std::stod(m[1]) / 1e4, std::stod(m[2]) / 1e4});
  }
  ASSERT_EQ(diameters.size(), 2u);
  EXPECT_NEAR(diameters[0], plate_.tubeHoleDiameter, 5e-4 + 1e-9);
  EXPECT_NEAR(diameters[1], plate_.tieRodHoleDiameter, 5e-4 + 1e-9);
  std::vector<Point> expected = plate_.tubeHoles;
  expected.insert(expected.end(), plate_.tieRodHoles.begin(), plate_.tieRodHoles.end());
  ASSERT_EQ(hits.size(), expected.size());
  for (std::size_t i = 0; i < hits.size(); ++i) {
    EXPECT_NEAR(hits[i].x, expected[i].x, 1e-4);
    EXPECT_NEAR(hits[i].y, expected[i].y, 1e-4);
  }
}

}  // namespace
}  // namespace perfo::jobs
