#include "layout/pass_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/sys/files.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using design::LaneDirection;
using design::PassArrangement;
using design::PassSettings;
using test::ReadFile;
using test::TempDir;

constexpr double kPi = 3.141592653589793;

struct PassRun {
  PatternResult result;
  std::string layout;  // the layout file's text
  std::vector<GeometryRecord> records;
  bool passFile = false;
};

// Calculates in the current directory.
PassRun Calculate(DesignData d, const std::optional<PassSettings>& passes) {
  FixedAnswer questions(false);
  NoProgress progress;
  PassRun run;
  design::Design whole{d, std::nullopt};
  if (passes) whole.side.emplace().passes = *passes;
  run.result = CalculatePattern(whole, questions, progress);
  EXPECT_EQ(run.result.outcome, PatternOutcome::Done) << run.result.message;
  run.layout = ReadFile(kLayoutFileName);
  run.records = test::ReadRecords(run.layout);
  run.passFile = sys::RegularFileExists(kPassFileName);
  if (run.passFile) {
    // Every plan the calculation writes holds together and reads back.
    LayoutPassesFailure failure;
    const LayoutPasses read = ReadLayoutPasses(failure);
    EXPECT_TRUE(read.fromPassFile) << read.ignored;
    if (run.result.passTable) {
      EXPECT_EQ(read.table.tubes, run.result.passTable->tubes);
    }
  }
  return run;
}

PassSettings Passes(int n, PassArrangement a = PassArrangement::Quadrant,
                    LaneDirection ribbon = LaneDirection::Horizontal) {
  PassSettings s;
  s.Passes = static_cast<std::int16_t>(n);
  s.Arrangement = a;
  s.RibbonLanes = ribbon;
  return s;
}

struct Point {
  double x, y;
};
std::vector<Point> Holes(const PassRun& run) {
  std::vector<Point> holes;
  for (const GeometryRecord& r : run.records)
    if (r.kind == RecordKind::TubeHole) holes.push_back({r.x, r.y});
  return holes;
}
std::vector<Point> Rods(const PassRun& run) {
  std::vector<Point> rods;
  for (const GeometryRecord& r : run.records)
    if (r.kind == RecordKind::TieRod) rods.push_back({r.x, r.y});
  return rods;
}

// Positions compared on a grid of a millionth of an inch.
std::set<std::pair<long long, long long>> Grid(const std::vector<Point>& points) {
  std::set<std::pair<long long, long long>> grid;
  for (const Point& p : points) grid.insert({std::llround(p.x * 1e6), std::llround(p.y * 1e6)});
  return grid;
}

TEST(EqualAreaChords, StripsOfACircleHoldEqualAreas) {
  for (int n : {2, 3, 4, 6, 8}) {
    SCOPED_TRACE(n);
    const std::vector<double> chords = EqualAreaChords(n);
    ASSERT_EQ(chords.size(), static_cast<std::size_t>(n - 1));
    // Area of the unit circle below a chord at u, by the midpoint rule.
    auto below = [](double u) {
      const int steps = 200000;
      double area = 0;
      for (int i = 0; i < steps; ++i) {
        const double t = -1 + (u + 1) * (i + 0.5) / steps;
        area += 2 * std::sqrt(1 - t * t) * (u + 1) / steps;
      }
      return area;
    };
    for (int k = 1; k < n; ++k) EXPECT_NEAR(below(chords[k - 1]), kPi * k / n, 1e-6);
    EXPECT_TRUE(std::is_sorted(chords.begin(), chords.end()));
  }
  // The quadrant lanes of six and eight passes are the equal-area chords of
  // a half circle cut in three and two: 0.265 and 0.404 of the radius.
  EXPECT_NEAR(EqualAreaChords(4)[2], kEightPassLane, 5e-4);
  const double six = [] {
    double lo = 0, hi = 1;
    for (int i = 0; i < 100; ++i) {
      const double m = (lo + hi) / 2;
      (m * std::sqrt(1 - m * m) + std::asin(m) < kPi / 6 ? lo : hi) = m;
    }
    return lo;
  }();
  EXPECT_NEAR(six, kSixPassLane, 5e-4);
}

