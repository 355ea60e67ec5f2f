#include "layout/bundle_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "layout/tube_pattern.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using design::RearHead;

constexpr double kMm = 1 / 25.4;

class Holes final : public FieldSink {
 public:
  void TubeHole(double x, double y) override { holes.push_back({x, y}); }
  void TieRod(double, double) override {}
  std::vector<Point> holes;
};

DesignData Design(std::int16_t type) {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 25;
  d.ShellID = 20;
  d.TubeOD = 0.75f;
  d.TubePitch = 1;
  d.PatternType = type;
  d.PatternStart = 2;
  d.TieRodCount = 2;
  return d;
}

struct Laid {
  PatternResult result;
  std::vector<Point> holes;
};
Laid Count(DesignData d, const design::SideData& side) {
  FixedAnswer q(false);
  Holes sink;
  Laid l;
  design::Design whole{d, side};
  l.result = CountPattern(whole, q, sink);
  EXPECT_EQ(l.result.outcome, PatternOutcome::Done) << l.result.message;
  l.holes = sink.holes;
  return l;
}

TEST(ShellClearance, FixedAndUTubeAsTodayFloatingHeadsByTheCurve) {
  // Sinnott's curves, solved for the bundle: Db = Ds - c(Db).
  const double ds = 1000 * kMm;  // a 1 m shell
  EXPECT_EQ(*ShellClearance(RearHead::L, ds, 0.25, std::nullopt), 0.75);
  EXPECT_EQ(*ShellClearance(RearHead::U, ds, 0.25, std::nullopt), 0.75);
  EXPECT_NEAR(*ShellClearance(RearHead::P, ds, 0.25, std::nullopt) / kMm, 38, 1e-9);
  const double s = *ShellClearance(RearHead::S, ds, 0.25, std::nullopt) / kMm;
  EXPECT_NEAR(s, 50 + 28 * ((1000 - s) / 1000 - 0.2), 1e-9);
  EXPECT_NEAR(s, 70.4, 0.1);
  const double t = *ShellClearance(RearHead::T, ds, 0.25, std::nullopt) / kMm;
  EXPECT_NEAR(t, 88 + 11 * ((1000 - t) / 1000 - 0.2), 1e-9);
  EXPECT_NEAR(t, 95.8, 0.1);
  EXPECT_FALSE(ShellClearance(RearHead::W, ds, 0.25, std::nullopt));
  EXPECT_EQ(*ShellClearance(RearHead::W, ds, 0.25, 2.5), 2.5);
}

TEST(EntranceArea, TemaWorkedExample) {
  // Shell 750 mm, nozzle 146.4 mm, impingement plate (F1 = 0), the free
  // heights 30 and 22.8 mm taken as their mean 26.4 mm.
  const double as = EntranceArea(146.4, 26.4, true, 31.75, 25.4, 1);
  EXPECT_NEAR(as, 3.141592653589793 * 146.4 * 26.4, 1e-9);
  EXPECT_NEAR(as, 12142, 1);
  // Without a plate the gaps between the tubes add to it, by the lattice.
  const double open30 = EntranceArea(146.4, 26.4, false, 31.75, 25.4, 1);
  EXPECT_NEAR(open30 - as, 3.141592653589793 / 4 * 146.4 * 146.4 * (31.75 - 25.4) / 31.75, 1e-6);
  EXPECT_NEAR((EntranceArea(146.4, 26.4, false, 31.75, 25.4, 4) - as) * 0.707, open30 - as, 1e-6);
}

