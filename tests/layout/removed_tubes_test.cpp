// The removed-tubes file beside the layout: what the calculation took out
// under the shell inlet, checked against the layout of the same design
// without an inlet and against a zone test of the test's own; and a file
// that belongs to no layout any more is not taken.
#include "layout/removed_tubes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "layout/geometry_record.hpp"
#include "layout/tube_pattern.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using test::ReadFile;
using test::TempDir;

// A 20 in. shell of 3/4 in. tubes on a 1 in. pitch, four tie rods.
DesignData Design(std::int16_t type, std::int16_t start) {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 25;
  d.ShellID = 20;
  d.TubeOD = 0.75f;
  d.TubePitch = 1;
  d.PatternType = type;
  d.PatternStart = start;
  d.TieRodCount = 4;
  if (start == 3) d.HorizontalLane = 0.5;
  return d;
}

design::ShellInlet Inlet(bool plate, bool bottom) {
  design::ShellInlet in;
  in.NozzleDiameter = 6;
  in.Bottom = bottom;
  in.Plate = plate;
  in.PlateWidth = 8;
  in.PlateThickness = 0.25;
  return in;
}

PatternResult Calculate(DesignData d, const design::SideData& side) {
  FixedAnswer q(false);
  NoProgress progress;
  design::Design whole{d, side};
  PatternResult r = CalculatePattern(whole, q, progress);
  EXPECT_EQ(r.outcome, PatternOutcome::Done) << r.message;
  return r;
}

using Key = std::pair<long long, long long>;
Key KeyOf(double x, double y) { return {std::llround(x * 1e6), std::llround(y * 1e6)}; }

struct LayoutHoles {
  std::multiset<Key> holes, rods;
  float tubeOD = 0;
};
LayoutHoles ReadLayout() {
  LayoutHoles l;
  for (const GeometryRecord& r : test::ReadRecords(ReadFile(kLayoutFileName))) {
    if (r.kind == RecordKind::TubeHole) {
      l.holes.insert(KeyOf(r.x, r.y));
      l.tubeOD = static_cast<float>(r.diameter);
    }
    if (r.kind == RecordKind::TieRod) l.rods.insert(KeyOf(r.x, r.y));
  }
  return l;
}

// Whether a tube of radius r at (x, y) reaches into the open rectangle
// |x| < w, y1 < y < y2: its centre within the rectangle grown by r along
// one axis, or within r of a corner.
bool Intrudes(double x, double y, double r, double w, double y1, double y2) {
  if (std::fabs(x) < w + r && y > y1 && y < y2) return true;
  if (std::fabs(x) < w && y > y1 - r && y < y2 + r) return true;
  for (double cx : {-w, w}) {
    for (double cy : {y1, y2}) {
      if (std::hypot(x - cx, y - cy) < r) return true;
    }
  }
  return false;
}

TEST(RemovedTubesFile, HolesAndRemovedTubesMakeTheLayoutWithoutTheInlet) {
  struct Case {
    const char* name;
    bool plate, bottom;
  };
  const Case cases[] = {{"plate on top", true, false},
                        {"no plate on top", false, false},
                        {"plate at the bottom", true, true},
                        {"no plate at the bottom", false, true}};
  TempDir dir;
  for (const Case& c : cases) {
    for (std::int16_t type = 1; type <= 4; ++type) {
      for (std::int16_t start = 1; start <= 3; ++start) {
        SCOPED_TRACE(std::string(c.name) + ", type " + std::to_string(type) + ", start " +
                     std::to_string(start));
        const PatternResult plain = Calculate(Design(type, start), design::SideData{});
        EXPECT_FALSE(std::filesystem::exists(kRemovedTubesFileName));
        const LayoutHoles without = ReadLayout();

        design::SideData side;
        side.inlet = Inlet(c.plate, c.bottom);
        const PatternResult r = Calculate(Design(type, start), side);
        const LayoutHoles with = ReadLayout();
        ASSERT_GT(r.inletRemoved, 0);
        EXPECT_EQ(static_cast<std::int32_t>(with.holes.size()), r.tubeCount);
        LayoutReadFailure failure;
        const std::optional<RemovedTubes> removed = ReadLayoutRemovedTubes(failure).tubes;
        ASSERT_EQ(failure.error, sys::ErrorCode::None);
        ASSERT_TRUE(removed);
        EXPECT_EQ(static_cast<std::int32_t>(removed->centres.size()), r.inletRemoved);
        EXPECT_EQ(removed->tubeCount, r.tubeCount);
        EXPECT_EQ(removed->tubeOD, 0.75f);
        EXPECT_EQ(static_cast<std::int32_t>(without.holes.size()), plain.tubeCount);

        // As sets of centres: what the inlet layout holds and what it took
        // out are the layout without the inlet (a tie rod due where a tube
        // was taken out moves to the next row end, in place of a hole).
        std::multiset<Key> all = with.holes;
        all.insert(with.rods.begin(), with.rods.end());
        std::multiset<Key> today = without.holes;
        today.insert(without.rods.begin(), without.rods.end());
        for (const Point& p : removed->centres) {
          const Key k = KeyOf(p.x, p.y);
          EXPECT_EQ(all.count(k), 0u) << p.x << " " << p.y;
          all.insert(k);
        }
        EXPECT_TRUE(all == today);

        // Every removed tube reaches into the zone, no tube of the layout does.
        const double depth = 1.5 + (c.plate ? 0.25 : 0);
        const double w = c.plate ? 4 : 3;
        const double y1 = c.bottom ? -10 : 10 - depth, y2 = c.bottom ? -10 + depth : 10;
        for (const Point& p : removed->centres)
          EXPECT_TRUE(Intrudes(p.x, p.y, 0.375, w, y1, y2)) << p.x << " " << p.y;
        for (const GeometryRecord& rec : test::ReadRecords(ReadFile(kLayoutFileName))) {
          if (rec.kind == RecordKind::TubeHole) {
            EXPECT_FALSE(Intrudes(rec.x, rec.y, 0.375, w, y1, y2)) << rec.x << " " << rec.y;
          }
        }
      }
    }
  }
}