TEST(PassOf, NumbersThePassesInFlowOrder) {
  auto lane = [](LaneAxis axis, double at) {
    PartitionLane l;
    l.axis = axis;
    l.at = at;
    return l;
  };
  const LaneAxis H = LaneAxis::Horizontal, V = LaneAxis::Vertical;
  struct Case {
    const char* name;
    PassPlan plan;
    std::vector<std::pair<Point, int>> holes;
  };
  const Case cases[] = {
      {"one pass", PassPlan{}, {{{3, 4}, 1}, {{-3, -4}, 1}}},
      {"two, horizontal",
       PassPlan{2, PassArrangement::Quadrant, lane(H, 0), {}},
       {{{3, 1}, 1}, {{-3, -1}, 2}}},
      {"two, vertical",
       PassPlan{2, PassArrangement::Quadrant, lane(V, 0.5), {}},
       {{{0, 1}, 1}, {{1, -1}, 2}}},
      {"four",
       PassPlan{4, PassArrangement::Quadrant, lane(H, 0), {lane(V, 0)}},
       {{{-1, 1}, 1}, {{1, 1}, 2}, {{1, -1}, 3}, {{-1, -1}, 4}}},
      {"six",
       PassPlan{6, PassArrangement::Quadrant, lane(H, 0), {lane(V, -2), lane(V, 2)}},
       {{{-3, 1}, 1}, {{0, 1}, 2}, {{3, 1}, 3}, {{3, -1}, 4}, {{0, -1}, 5}, {{-3, -1}, 6}}},
      {"six turned",
       PassPlan{6, PassArrangement::Quadrant, lane(V, 0), {lane(H, -2), lane(H, 2)}},
       {{{-1, 3}, 1}, {{-1, 0}, 2}, {{-1, -3}, 3}, {{1, -3}, 4}, {{1, 0}, 5}, {{1, 3}, 6}}},
      {"eight",
       PassPlan{8, PassArrangement::Quadrant, lane(H, 0), {lane(V, -2), lane(V, 0), lane(V, 2)}},
       {{{-3, 1}, 1},
        {{-1, 1}, 2},
        {{1, 1}, 3},
        {{3, 1}, 4},
        {{3, -1}, 5},
        {{1, -1}, 6},
        {{-1, -1}, 7},
        {{-3, -1}, 8}}},
      {"ribbon of four",
       PassPlan{4, PassArrangement::Ribbon, std::nullopt, {lane(H, -2), lane(H, 0), lane(H, 2)}},
       {{{0, 3}, 1}, {{5, 1}, 2}, {{-5, -1}, 3}, {{0, -3}, 4}}},
      {"vertical ribbon of four",
       PassPlan{4, PassArrangement::Ribbon, std::nullopt, {lane(V, -2), lane(V, 0), lane(V, 2)}},
       {{{-3, 0}, 1}, {{-1, 5}, 2}, {{1, -5}, 3}, {{3, 0}, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [p, pass] : c.holes) {
      SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y));
      EXPECT_EQ(PassOf(c.plan, p.x, p.y), pass);
    }
  }
}

TEST(PassTableLines, UnbalanceAndItsWarning) {
  EXPECT_EQ(PassTableLines(PassTable{{100, 98}}),
            (std::vector<std::string>{"Tubes per pass", "Pass 1: 100", "Pass 2: 98",
                                      "Unbalance (max - min) / mean: 2.0 %"}));
  const std::vector<std::string> lines = PassTableLines(PassTable{{50, 56, 50, 50}});
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[5], "Unbalance (max - min) / mean: 11.7 %");
  EXPECT_EQ(lines[6], "Warning: the passes differ by more than 5 % of the mean");
  EXPECT_EQ(PassTableLines(PassTable{{0}}).back(), "Unbalance (max - min) / mean: 0.0 %");
}

// The published 45-degree examples: a bundle of 1.184 m outer tube limit,
// 28 mm tubes, on the tube-at-the-centre lattice.
DesignData PublishedBundle(double pitchMillimetres) {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 50;
  d.ShellID = 47.5;
  d.OuterTubeLimit = 1184 / 25.4;
  d.TubeOD = static_cast<float>(28 / 25.4);
  d.TubePitch = pitchMillimetres / 25.4;
  d.PatternType = static_cast<std::int16_t>(design::PatternType::SquareRotated);
  d.PatternStart = static_cast<std::int16_t>(design::PatternStart::OnCentreLines);
  d.TieRodCount = 2;  // a count without tie-rod places: tubes only
  d.TieRodDia = 0.5f;
  return d;
}