TEST(CountPattern, UTubeBundleHasEveryHoleMirroredAboutTheBendPlane) {
  for (std::int16_t type = 1; type <= 4; ++type) {
    SCOPED_TRACE(type);
    design::SideData side;
    side.bundle = design::BundleSettings{};
    side.bundle->Head = RearHead::U;
    side.bundle->StraightLength = 120;
    const Laid l = Count(Design(type), side);
    const UTubeSchedule u = ScheduleUBends(l.holes, 0, 120);
    // Brute force: every hole's mirror image is a hole.
    std::set<std::pair<long long, long long>> at;
    for (const Point& p : l.holes) at.insert({std::llround(p.x * 1e6), std::llround(p.y * 1e6)});
    for (const Point& p : l.holes)
      EXPECT_TRUE(at.count({std::llround(p.x * 1e6), std::llround(-p.y * 1e6)}))
          << p.x << " " << p.y;
    EXPECT_EQ(u.unpaired, 0);
    EXPECT_EQ(2 * u.uTubes, l.result.tubeCount);
    ASSERT_FALSE(u.bends.empty());
    EXPECT_NEAR(u.bends.front().radius, DefaultBendRadius(0.75), 1e-9);
    EXPECT_NEAR(u.bends.front().developedLength, 240 + 3.141592653589793 * 1.125, 1e-9);
  }
}

// A 0 in the side file is the dialogs' 0: the program's default; a bend
// radius at which the innermost legs would touch is refused with its range.
TEST(CountPattern, SideFileZeroIsTheDefaultAndATooSmallBendIsRefused) {
  struct Case {
    const char* name;
    const char* keys;     // besides rear_head = "U"
    const char* refusal;  // "" for a layout
  };
  const Case cases[] = {
      {"bend radius 0", "bend_radius = 0\n", ""},
      {"shell clearance 0", "shell_clearance = 0\n", ""},
      {"both 0", "bend_radius = 0\nshell_clearance = 0\n", ""},
      {"half the tube", "bend_radius = 0.375\n",
       "bundle.bend_radius must be 0 (by tube) or more than .375 to 1000"},
      {"less than half the tube", "bend_radius = 0.1\n",
       "bundle.bend_radius must be 0 (by tube) or more than .375 to 1000"},
  };
  const design::SideFileRead plain = design::ParseSideFile("[bundle]\nrear_head = \"U\"\n");
  ASSERT_TRUE(plain.Ok());
  const Laid byDefault = Count(Design(1), plain.data);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const design::SideFileRead read =
        design::ParseSideFile(std::string("[bundle]\nrear_head = \"U\"\n") + c.keys);
    ASSERT_TRUE(read.Ok()) << read.problems.front();
    if (*c.refusal == 0) {
      EXPECT_EQ(read.data.bundle, plain.data.bundle);
      const Laid l = Count(Design(1), read.data);
      EXPECT_EQ(l.result.tubeCount, byDefault.result.tubeCount);
      continue;
    }
    design::Design whole{Design(1), read.data};
    FixedAnswer q(false);
    Holes sink;
    const PatternResult r = CountPattern(whole, q, sink);
    EXPECT_EQ(r.outcome, PatternOutcome::Refused);
    EXPECT_EQ(r.message, c.refusal);
  }
  // A free height of 0 is a quarter of the nozzle, as without the key.
  const design::SideFileRead inlet =
      design::ParseSideFile("[shell_inlet]\nnozzle_diameter = 6\nfree_height = 0\n");
  ASSERT_TRUE(inlet.Ok() && inlet.data.inlet);
  EXPECT_FALSE(inlet.data.inlet->FreeHeight);
}

TEST(CountPattern, TubesUnderTheInletAreLeftOut) {
  struct Case {
    const char* name;
    bool plate, bottom;
  };
  for (const Case& c : {Case{"plate on top", true, false}, Case{"no plate on top", false, false},
                        Case{"plate at the bottom", true, true}}) {
    for (std::int16_t type = 1; type <= 4; ++type) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(type));
      const Laid today = Count(Design(type), design::SideData{});
      design::SideData side;
      side.inlet = design::ShellInlet{};
      side.inlet->NozzleDiameter = 6;
      side.inlet->Plate = c.plate;
      side.inlet->Bottom = c.bottom;
      side.inlet->PlateWidth = 8;
      side.inlet->PlateThickness = 0.25;
      const Laid laid = Count(Design(type), side);
      // Brute force: a tube reaches into the rectangle when a point of its
      // circle lies inside it.
      const double h = 1.5, w = c.plate ? 4 : 3, depth = h + (c.plate ? 0.25 : 0);
      auto intrudes = [&](const Point& p) {
        for (int i = 0; i < 3600; ++i) {
          for (double r : {0.0, 0.18, 0.3749}) {
            const double a = i * 3.141592653589793 / 1800;
            const double x = p.x + r * std::cos(a);
            const double y = (c.bottom ? -p.y : p.y) + r * std::sin(a);
            if (std::fabs(x) <= w && y >= 10 - depth) return true;
          }
        }
        return false;
      };
      std::int32_t removed = 0;
      for (const Point& p : today.holes) removed += intrudes(p);
      EXPECT_GT(removed, 0);
      EXPECT_EQ(laid.result.inletRemoved, removed);
      EXPECT_EQ(laid.result.tubeCount, today.result.tubeCount - removed);
      for (const Point& p : laid.holes) EXPECT_FALSE(intrudes(p)) << p.x << " " << p.y;
    }
  }
}

