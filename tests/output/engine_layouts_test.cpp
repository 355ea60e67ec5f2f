// The outputs on layouts made by the layout engine: for a table of designs
// (every pattern type, on and off the centre lines, offsets, a no-tube
// window, pass-partition lanes, with and without tie rods), the listing
// lists every tube hole, the drawing matches the records in a real DXF
// reader, and the sort keeps every hole once in serpentine rows whose
// neighbouring holes are one lattice step apart; the drilling estimate's
// rapid travel is never below its lower bound, and the serpentine order
// travels less than the generation order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "design/number_text.hpp"
#include "layout/tube_pattern.hpp"
#include "output/coordinate_listing.hpp"
#include "output/drill_program.hpp"
#include "output/dxf_writer.hpp"
#include "output/pattern_sort.hpp"
#include "output_fixtures.hpp"
#include "support/designs.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::output {
namespace {

using design::DesignData;
using layout::GeometryRecord;
using layout::RecordKind;
using perfo::test::ReadFile;
using perfo::test::ReadRecords;
using perfo::test::TempDir;

struct Design {
  std::string name;
  DesignData data;
};

std::vector<Design> Designs() {
  const DesignData base = perfo::test::TwentyInchShell();
  std::vector<Design> designs;
  const char* kTypes[] = {"", "TRI", "TRIR", "SQ", "SQR"};
  for (std::int16_t type = 1; type <= 4; ++type) {
    DesignData d = base;
    d.PatternType = type;
    designs.push_back({std::string(kTypes[type]) + "_ON", d});
    d.PatternStart = 3;
    d.OffsetMethod = 2;
    d.OffsetX = 0.25;
    d.OffsetY = -0.0217;
    designs.push_back({std::string(kTypes[type]) + "_OFF_OFFSET", d});
    d = base;
    d.PatternType = type;
    d.OffsetMethod = 3;
    d.WindowArea = static_cast<float>(type);
    d.WindowSize = 3.5;
    d.TieRodCount = -1;
    designs.push_back({std::string(kTypes[type]) + "_WINDOW_NO_RODS", d});
    d = base;
    d.PatternType = type;
    d.PatternStart = 1;
    d.HorizontalLane = 0.5;
    d.VerticalLane = 0.625;
    d.TieRodCount = 12;
    designs.push_back({std::string(kTypes[type]) + "_LANES", d});
  }
  return designs;
}

struct Point {
  float x, y;
  friend bool operator<(const Point& a, const Point& b) {
    return a.y != b.y ? a.y < b.y : a.x < b.x;
  }
  friend bool operator==(const Point&, const Point&) = default;
};

// Where a coordinate lands in the sort's single form.
float SingleForm(double v) {
  sys::StringInput in(*design::FormatNumber(v, design::NumberKind::Single));
  return static_cast<float>(*design::ReadNumber(in, design::NumberKind::Single));
}

double Travel(const std::vector<GeometryRecord>& records) {
  double sum = 0;
  const GeometryRecord* last = nullptr;
  for (const GeometryRecord& r : records) {
    if (r.kind != RecordKind::TubeHole) continue;
    if (last != nullptr)
      sum += std::sqrt((r.x - last->x) * (r.x - last->x) + (r.y - last->y) * (r.y - last->y));
    last = &r;
  }
  return sum;
}

// The sorted layout's properties against the calculated one.
void ExpectSorted(const DesignData& design, const std::vector<GeometryRecord>& before,
                  const std::vector<GeometryRecord>& after) {
  std::vector<Point> expected, got, rods;
  for (const GeometryRecord& r : before) {
    if (r.kind == RecordKind::TubeHole) expected.push_back({SingleForm(r.x), SingleForm(r.y)});
    if (r.kind == RecordKind::TieRod)
      rods.push_back({static_cast<float>(r.x), static_cast<float>(r.y)});
  }
  bool inHoles = false;
  std::vector<GeometryRecord> order;
  for (const GeometryRecord& r : after) {
    if (r.kind == RecordKind::TubeHole) {
      inHoles = true;
      order.push_back(r);
      got.push_back({static_cast<float>(r.x), static_cast<float>(r.y)});
    } else {
      EXPECT_FALSE(inHoles) << "a record after the tube holes";
    }
  }
  std::vector<Point> e = expected, g = got;
  std::sort(e.begin(), e.end());
  std::sort(g.begin(), g.end());
  ASSERT_TRUE(e == g) << "the sort lost, doubled or moved holes: " << e.size() << " before, "
                      << g.size() << " after";
  EXPECT_TRUE(std::adjacent_find(g.begin(), g.end()) == g.end()) << "a hole twice";

  const double h = layout::LatticeFor(design.PatternType, design.TubePitch)->h;
  const bool lanes = design.PatternStart == 1 && design.VerticalLane > 0;
  const auto tieRodAt = [&rods](double x, float y) {
    return std::any_of(rods.begin(), rods.end(),
                       [&](const Point& p) { return p.y == y && std::fabs(p.x - x) < 1e-4; });
  };
  int lastDirection[2] = {0, 0};
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    const float y = static_cast<float>(order[i].y);
    while (end < order.size() && static_cast<float>(order[end].y) == y) ++end;
    if (end < order.size()) {
      EXPECT_LT(y, static_cast<float>(order[end].y)) << "rows out of order";
    }
    if (end - i >= 2) {
      const double dir = order[i + 1].x > order[i].x ? 1 : -1;
      int laneGaps = 0;
      for (std::size_t j = i + 1; j < end; ++j) {
        const double step = (order[j].x - order[j - 1].x) * dir;
        ASSERT_GT(step, 0) << "row " << y << " turns back";
        const double steps = step / h;
        if (std::fabs(steps - 1) < 1e-4) continue;
        // A longer step: the lattice places between hold tie rods, or the
        // step crosses the vertical lane.
        bool rodsBetween = std::fabs(steps - std::round(steps)) < 1e-4;
        for (int k = 1; rodsBetween && k < std::lround(steps); ++k) {
          rodsBetween = tieRodAt(order[j - 1].x + dir * k * h, y);
        }
        if (rodsBetween) continue;
        const double ox = design.OffsetX;
        EXPECT_TRUE(lanes && (order[j - 1].x - ox) * (order[j].x - ox) < 0)
            << "row " << y << ": " << order[j - 1].x << " to " << order[j].x << " is " << steps
            << " steps";
        ++laneGaps;
      }
      EXPECT_LE(laneGaps, 1) << "row " << y;
      // The rows of each half of the tubesheet run one way and the other in
      // turn.
      int& last = lastDirection[y < 0 ? 0 : 1];
      EXPECT_NE(static_cast<int>(dir), last) << "row " << y << " runs as the row before";
      last = static_cast<int>(dir);
    }
    i = end;
  }
  EXPECT_LT(Travel(after), Travel(before));
}