TEST(CalculatePattern, PublishedTubeCountsOfOneToEightPasses) {
  TempDir dir;
  struct Case {
    double pitch;
    int passes;
    std::int32_t tubes;
  };
  const Case cases[] = {{36, 1, 805}, {36, 2, 782}, {36, 4, 760}, {36, 6, 698}, {36, 8, 680},
                        {35, 1, 861}, {35, 2, 838}, {35, 4, 816}, {35, 6, 750}, {35, 8, 732}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pitch) + " mm pitch, " + std::to_string(c.passes) + " passes");
    const PassRun run = Calculate(PublishedBundle(c.pitch), Passes(c.passes));
    EXPECT_EQ(run.result.tubeCount, c.tubes);
    ASSERT_TRUE(run.result.passTable);
    EXPECT_EQ(run.result.passTable->tubes.size(), static_cast<std::size_t>(c.passes));
    EXPECT_EQ(run.result.passTable->Total(), c.tubes);
  }
}

// Which pattern types give up only the nearest lattice line to a lane: the
// 30-degree lattice to a horizontal lane, the 60-degree one to a vertical
// lane (both then cross lines 0.866 pitch apart), the square to both.
bool NearestLineOnly(std::int16_t type, LaneAxis axis) {
  switch (type) {
    case 1:
      return axis == LaneAxis::Horizontal;
    case 2:
      return axis == LaneAxis::Vertical;
    case 3:
      return true;
    default:
      return false;
  }
}

struct BruteLane {
  LaneAxis axis;
  double at;
  double width;
};

// The lanes of an arrangement for a field whose lanes all take lines out.
std::vector<BruteLane> LanesOf(const PassSettings& s, double radius, double hWidth, double vWidth) {
  const LaneAxis H = LaneAxis::Horizontal, V = LaneAxis::Vertical;
  std::vector<BruteLane> lanes;
  if (s.Arrangement == PassArrangement::Ribbon) {
    const LaneAxis axis = s.RibbonLanes == LaneDirection::Vertical ? V : H;
    for (double u : EqualAreaChords(s.Passes))
      lanes.push_back({axis, u * radius, axis == H ? hWidth : vWidth});
    return lanes;
  }
  if (s.Passes >= 2) lanes.push_back({H, 0, hWidth});
  if (s.Passes == 4 || s.Passes == 8) lanes.push_back({V, 0, vWidth});
  if (s.Passes == 6) {
    lanes.push_back({V, 0.265 * radius, vWidth});
    lanes.push_back({V, -0.265 * radius, vWidth});
  }
  if (s.Passes == 8) {
    lanes.push_back({V, 0.404 * radius, vWidth});
    lanes.push_back({V, -0.404 * radius, vWidth});
  }
  return lanes;
}

// Takes out of `points` the lattice lines each lane crosses, finding the
// lines by sorting the points' distinct coordinates across the lane.
std::vector<Point> TakeLines(const std::vector<Point>& points, const std::vector<BruteLane>& lanes,
                             std::int16_t type, double tube) {
  std::vector<bool> gone(points.size(), false);
  for (const BruteLane& lane : lanes) {
    auto across = [&](const Point& p) { return lane.axis == LaneAxis::Horizontal ? p.y : p.x; };
    std::map<long long, double> lines;  // by the coordinate on a fine grid
    for (const Point& p : points) lines.emplace(std::llround(across(p) * 1e7), across(p));
    std::vector<double> line;
    for (const auto& [key, u] : lines) line.push_back(u);
    std::set<long long> taken;
    auto take = [&](double u) { taken.insert(std::llround(u * 1e7)); };
    const auto above = std::lower_bound(line.begin(), line.end(), lane.at - 1e-9);
    if (NearestLineOnly(type, lane.axis)) {
      double best = INFINITY;
      for (double u : line) best = std::min(best, std::fabs(u - lane.at));
      for (double u : line)
        if (std::fabs(u - lane.at) <= best + 1e-9) take(u);
    } else {
      if (above != line.end()) take(*above);
      if (above != line.end() && std::fabs(*above - lane.at) < 1e-9) {
        // The lane lies on a line: that line alone.
      } else if (above != line.begin()) {
        take(*(above - 1));
      }
    }
    for (double u : line)
      if (std::fabs(u - lane.at) < (lane.width + tube) / 2) take(u);
    for (std::size_t i = 0; i < points.size(); ++i)
      if (taken.count(std::llround(across(points[i]) * 1e7))) gone[i] = true;
  }
  std::vector<Point> kept;
  for (std::size_t i = 0; i < points.size(); ++i)
    if (!gone[i]) kept.push_back(points[i]);
  return kept;
}