TEST(RemovedTubesFile, AFileOfAnEarlierLayoutIsNotTaken) {
  TempDir dir;
  design::SideData side;
  side.inlet = Inlet(true, false);
  const PatternResult first = Calculate(Design(1, 1), side);
  ASSERT_GT(first.inletRemoved, 0);
  const std::string kept = ReadFile(kRemovedTubesFileName);

  // A layout that takes nothing out removes the file.
  (void)Calculate(Design(1, 1), design::SideData{});
  EXPECT_FALSE(std::filesystem::exists(kRemovedTubesFileName));
  // Put back (as another program or an older one might leave it), it names
  // another layout: not taken, and nothing to say about it.
  test::WriteFile(kRemovedTubesFileName, kept);
  LayoutReadFailure failure;
  const RemovedTubesRead stale = ReadLayoutRemovedTubes(failure);
  EXPECT_FALSE(stale.tubes);
  EXPECT_EQ(stale.ignored, "");
  EXPECT_EQ(failure.error, sys::ErrorCode::None);
  // Bound to this layout, it must still name its tube count and size.
  const LayoutDigest now = CurrentLayoutDigest().value();
  sys::StringInput keptLines(kept);
  RemovedTubes other = *ParseRemovedTubesLines(keptLines).value().tubes;
  other.layouts = {now};
  ASSERT_TRUE(WriteRemovedTubesFile(other));
  EXPECT_EQ(ReadRemovedTubesFile(now, other.tubeCount, 0.75f).value().tubes->centres.size(),
            other.centres.size());
  EXPECT_FALSE(ReadRemovedTubesFile(now, other.tubeCount, 0.625f).value().tubes);
  EXPECT_NE(ReadRemovedTubesFile(now, other.tubeCount + 1, 0.75f).value().ignored, "");

  // A file cut short or with a line of no such file does not hold together.
  for (const char* text : {"TubeOD, .75 \r\nRemoved, 1 , 9 \r\n", "TubeOD, .75 \r\nTube, 1 \r\n",
                           "TubeOD, .75 \r\nTubeCount, 3 \r\nRemoved, 1 , 9 \r\n",
                           "TubeOD, 0 \r\nTubeCount, 3 \r\n", "TubeOD, .75 \r\nTubeCount, -3 \r\n",
                           "TubeOD, .75 \r\nTubeCount, 3 \r\nLayout, 12 , 12345 \r\n"}) {
    SCOPED_TRACE(text);
    test::WriteFile(kRemovedTubesFileName, text);
    const sys::Result<RemovedTubesRead> read = ReadRemovedTubesFile(now, 3, 0.75f);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->tubes);
    EXPECT_NE(read->ignored, "");
  }
}

TEST(RemovedTubesFile, OneThatCannotBeWrittenFailsTheCalculationAndLeavesTheLastLayout) {
  TempDir dir;
  design::SideData four;
  four.passes.Passes = 4;
  (void)Calculate(Design(1, 1), four);
  const std::string last = ReadFile(kLayoutFileName);
  const std::string lastPasses = ReadFile(kPassFileName);
  std::filesystem::create_directory(kRemovedTubesFileName);
  design::SideData side;
  side.inlet = Inlet(true, false);
  design::Design d{Design(1, 1), side};
  FixedAnswer q(false);
  NoProgress progress;
  const PatternResult r = CalculatePattern(d, q, progress);
  EXPECT_EQ(r.outcome, PatternOutcome::Failed);
  EXPECT_EQ(r.step, PatternStep::RemovedTubesFile);
  EXPECT_FALSE(r.layoutReplaced);
  EXPECT_EQ(ReadFile(kLayoutFileName), last);

  // With passes too: the last layout keeps its own pass file, and no file
  // of the failed layout is left beside it.
  side.passes.Passes = 2;
  design::Design again{Design(1, 1), side};
  EXPECT_EQ(CalculatePattern(again, q, progress).outcome, PatternOutcome::Failed);
  EXPECT_EQ(ReadFile(kLayoutFileName), last);
  EXPECT_EQ(ReadFile(kPassFileName), lastPasses);
  LayoutPassesFailure failure;
  const LayoutPasses passes = ReadLayoutPasses(failure);
  EXPECT_TRUE(passes.fromPassFile);
  EXPECT_EQ(passes.table.tubes.size(), 4u);
  std::filesystem::remove(kRemovedTubesFileName);
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{kPassFileName, kLayoutFileName}));
}

}  // namespace
}  // namespace perfo::layout