TEST(EngineLayouts, ListingDrawingAndSortMatchTheCalculation) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> drawings;
  for (const Design& design : Designs()) {
    SCOPED_TRACE(design.name);
    design::Design data{design.data, std::nullopt};
    layout::FixedAnswer answers(false);
    layout::NoProgress progress;
    const layout::PatternResult calc = layout::CalculatePattern(data, answers, progress);
    ASSERT_EQ(calc.outcome, layout::PatternOutcome::Done) << calc.message;
    const std::string calculated = ReadFile(layout::kLayoutFileName);
    const std::vector<GeometryRecord> before = ReadRecords(calculated);
    std::vector<GeometryRecord> holes;
    for (const GeometryRecord& r : before) {
      if (r.kind == RecordKind::TubeHole) holes.push_back(r);
    }
    ASSERT_EQ(static_cast<std::int32_t>(holes.size()), calc.tubeCount);
    ASSERT_GT(holes.size(), 50u);

    // The listing: every hole, in file order, its coordinates exactly.
    const std::string listing = dir / (design.name + ".TXT");
    ASSERT_TRUE(MakeCoordinateListingFile(layout::kLayoutFileName, listing));
    {
      sys::StringInput in(ReadFile(listing));
      for (const GeometryRecord& h : holes) {
        EXPECT_EQ(*design::ReadNumber(in, design::NumberKind::Double), h.x);
        EXPECT_EQ(*design::ReadNumber(in, design::NumberKind::Double), h.y);
      }
      EXPECT_TRUE(in.AtEnd());
    }

    // The drawings of the calculated and of the sorted layout, for the
    // real reader below.
    const std::string name = dir / design.name;
    std::filesystem::copy_file(layout::kLayoutFileName, name + ".TMP");
    ASSERT_TRUE(MakeDxfFile(name + ".TMP", name + ".DXF"));
    drawings.emplace_back(name + ".TMP", name + ".DXF");

    SortSummary summary;
    ASSERT_TRUE(SortPattern(&summary));
    EXPECT_EQ(summary.tubeHoles, calc.tubeCount);
    const std::string sorted = ReadFile(layout::kLayoutFileName);
    ExpectSorted(data.record, before, ReadRecords(sorted));
    ASSERT_TRUE(SortPattern());
    EXPECT_EQ(ReadFile(layout::kLayoutFileName), sorted) << "sorting a sorted layout changed it";
    std::filesystem::copy_file(layout::kLayoutFileName, name + "_SORTED.TMP");
    ASSERT_TRUE(MakeDxfFile(name + "_SORTED.TMP", name + "_SORTED.DXF"));
    drawings.emplace_back(name + "_SORTED.TMP", name + "_SORTED.DXF");
  }
  std::string report;
  EXPECT_EQ(test::CheckWithEzdxf(drawings, report), 0) << report;
}