// Every point of the pattern's lattice inside the outer tube limit, found
// by walking a square of lattice indices: the lattice with a tube on the
// centre lines (start 2) or half a pitch off them (start 3).
std::vector<Point> LatticePoints(const DesignData& d) {
  const Lattice l = *LatticeFor(d.PatternType, d.TubePitch);
  const double r = static_cast<double>(static_cast<float>(static_cast<double>(d.TubeOD) / 2));
  const double R = d.OuterTubeLimit / 2;
  const bool off = d.PatternStart == 3;
  const bool square = d.PatternType == 3;
  std::vector<Point> points;
  const int n = static_cast<int>(R / std::min(l.h, l.v)) * 2 + 4;
  for (int j = -n; j <= n; ++j) {
    for (int k = -n; k <= n; ++k) {
      double x = k * l.h, y = j * l.v;
      if (square) {
        if (off) x += l.h / 2, y += l.v / 2;
      } else {
        const bool shifted = (j % 2 != 0) != off;
        if (shifted) x += l.h / 2;
      }
      x += d.OffsetX;
      y += d.OffsetY;
      if (std::sqrt(x * x + y * y) + r <= R) points.push_back({x, y});
    }
  }
  return points;
}

TEST(CalculatePattern, AgreesWithABruteForceCountOfEveryPatternAndPassCount) {
  TempDir dir;
  const char* kTypes[] = {"", "30 degrees", "60 degrees", "90 degrees", "45 degrees"};
  std::vector<std::pair<std::string, PassSettings>> arrangements;
  for (int n : {1, 2, 4, 6, 8})
    arrangements.push_back({"quadrant " + std::to_string(n), Passes(n)});
  for (int n : {4, 6, 8}) {
    arrangements.push_back({"ribbon " + std::to_string(n), Passes(n, PassArrangement::Ribbon)});
    arrangements.push_back({"vertical ribbon " + std::to_string(n),
                            Passes(n, PassArrangement::Ribbon, LaneDirection::Vertical)});
  }
  PassSettings wide = Passes(8);
  wide.HorizontalLaneWidth = 1.25;
  wide.VerticalLaneWidth = 0.3;
  arrangements.push_back({"quadrant 8, lanes of their own width", wide});
  for (std::int16_t type = 1; type <= 4; ++type) {
    for (std::int16_t start : std::initializer_list<std::int16_t>{2, 3}) {
      for (bool offset : {false, true}) {
        DesignData d = design::ClearedDesignData();
        d.TubesheetOD = 25;
        d.ShellID = 20;
        d.OuterTubeLimit = 19.25;
        d.TubeOD = 0.75f;
        d.TubePitch = 0.9375;
        d.PatternType = type;
        d.PatternStart = start;
        d.TieRodCount = 2;
        if (offset) {
          d.OffsetMethod = 2;
          d.OffsetX = 0.2;
          d.OffsetY = -0.3;
        }
        const std::vector<Point> lattice = LatticePoints(d);
        for (const auto& [name, settings] : arrangements) {
          SCOPED_TRACE(std::string(kTypes[type]) + ", start " + std::to_string(start) +
                       (offset ? ", offset, " : ", ") + name);
          const PassRun run = Calculate(d, settings);
          const double radius = (d.OuterTubeLimit - 0.75) / 2;
          const std::vector<Point> expected =
              TakeLines(lattice,
                        LanesOf(settings, radius, settings.HorizontalLaneWidth.value_or(0),
                                settings.VerticalLaneWidth.value_or(0)),
                        type, 0.75);
          EXPECT_EQ(run.result.tubeCount, static_cast<std::int32_t>(expected.size()));
          EXPECT_TRUE(Grid(Holes(run)) == Grid(expected));
          ASSERT_TRUE(run.result.passTable);
          EXPECT_EQ(run.result.passTable->Total(), run.result.tubeCount);
        }
      }
    }
  }
}