TEST(CountBaffleWindows, CountsAgreeWithTheHolesOnATableOfDesigns) {
  for (std::int16_t type = 1; type <= 4; ++type) {
    for (double cut : {0.15, 0.25, 0.35}) {
      SCOPED_TRACE(std::to_string(type) + " cut " + std::to_string(cut));
      const Laid l = Count(Design(type), design::SideData{});
      const BaffleWindows w = CountBaffleWindows(l.holes, 20, cut, 19.25, 0.75, 0.2);
      std::int32_t top = 0, bottom = 0;
      std::set<long long> rows;
      for (const Point& p : l.holes) {
        if (p.y > 10 - 20 * cut) ++top;
        if (p.y < -(10 - 20 * cut)) ++bottom;
        if (std::fabs(p.y) <= 10 - 20 * cut) rows.insert(std::llround(p.y * 1e6));
      }
      EXPECT_EQ(w.top, top);
      EXPECT_EQ(w.bottom, bottom);
      EXPECT_EQ(w.top + w.bottom + w.both, l.result.tubeCount);
      EXPECT_EQ(w.rowsBetweenTips, static_cast<std::int32_t>(rows.size()));
      EXPECT_EQ(w.sealingStripPairs, static_cast<std::int32_t>(
                                         std::ceil(0.2 * static_cast<double>(rows.size()) - 1e-9)));
      // The estimate lies near the count, not on it.
      EXPECT_NEAR(w.estimatedCrossflowFraction, w.crossflowFraction, 0.1);
    }
  }
}

TEST(CalculatePattern, BundleInputsLeftOutLayOutAsToday) {
  test::TempDir dir;
  FixedAnswer q(false);
  NoProgress progress;
  design::Design a{Design(1), std::nullopt};
  ASSERT_EQ(CalculatePattern(a, q, progress).outcome, PatternOutcome::Done);
  const std::string today = test::ReadFile(kLayoutFileName);
  design::Design b{Design(1), design::SideData{}};
  b.side->bundle = design::BundleSettings{};  // a bundle table without a rear head
  b.side->baffles = design::BaffleCut{};
  ASSERT_EQ(CalculatePattern(b, q, progress).outcome, PatternOutcome::Done);
  EXPECT_TRUE(test::ReadFile(kLayoutFileName) == today);
  EXPECT_EQ(a.record, b.record);
}

TEST(CalculatePattern, FloatingHeadSetsTheOuterTubeLimitLeftToTheProgram) {
  test::TempDir dir;
  FixedAnswer q(false);
  NoProgress progress;
  design::Design d{Design(1), design::SideData{}};
  d.side->bundle = design::BundleSettings{};
  d.side->bundle->Head = RearHead::T;
  ASSERT_EQ(CalculatePattern(d, q, progress).outcome, PatternOutcome::Done);
  const double clearance = *ShellClearance(RearHead::T, 20, 0.1875, std::nullopt);
  EXPECT_LE(d.record.OuterTubeLimit, 20 - clearance + 1e-9);
  EXPECT_GT(d.record.OuterTubeLimit, 20 - clearance - 1);
  design::Design w{Design(1), d.side};
  w.side->bundle->Head = RearHead::W;
  EXPECT_EQ(CalculatePattern(w, q, progress).outcome, PatternOutcome::Refused);
}

}  // namespace
}  // namespace perfo::layout