TEST(EngineLayouts, DrillingTravelStaysAboveItsBoundAndTheSortShortensIt) {
  TempDir dir;
  for (const Design& design : Designs()) {
    SCOPED_TRACE(design.name);
    design::Design data{design.data, std::nullopt};
    layout::FixedAnswer answers(false);
    layout::NoProgress progress;
    ASSERT_EQ(layout::CalculatePattern(data, answers, progress).outcome,
              layout::PatternOutcome::Done);
    for (const LengthUnit units : {LengthUnit::Inch, LengthUnit::Millimetre}) {
      const DrillSettings settings = DefaultDrillSettings(units);
      const DrillResult generated =
          EstimateDrillingOf(layout::kLayoutFileName, settings, test::ShippedHoleSizes());
      ASSERT_TRUE(generated.status);
      const DrillEstimate& before = generated.estimate;
      ASSERT_GT(before.holes, 50);
      EXPECT_GE(before.fileTravel, before.lowerBound);
      EXPECT_GT(before.lowerBound, 0);
      ASSERT_TRUE(before.generationTravel);
      EXPECT_EQ(*before.generationTravel, before.fileTravel);
      for (const ToolEstimate& t : before.tools)
        EXPECT_GE(t.tool.travel,
                  static_cast<double>(t.tool.holes - 1) * t.tool.nearestSpacing * (1 - 1e-9));
      EXPECT_GT(before.minutes, 0);

      ASSERT_TRUE(SortPattern());
      const DrillResult sorted =
          EstimateDrillingOf(layout::kLayoutFileName, settings, test::ShippedHoleSizes());
      ASSERT_TRUE(sorted.status);
      const DrillEstimate& after = sorted.estimate;
      EXPECT_EQ(after.holes, before.holes);
      EXPECT_GE(after.fileTravel, after.lowerBound);
      EXPECT_FALSE(after.generationTravel) << "a sorted file has lost the generation order";
      EXPECT_LT(after.fileTravel, before.fileTravel);
      EXPECT_LT(after.tools[0].tool.travel, before.tools[0].tool.travel);
      EXPECT_LT(after.minutes, before.minutes);
      // Back to the generation order for the other unit.
      layout::FixedAnswer again(false);
      data.record = design.data;
      ASSERT_EQ(layout::CalculatePattern(data, again, progress).outcome,
                layout::PatternOutcome::Done);
    }
  }
}

}  // namespace
}  // namespace perfo::output