// A design with the engine's own lanes: lanes beyond them take their lines
// out of the field the design lays out without passes.
TEST(CalculatePattern, FurtherLanesTakeLinesBesideTheDesignsOwnLanes) {
  TempDir dir;
  for (std::int16_t type = 1; type <= 4; ++type) {
    for (const auto& [h, v] : {std::pair{0.5, 0.0}, std::pair{0.5, 0.625}}) {
      DesignData d = design::ClearedDesignData();
      d.TubesheetOD = 25;
      d.ShellID = 20;
      d.OuterTubeLimit = 19.25;
      d.TubeOD = 0.75f;
      d.TubePitch = 1;
      d.PatternType = type;
      d.PatternStart = 1;
      d.HorizontalLane = h;
      d.VerticalLane = v;
      d.TieRodCount = 2;
      const std::vector<Point> today = Holes(Calculate(d, std::nullopt));
      const double radius = (d.OuterTubeLimit - 0.75) / 2;
      struct Arrangement {
        const char* name;
        PassSettings settings;
        std::vector<BruteLane> further;
      };
      const LaneAxis H = LaneAxis::Horizontal, V = LaneAxis::Vertical;
      const std::vector<double> four = EqualAreaChords(4);
      std::vector<Arrangement> arrangements = {
          {"quadrant 6", Passes(6), {{V, 0.265 * radius, v}, {V, -0.265 * radius, v}}},
          {"ribbon 4",
           Passes(4, PassArrangement::Ribbon),
           {{H, four[0] * radius, h}, {H, four[2] * radius, h}}},
      };
      if (v > 0) {
        arrangements.push_back(
            {"quadrant 8", Passes(8), {{V, 0.404 * radius, v}, {V, -0.404 * radius, v}}});
      }
      for (const Arrangement& a : arrangements) {
        SCOPED_TRACE("type " + std::to_string(type) + " lanes " + std::to_string(h) + " " +
                     std::to_string(v) + " " + a.name);
        const PassRun run = Calculate(d, a.settings);
        const std::vector<Point> expected = TakeLines(today, a.further, type, 0.75);
        EXPECT_EQ(run.result.tubeCount, static_cast<std::int32_t>(expected.size()));
        EXPECT_TRUE(Grid(Holes(run)) == Grid(expected));
        ASSERT_TRUE(run.result.passTable);
        EXPECT_EQ(run.result.passTable->Total(), run.result.tubeCount);
      }
    }
  }
}

TEST(CalculatePattern, OneTwoAndFourQuadrantPassesLayOutAsToday) {
  TempDir dir;
  struct Case {
    const char* name;
    double h, v;
    std::int16_t rods;
  };
  const Case cases[] = {{"horizontal lane", 0.5, 0, 6},
                        {"vertical lane", 0, 0.625, 12},
                        {"both lanes", 0.5, 0.625, 8},
                        {"no lanes", 0, 0, 4}};
  for (std::int16_t type = 1; type <= 4; ++type) {
    for (const Case& c : cases) {
      DesignData d = design::ClearedDesignData();
      d.TubesheetOD = 25;
      d.ShellID = 20;
      d.TubeOD = 0.75f;
      d.TubePitch = 1;
      d.PatternType = type;
      d.PatternStart = 1;
      d.HorizontalLane = c.h;
      d.VerticalLane = c.v;
      d.TieRodCount = c.rods;
      const PassRun today = Calculate(d, std::nullopt);
      EXPECT_FALSE(today.passFile);
      std::vector<int> counts = {1};
      if (c.h > 0 || c.v > 0) counts.push_back(2);
      if (c.h > 0 && c.v > 0) counts.push_back(4);
      for (int n : counts) {
        SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type) + ", " +
                     std::to_string(n) + " passes");
        const PassRun run = Calculate(d, Passes(n));
        EXPECT_TRUE(run.layout == today.layout);
        EXPECT_TRUE(run.passFile);
        ASSERT_TRUE(run.result.passTable);
        EXPECT_EQ(run.result.passTable->Total(), today.result.tubeCount);
        // A ribbon of two horizontal lanes is the quadrant's two passes.
        if (n == 2 && c.h > 0) {
          EXPECT_TRUE(Calculate(d, Passes(2, PassArrangement::Ribbon)).layout == today.layout);
        }
      }
    }
  }
}

