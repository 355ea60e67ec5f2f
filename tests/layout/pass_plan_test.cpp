#include "layout/pass_plan.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "layout/pass_balance.hpp"
#include "layout/removed_tubes.hpp"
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

// Calculates in the current directory; a refusal fails the test unless
// `mayRefuse`.
PassRun Calculate(DesignData d, const std::optional<PassSettings>& passes, bool mayRefuse = false) {
  FixedAnswer questions(false);
  NoProgress progress;
  PassRun run;
  design::Design whole{d, std::nullopt};
  if (passes) whole.side.emplace().passes = *passes;
  run.result = CalculatePattern(whole, questions, progress);
  if (mayRefuse && run.result.outcome == PatternOutcome::Refused) return run;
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
  // The lanes at the rule's positions, where the published counts and the
  // brute-force counts below put them.
  s.Positions = design::LanePositions::Rule;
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

// Whether the lanes leave a pass without a point: the points counted in the
// cells the horizontal and vertical lanes cut.
bool AnyEmptyPass(const std::vector<Point>& points, const std::vector<BruteLane>& lanes) {
  std::size_t horizontal = 0, vertical = 0;
  for (const BruteLane& l : lanes) (l.axis == LaneAxis::Horizontal ? horizontal : vertical)++;
  std::set<std::pair<int, int>> cells;
  for (const Point& p : points) {
    int above = 0, left = 0;
    for (const BruteLane& l : lanes) {
      if (l.axis == LaneAxis::Horizontal && l.at > p.y) ++above;
      if (l.axis == LaneAxis::Vertical && l.at < p.x) ++left;
    }
    cells.insert({above, left});
  }
  return cells.size() < (horizontal + 1) * (vertical + 1);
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
          const PassRun run = Calculate(d, settings, /*mayRefuse=*/true);
          const double radius = (d.OuterTubeLimit - 0.75) / 2;
          const std::vector<BruteLane> lanes =
              LanesOf(settings, radius, settings.HorizontalLaneWidth.value_or(kDefaultLaneWidth),
                      settings.VerticalLaneWidth.value_or(kDefaultLaneWidth));
          const std::vector<Point> expected = TakeLines(lattice, lanes, type, 0.75);
          // Lanes that leave a pass empty refuse the design.
          const bool empty = AnyEmptyPass(expected, lanes);
          EXPECT_EQ(run.result.outcome == PatternOutcome::Refused, empty) << run.result.message;
          if (empty) continue;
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
      // A further lane without a width of its own is the clear width wide.
      const double hw = h > 0 ? h : kDefaultLaneWidth, vw = v > 0 ? v : kDefaultLaneWidth;
      std::vector<Arrangement> arrangements = {
          {"quadrant 6", Passes(6), {{V, 0.265 * radius, vw}, {V, -0.265 * radius, vw}}},
          {"ribbon 4",
           Passes(4, PassArrangement::Ribbon),
           {{H, four[0] * radius, hw}, {H, four[2] * radius, hw}}},
      };
      if (v > 0) {
        arrangements.push_back(
            {"quadrant 8", Passes(8), {{V, 0.404 * radius, vw}, {V, -0.404 * radius, vw}}});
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

  // Bound to its layout's bytes: for another layout it is no file, and a
  // file of this layout must name its tube count.
  const LayoutDigest now = CurrentLayoutDigest().value();
  const sys::Result<PassFileRead> other =
      ReadPassFile({now.size + 1, now.hash}, run.result.tubeCount);
  ASSERT_TRUE(other);
  EXPECT_FALSE(other->file);
  EXPECT_EQ(other->ignored, "");
  const sys::Result<PassFileRead> miscounted = ReadPassFile(now, run.result.tubeCount + 1);
  ASSERT_TRUE(miscounted);
  EXPECT_FALSE(miscounted->file);
  EXPECT_EQ(miscounted->ignored, "a tube count other than its layout's");

  // A design without a side file removes the pass file of the last layout.
  const PassRun plain = Calculate(PublishedBundle(36), std::nullopt);
  EXPECT_FALSE(plain.passFile);
  const LayoutPasses one = ReadLayoutPasses(failure);
  EXPECT_FALSE(one.fromPassFile);
  EXPECT_EQ(one.table.tubes, std::vector<std::int32_t>{805});
}

// The outputs that only draw or number the passes read the plan alone: the
// same plan as the counting reader, no table, and one pass for a layout the
// pass file does not name.
TEST(PassFile, ThePlanAloneForTheOutputsThatNeedNoTable) {
  TempDir dir;
  (void)Calculate(PublishedBundle(36), Passes(6));
  LayoutPassesFailure failure;
  const LayoutPasses counted = ReadLayoutPasses(failure);
  const LayoutPasses plan = ReadLayoutPassPlan(failure);
  EXPECT_EQ(failure.error, sys::ErrorCode::None);
  ASSERT_TRUE(plan.fromPassFile);
  EXPECT_TRUE(plan.table.tubes.empty());
  ASSERT_EQ(plan.plan.strips.size(), counted.plan.strips.size());
  for (std::size_t i = 0; i < plan.plan.strips.size(); ++i)
    EXPECT_EQ(plan.plan.strips[i].at, counted.plan.strips[i].at);
  // Another layout under the pass file: no plan of it.
  const std::string layout = ReadFile(kLayoutFileName);
  test::WriteFile(kLayoutFileName, layout + " ");
  EXPECT_FALSE(ReadLayoutPassPlan(failure).fromPassFile);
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
  sys::StringOutput bound;
  WriteLayoutLines(bound, {CurrentLayoutDigest().value()});
  const std::string split = "Split, Horizontal, 0 , .625 , 1 \r\n";
  const std::string strip = "Strip, Vertical, 1 , .625 , 0 \r\n";
  struct Case {
    const char* name;
    std::string text;
    const char* reason;  // a part of the reason; nullptr: taken
  };
  const Case cases[] = {
      {"as written", head + split + bound.Text(), nullptr},
      {"bound to another layout", head + split + "Layout, 12 , 0123456789ABCDEF\r\n", ""},
      {"a layout line of no layout", head + split + "Layout, 12 , 01234\r\n", "no layout"},
      {"three strips for two ribbon passes",
       "Passes, 2 \r\nArrangement, Ribbon\r\nTubeCount, " + count + " \r\n" + strip + strip + strip,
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
    if (*c.reason == 0) {
      EXPECT_EQ(read.ignored, "");
    } else {
      EXPECT_NE(read.ignored.find(c.reason), std::string::npos) << read.ignored;
    }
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

// A bundle of 3/4 in. tubes on 15/16 in. without lanes of its own.
DesignData PlainBundle(std::int16_t type, double otl) {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = otl + 6;
  d.ShellID = otl + 1;
  d.OuterTubeLimit = otl;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.PatternType = type;
  d.PatternStart = 2;
  d.TieRodCount = 2;  // tubes only
  d.TieRodDia = 0.5f;
  return d;
}

PassRun CalculateDesign(design::Design design) {
  FixedAnswer questions(false);
  NoProgress progress;
  PassRun run;
  run.result = CalculatePattern(design, questions, progress);
  if (run.result.outcome != PatternOutcome::Done) return run;
  run.layout = ReadFile(kLayoutFileName);
  run.records = test::ReadRecords(run.layout);
  run.passFile = sys::RegularFileExists(kPassFileName);
  return run;
}

design::Design WithSide(const DesignData& d, const PassSettings& passes) {
  design::SideData side;
  side.passes = passes;
  return design::Design{d, side};
}

PassSettings Balanced(int n, PassArrangement a = PassArrangement::Quadrant,
                      LaneDirection ribbon = LaneDirection::Horizontal) {
  PassSettings s = Passes(n, a, ribbon);
  s.Positions = design::LanePositions::Balanced;
  return s;
}

// The clear width of every lane that takes lines out, measured from the
// layout's holes: the nearest hole edges on both sides of the lane's line.
TEST(CalculatePattern, EveryPartitionLaneLeavesItsClearWidth) {
  TempDir dir;
  std::vector<std::pair<std::string, PassSettings>> arrangements;
  for (int n : {2, 4, 6, 8}) arrangements.push_back({"quadrant " + std::to_string(n), Balanced(n)});
  for (int n : {4, 6, 8}) {
    arrangements.push_back({"ribbon " + std::to_string(n), Balanced(n, PassArrangement::Ribbon)});
    arrangements.push_back({"vertical ribbon " + std::to_string(n),
                            Balanced(n, PassArrangement::Ribbon, LaneDirection::Vertical)});
  }
  PassSettings own = Balanced(8);
  own.HorizontalLaneWidth = 1.25;
  own.VerticalLaneWidth = 0.8;
  arrangements.push_back({"quadrant 8, widths of the side file", own});
  for (std::int16_t type = 1; type <= 4; ++type) {
    for (const auto& [name, settings] : arrangements) {
      SCOPED_TRACE("type " + std::to_string(type) + ", " + name);
      const PassRun run = CalculateDesign(WithSide(PlainBundle(type, 30), settings));
      ASSERT_EQ(run.result.outcome, PatternOutcome::Done) << run.result.message;
      const std::vector<Point> holes = Holes(run);
      std::vector<PartitionLane> lanes = run.result.passPlan.strips;
      if (run.result.passPlan.split) lanes.push_back(*run.result.passPlan.split);
      for (const PartitionLane& l : lanes) {
        double below = -INFINITY, above = INFINITY;
        for (const Point& p : holes) {
          const double u = l.axis == LaneAxis::Horizontal ? p.y : p.x;
          if (u < l.at) below = std::max(below, u);
          if (u > l.at) above = std::min(above, u);
        }
        const double clear = l.axis == LaneAxis::Horizontal
                                 ? settings.HorizontalLaneWidth.value_or(kDefaultLaneWidth)
                                 : settings.VerticalLaneWidth.value_or(kDefaultLaneWidth);
        EXPECT_GE(above - below - 0.75, clear - 1e-9) << "lane at " << l.at;
      }
    }
  }
}

// The balanced lanes: never worse than the rule's, and the unbalance of the
// real layout the smallest a brute force over the same candidate positions
// finds (no tie rods, so the field is the lattice itself).
TEST(CalculatePattern, BalancedLanesGiveTheSmallestUnbalance) {
  TempDir dir;
  struct Case {
    const char* name;
    std::int16_t type;
    double otl;
    PassSettings passes;
  };
  const Case cases[] = {
      {"30 degrees, 8 quadrant", 1, 30, Balanced(8)},
      {"90 degrees, 6 quadrant", 3, 26, Balanced(6)},
      {"60 degrees, 6 ribbons", 2, 16, Balanced(6, PassArrangement::Ribbon)},
      {"45 degrees, 4 vertical ribbons", 4, 22,
       Balanced(4, PassArrangement::Ribbon, LaneDirection::Vertical)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DesignData d = PlainBundle(c.type, c.otl);
    const PassRun balanced = CalculateDesign(WithSide(d, c.passes));
    PassSettings rule = c.passes;
    rule.Positions = design::LanePositions::Rule;
    const PassRun ruled = CalculateDesign(WithSide(d, rule));
    ASSERT_EQ(balanced.result.outcome, PatternOutcome::Done);
    ASSERT_EQ(ruled.result.outcome, PatternOutcome::Done);
    EXPECT_LE(balanced.result.passTable->Unbalance(), ruled.result.passTable->Unbalance() + 1e-12);

    // Every combination of the candidates: the rule's position, the five
    // lattice lines around the nearest one and the midpoints between them.
    const Lattice l = *LatticeFor(d.PatternType, d.TubePitch);
    const PassPlan plan = PlanPasses(d, c.passes, l);
    const std::vector<Point> lattice = LatticePoints(d);
    std::vector<std::vector<double>> positions;
    for (const PartitionLane& lane : plan.strips) {
      std::vector<double> at{lane.at};
      if (lane.further) {
        const double s = lane.lineSpacing;
        double nearest = INFINITY;
        for (const Point& p : lattice) {
          const double u = lane.axis == LaneAxis::Horizontal ? p.y : p.x;
          if (std::fabs(u - lane.at) < std::fabs(nearest - lane.at)) nearest = u;
        }
        for (int k = -4; k <= 4; ++k) at.push_back(nearest + k * s / 2);
      }
      positions.push_back(at);
    }
    // The points each lane takes out at each of its positions (the split's
    // once), by the brute-force line rule.
    auto takenBy = [&](const BruteLane& lane) {
      const std::set<std::pair<long long, long long>> kept =
          Grid(TakeLines(lattice, {lane}, d.PatternType, 0.75));
      std::vector<char> taken(lattice.size());
      for (std::size_t q = 0; q < lattice.size(); ++q)
        taken[q] =
            !kept.count({std::llround(lattice[q].x * 1e6), std::llround(lattice[q].y * 1e6)});
      return taken;
    };
    std::vector<char> split(lattice.size(), 0);
    if (plan.split) split = takenBy({plan.split->axis, plan.split->at, plan.split->width});
    std::vector<std::vector<std::vector<char>>> taken(positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k)
      for (double at : positions[k])
        taken[k].push_back(takenBy({plan.strips[k].axis, at, plan.strips[k].width}));
    double best = INFINITY;
    std::vector<std::size_t> pick(positions.size(), 0);
    std::function<void(std::size_t)> walk = [&](std::size_t i) {
      if (i == positions.size()) {
        for (std::size_t k = 1; k < pick.size(); ++k)
          if (!(positions[k][pick[k]] > positions[k - 1][pick[k - 1]])) return;
        std::vector<Point> kept;
        for (std::size_t q = 0; q < lattice.size(); ++q) {
          bool gone = split[q] != 0;
          for (std::size_t k = 0; k < pick.size() && !gone; ++k) gone = taken[k][pick[k]][q] != 0;
          if (!gone) kept.push_back(lattice[q]);
        }
        PassPlan p = plan;
        for (std::size_t k = 0; k < pick.size(); ++k) p.strips[k].at = positions[k][pick[k]];
        PassTable t;
        t.tubes.assign(static_cast<std::size_t>(p.passes), 0);
        for (const Point& q : kept) ++t.tubes[static_cast<std::size_t>(PassOf(p, q.x, q.y) - 1)];
        if (t.Total() > 0) best = std::min(best, t.Unbalance());
        return;
      }
      for (pick[i] = 0; pick[i] < positions[i].size(); ++pick[i]) walk(i + 1);
    };
    walk(0);
    EXPECT_NEAR(balanced.result.passTable->Unbalance(), best, 1e-12);
  }
}

TEST(CalculatePattern, RefusesPassesThatLeaveAPassEmpty) {
  TempDir dir;
  // A layout to keep.
  const PassRun before = CalculateDesign(WithSide(PlainBundle(1, 19.25), Balanced(2)));
  ASSERT_EQ(before.result.outcome, PatternOutcome::Done);
  struct Case {
    const char* name;
    double shell;
    PassSettings passes;
    const char* message;
  };
  const Case cases[] = {
      {"8 in. shell, 8 ribbons", 8, Balanced(8, PassArrangement::Ribbon), "8 passes "},
      {"8 in. shell, 6 ribbons", 8, Balanced(6, PassArrangement::Ribbon), "6 passes "},
      {"6 in. shell, 8 quadrant passes", 6, Balanced(8), "8 passes "},
      {"15.25 in. shell, 8 ribbons by the rule", 15.25, Passes(8, PassArrangement::Ribbon),
       "8 passes "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignData d = PlainBundle(1, 0);
    d.ShellID = c.shell;
    d.TubesheetOD = c.shell + 4;
    d.BaffleClearance = 0.125;
    const PassRun run = CalculateDesign(WithSide(d, c.passes));
    EXPECT_EQ(run.result.outcome, PatternOutcome::Refused);
    EXPECT_EQ(run.result.message.rfind(c.message, 0), 0u) << run.result.message;
    EXPECT_NE(run.result.message.find("passes fit"), std::string::npos) << run.result.message;
    EXPECT_TRUE(ReadFile(kLayoutFileName) == before.layout);
  }
}

TEST(CalculatePattern, UTubeBundleLeavesOutHolesWithoutTheirOtherLeg) {
  TempDir dir;
  DesignData d = PlainBundle(1, 30);
  design::SideData side;
  side.bundle = design::BundleSettings{};
  side.bundle->Head = design::RearHead::U;
  side.inlet = design::ShellInlet{};
  side.inlet->NozzleDiameter = 6;  // takes tubes out at the top only
  for (const PassSettings& passes : {Passes(1), Balanced(2), Balanced(4)}) {
    SCOPED_TRACE(std::to_string(passes.Passes) + " passes");
    side.passes = passes;
    const PassRun run = CalculateDesign(design::Design{d, side});
    ASSERT_EQ(run.result.outcome, PatternOutcome::Done) << run.result.message;
    EXPECT_GT(run.result.inletRemoved, 0);
    EXPECT_GT(run.result.unpairedRemoved, 0);
    const std::vector<Point> holes = Holes(run);
    std::vector<layout::Point> points;
    for (const Point& p : holes) points.push_back({p.x, p.y});
    EXPECT_TRUE(UnpairedHoles(points, 0).empty());
    LayoutReadFailure failure;
    const std::optional<RemovedTubes> removed = ReadLayoutRemovedTubes(failure).tubes;
    ASSERT_TRUE(removed);
    EXPECT_EQ(std::count(removed->reasons.begin(), removed->reasons.end(), RemovedReason::Unpaired),
              run.result.unpairedRemoved);
    EXPECT_EQ(
        std::count(removed->reasons.begin(), removed->reasons.end(), RemovedReason::UnderInlet),
        run.result.inletRemoved);
  }
}

TEST(CalculatePattern, PassToleranceTakesOutTheOutermostTubesOfTheLargerPasses) {
  TempDir dir;
  const DesignData d = PlainBundle(1, 30);
  for (const PassSettings& base : {Balanced(6, PassArrangement::Ribbon), Balanced(8)}) {
    SCOPED_TRACE(std::to_string(base.Passes) + " passes");
    const PassRun free = CalculateDesign(WithSide(d, base));
    ASSERT_EQ(free.result.outcome, PatternOutcome::Done);
    PassSettings held = base;
    held.PassTolerance = free.result.passTable->Unbalance() / 3;
    const PassRun run = CalculateDesign(WithSide(d, held));
    ASSERT_EQ(run.result.outcome, PatternOutcome::Done);
    EXPECT_LE(run.result.passTable->Unbalance(), *held.PassTolerance + 1e-12);
    EXPECT_GT(run.result.balanceRemoved, 0);
    EXPECT_EQ(run.result.tubeCount + run.result.balanceRemoved, free.result.tubeCount);
    LayoutReadFailure failure;
    const std::optional<RemovedTubes> removed = ReadLayoutRemovedTubes(failure).tubes;
    ASSERT_TRUE(removed);
    EXPECT_EQ(
        std::count(removed->reasons.begin(), removed->reasons.end(), RemovedReason::PassBalance),
        run.result.balanceRemoved);
    // Every removed tube lies at least as far out as every kept tube of its pass.
    const PassPlan& plan = run.result.passPlan;
    std::map<int, double> outermostKept;
    for (const Point& p : Holes(run)) {
      const int pass = PassOf(plan, p.x, p.y);
      outermostKept[pass] = std::max(outermostKept[pass], std::hypot(p.x, p.y));
    }
    for (const layout::Point& p : removed->centres)
      EXPECT_GE(std::hypot(p.x, p.y) + 1e-9, outermostKept[PassOf(plan, p.x, p.y)]);
  }
}

}  // namespace
}  // namespace perfo::layout