TEST(CalculatePattern, TieRodInATakenRowGoesToTheNextRowEnd) {
  TempDir dir;
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 25;
  d.ShellID = 20;
  d.OuterTubeLimit = 19;
  d.TubeOD = 0.75f;
  d.TubePitch = 1;
  d.PatternType = 1;
  d.PatternStart = 2;
  d.TieRodCount = 8;  // rods near 22.5 and 67.5 degrees in each quadrant
  d.TieRodDia = 0.5f;
  const PassRun today = Calculate(d, std::nullopt);
  const PassRun ribbon = Calculate(d, Passes(4, PassArrangement::Ribbon));
  const std::vector<Point> rods = Rods(ribbon);
  EXPECT_EQ(rods.size(), Rods(today).size());
  // The rows the lanes took: rows of today's holes with no hole left.
  std::set<long long> rows, left;
  for (const Point& p : Holes(today)) rows.insert(std::llround(p.y * 1e6));
  for (const Point& p : Holes(ribbon)) left.insert(std::llround(p.y * 1e6));
  std::set<long long> taken;
  for (long long y : rows)
    if (!left.count(y)) taken.insert(y);
  ASSERT_FALSE(taken.empty());
  for (const Point& p : rods)
    EXPECT_FALSE(taken.count(std::llround(p.y * 1e6))) << p.x << ", " << p.y;
  // At least one rod of today stood in a taken row.
  bool rodInTakenRow = false;
  for (const Point& p : Rods(today))
    rodInTakenRow = rodInTakenRow || taken.count(std::llround(p.y * 1e6)) > 0;
  EXPECT_TRUE(rodInTakenRow);
}

TEST(PassFile, BelongsOnlyToTheLayoutOfItsTubeCount) {
  TempDir dir;
  const PassRun run = Calculate(PublishedBundle(36), Passes(6));
  ASSERT_TRUE(run.passFile);
  LayoutPassesFailure failure;
  const LayoutPasses passes = ReadLayoutPasses(failure);
  EXPECT_EQ(failure.error, sys::ErrorCode::None);
  EXPECT_TRUE(passes.fromPassFile);
  EXPECT_EQ(passes.table.tubes, run.result.passTable->tubes);
  EXPECT_EQ(passes.plan.strips.size(), 2u);
  // Drawn midway between the two columns each lane took.
  const double column = 36 / 25.4 * std::sqrt(2.0) / 2;
  for (const PartitionLane& l : passes.plan.strips)
    EXPECT_NEAR(std::fabs(std::fmod(std::fabs(l.at), column) - column / 2), 0, 1e-9);

  const sys::Result<PassFileRead> other = ReadPassFile(run.result.tubeCount + 1);
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->file);
  EXPECT_EQ(other->ignored, "");

  // A design without a side file removes the pass file of the last layout.
  const PassRun plain = Calculate(PublishedBundle(36), std::nullopt);
  EXPECT_FALSE(plain.passFile);
  const LayoutPasses one = ReadLayoutPasses(failure);
  EXPECT_FALSE(one.fromPassFile);
  EXPECT_EQ(one.table.tubes, std::vector<std::int32_t>{805});
}

// A pass file planted beside a layout is input like any other: one whose
// lanes do not make its pass count, or that holds anything but the lines of
// a pass file, is not taken (the layout is one pass) and says why.
TEST(PassFile, OneThatDoesNotHoldTogetherIsIgnored) {
  TempDir dir;
  const PassRun run = Calculate(PublishedBundle(36), Passes(2));
  ASSERT_TRUE(run.passFile);
  const std::string count = std::to_string(run.result.tubeCount);
  const std::string head = "Passes, 2 \r\nArrangement, Quadrant\r\nTubeCount, " + count + " \r\n";
  const std::string split = "Split, Horizontal, 0 , .625 , 1 \r\n";
  const std::string strip = "Strip, Vertical, 1 , .625 , 0 \r\n";
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // a part of the reason; nullptr: taken
  };
  const Case cases[] = {
      {"as written", head + split, nullptr},
      {"three strips for two ribbon passes",
       "Passes, 2 \r\nArrangement, Ribbon\r\nTubeCount, " + count + " \r\n" + strip + strip +
           strip,
       "3 lanes where 2 passes have 1 lane"},
      {"strips beside a two-pass split", head + split + strip, "1 lane where 2 passes have 0"},
      {"no split", head, "no halving lane"},
      {"two splits", head + split + split, "a second Split"},
      {"a split of one pass", "Passes, 1 \r\nTubeCount, " + count + " \r\n" + split,
       "a halving lane for 1 passes"},
      {"three passes", "Passes, 3 \r\nTubeCount, " + count + " \r\n", "1, 2, 4, 6 or 8"},
      {"a huge pass count", "Passes, 1E+30 \r\nTubeCount, " + count + " \r\n", "number range"},
      {"a second pass count", head + split + "Passes, 8 \r\n", "a second Passes"},
      {"a lane of no axis", head + "Split, Diagonal, 0 , .625 , 1 \r\n", "\"Diagonal\""},
      {"a negative width", head + "Split, Horizontal, 0 , -1 , 1 \r\n", "width"},
      {"a lane cut short", head + "Split, Horizontal, 0 \r\n", "cut short"},
      {"an unknown line", head + split + "Lanes, 9 \r\n", "\"Lanes\""},
      {"an unknown arrangement", "Passes, 2 \r\nArrangement, Spiral\r\nTubeCount, 1 \r\n",
       "Quadrant nor Ribbon"},
      {"no tube count", "Passes, 2 \r\n" + split, "no Passes or no TubeCount"},
      {"random bytes", std::string("\x01\xff\x7f,,,\r\n\0\0", 10), "of no pass file"},
      {"empty", "", "no Passes or no TubeCount"},
      {"strips out of order",
       "Passes, 6 \r\nArrangement, Quadrant\r\nTubeCount, " + count + " \r\n" + split + strip +
           "Strip, Vertical, -1 , .625 , 0 \r\n",
       "out of order"},
      {"strips along the split",
       "Passes, 4 \r\nArrangement, Quadrant\r\nTubeCount, " + count + " \r\n" + split +
           "Strip, Horizontal, 1 , .625 , 0 \r\n",
       "do not cross"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::WriteFile(kPassFileName, c.text);
    LayoutPassesFailure failure;
    const LayoutPasses read = ReadLayoutPasses(failure);
    EXPECT_EQ(failure.error, sys::ErrorCode::None);
    if (c.reason == nullptr) {
      EXPECT_TRUE(read.fromPassFile) << read.ignored;
      EXPECT_EQ(read.table.tubes, run.result.passTable->tubes);
      continue;
    }
    EXPECT_FALSE(read.fromPassFile);
    EXPECT_NE(read.ignored.find(c.reason), std::string::npos) << read.ignored;
    EXPECT_EQ(read.table.tubes, std::vector<std::int32_t>{run.result.tubeCount});
  }
}

// Every plan the calculation makes holds together; plans of a wrong lane
// count do not.
TEST(PlanHoldsTogether, ThePlansOfEveryPassCountAndNoOthers) {
  const DesignData d = PublishedBundle(36);
  const std::optional<Lattice> lattice = LatticeFor(d.PatternType, d.TubePitch);
  ASSERT_TRUE(lattice);
  for (PassArrangement a : {PassArrangement::Quadrant, PassArrangement::Ribbon}) {
    for (LaneDirection ribbon : {LaneDirection::Horizontal, LaneDirection::Vertical}) {
      for (int n : {1, 2, 4, 6, 8}) {
        SCOPED_TRACE(std::to_string(n) + (a == PassArrangement::Ribbon ? " ribbon" : " quadrant"));
        PassPlan plan = PlanPasses(d, Passes(n, a, ribbon), *lattice);
        EXPECT_EQ(PlanHoldsTogether(plan), "");
        plan.strips.push_back(plan.strips.empty() ? PartitionLane{} : plan.strips.back());
        plan.strips.back().at += 1;
        EXPECT_NE(PlanHoldsTogether(plan), "");
      }
    }
  }
}

}  // namespace
}  // namespace perfo::layout
