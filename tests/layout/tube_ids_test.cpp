#include "layout/tube_ids.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "layout/removed_tubes.hpp"
#include "layout/tube_pattern.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;

TEST(TubeNumbering, RowsFromTheTopPositionsFromTheLeft) {
  const std::vector<Point> points = {{0, 0}, {-1, 0}, {2, 0}, {0.5, 1}, {-0.5, 1}, {0, -1}};
  const TubeNumbering n(points);
  struct Case {
    double x, y;
    const char* id;
  };
  const Case cases[] = {{-0.5, 1, "1-1"}, {0.5, 1, "1-2"}, {-1, 0, "2-1"},
                        {0, 0, "2-2"},    {2, 0, "2-3"},   {0, -1, "3-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::optional<TubeId> id = n.IdOf(c.x, c.y);
    ASSERT_TRUE(id);
    EXPECT_EQ(TubeIdText(*id), c.id);
    const std::optional<Point> at = n.PositionOf(*ParseTubeId(c.id));
    ASSERT_TRUE(at);
    EXPECT_EQ(at->x, c.x);
    EXPECT_EQ(at->y, c.y);
  }
  EXPECT_FALSE(n.IdOf(1, 0));
  EXPECT_FALSE(n.PositionOf(TubeId{2, 4}));
  EXPECT_FALSE(n.PositionOf(TubeId{4, 1}));
  for (const char* bad : {"", "1", "1-", "-1", "0-1", "1-0", "01-2", "1-2-3", "a-1", "1--2"})
    EXPECT_FALSE(ParseTubeId(bad)) << bad;
}

DesignData Bundle(std::int16_t type, std::int16_t start, bool offset) {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 25;
  d.ShellID = 20;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.PatternType = type;
  d.PatternStart = start;
  d.HorizontalLane = start == 1 ? 0.5 : 0;
  d.TieRodCount = 6;
  d.TieRodDia = 0.375f;
  if (offset) {
    d.OffsetMethod = 2;
    d.OffsetX = 0.2;
    d.OffsetY = -0.3;
  }
  return d;
}

std::vector<GeometryRecord> Calculate(design::Design design, PatternResult* out = nullptr) {
  FixedAnswer questions(false);
  NoProgress progress;
  const PatternResult r = CalculatePattern(design, questions, progress);
  EXPECT_EQ(r.outcome, PatternOutcome::Done) << r.message;
  if (out) *out = r;
  return test::ReadRecords(test::ReadFile(kLayoutFileName));
}

std::vector<Point> Positions(const std::vector<GeometryRecord>& records, RecordKind kind) {
  std::vector<Point> points;
  for (const GeometryRecord& r : records)
    if (r.kind == kind) points.push_back({r.x, r.y});
  return points;
}

// Over layouts of every pattern type and start, with and without offsets:
// every tube hole and tie rod has one id, rows run from the top down and
// positions from the left, and the ids do not depend on the order of the
// positions.
TEST(TubeNumbering, EveryPositionOfALayoutHasOneIdInRowOrder) {
  test::TempDir dir;
  std::mt19937 random(7);
  for (std::int16_t type = 1; type <= 4; ++type) {
    for (std::int16_t start = 1; start <= 3; ++start) {
      for (bool offset : {false, true}) {
        SCOPED_TRACE("type " + std::to_string(type) + " start " + std::to_string(start) +
                     (offset ? " offset" : ""));
        const std::vector<GeometryRecord> records =
            Calculate(design::Design{Bundle(type, start, offset), std::nullopt});
        std::vector<Point> all = Positions(records, RecordKind::TubeHole);
        const std::vector<Point> rods = Positions(records, RecordKind::TieRod);
        all.insert(all.end(), rods.begin(), rods.end());
        const TubeNumbering n(all);
        EXPECT_EQ(n.Positions(), all.size());
        std::vector<Point> shuffled = all;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        const TubeNumbering again(shuffled);
        std::set<std::pair<int, int>> seen;
        for (const Point& p : all) {
          const std::optional<TubeId> id = n.IdOf(p.x, p.y);
          ASSERT_TRUE(id);
          EXPECT_TRUE(seen.insert({id->row, id->position}).second);
          EXPECT_EQ(again.IdOf(p.x, p.y), id);
          // Whatever lies above the position is in an earlier row; whatever
          // lies left of it in the same row has a smaller position.
          for (const Point& q : all) {
            const TubeId other = *n.IdOf(q.x, q.y);
            if (q.y > p.y + 1e-6) {
              EXPECT_LT(other.row, id->row);
            }
            if (std::fabs(q.y - p.y) < 1e-7 && q.x < p.x - 1e-6) {
              EXPECT_EQ(other.row, id->row);
              EXPECT_LT(other.position, id->position);
            }
          }
        }
      }
    }
  }
}

std::string IdAt(const TubeNumbering& n, const Point& p) { return TubeIdText(*n.IdOf(p.x, p.y)); }

TEST(HoleEdits, AppliedAfterTheLayoutAndStaleOnesNamed) {
  test::TempDir dir;
  const DesignData d = Bundle(1, 2, false);
  const std::vector<GeometryRecord> before = Calculate(design::Design{d, std::nullopt});
  const std::vector<Point> holes = Positions(before, RecordKind::TubeHole);
  std::vector<Point> all = holes;
  for (const Point& r : Positions(before, RecordKind::TieRod)) all.push_back(r);
  const TubeNumbering n(all);
  const Point removed = holes[3], rod = holes[10], plugged = holes[20];
  const Point rodBefore = Positions(before, RecordKind::TieRod).front();

  design::SideData side;
  side.holes = design::HoleEdits{};
  side.holes->Removed = {IdAt(n, removed), "400-1"};
  side.holes->TieRods = {IdAt(n, rod), IdAt(n, rodBefore)};
  side.holes->Plugged = {IdAt(n, plugged), "1-900"};
  side.holes->Added = {{0.123, -0.456}};
  PatternResult r;
  const std::vector<GeometryRecord> after = Calculate(design::Design{d, side}, &r);
  const std::vector<Point> holesAfter = Positions(after, RecordKind::TubeHole);
  EXPECT_EQ(holesAfter.size(), holes.size() - 1 - 1 + 1);
  EXPECT_EQ(r.tubeCount, static_cast<std::int32_t>(holesAfter.size()));
  EXPECT_EQ(r.handRemoved, 1);
  EXPECT_EQ(r.handTieRods, 1);
  EXPECT_EQ(r.added, 1);
  EXPECT_EQ(r.staleEdits, (std::vector<std::string>{"400-1", "1-900"}));
  auto has = [](const std::vector<Point>& v, const Point& p) {
    return std::any_of(v.begin(), v.end(), [&](const Point& q) {
      return std::fabs(q.x - p.x) < 1e-9 && std::fabs(q.y - p.y) < 1e-9;
    });
  };
  EXPECT_FALSE(has(holesAfter, removed));
  EXPECT_FALSE(has(holesAfter, rod));
  EXPECT_TRUE(has(Positions(after, RecordKind::TieRod), rod));
  EXPECT_TRUE(has(Positions(after, RecordKind::TieRod), rodBefore));
  EXPECT_TRUE(has(holesAfter, Point{0.123, -0.456}));
  ASSERT_EQ(r.plugged.size(), 1u);
  EXPECT_TRUE(has(holesAfter, r.plugged[0]));
  EXPECT_TRUE(has({plugged}, r.plugged[0]));
  LayoutReadFailure failure;
  const std::optional<RemovedTubes> file = ReadLayoutRemovedTubes(failure).tubes;
  ASSERT_TRUE(file);
  // The removed hole, and the marks on the plugged and the added hole.
  std::vector<Point> byHand, pluggedMarks, addedMarks;
  for (std::size_t i = 0; i < file->centres.size(); ++i) {
    if (file->reasons[i] == RemovedReason::ByHand) byHand.push_back(file->centres[i]);
    if (file->reasons[i] == RemovedReason::Plugged) pluggedMarks.push_back(file->centres[i]);
    if (file->reasons[i] == RemovedReason::Added) addedMarks.push_back(file->centres[i]);
  }
  EXPECT_EQ(file->centres.size(), 3u);
  ASSERT_EQ(byHand.size(), 1u);
  EXPECT_TRUE(has(byHand, removed));
  ASSERT_EQ(pluggedMarks.size(), 1u);
  EXPECT_TRUE(has(pluggedMarks, plugged));
  ASSERT_EQ(addedMarks.size(), 1u);
  EXPECT_TRUE(has(addedMarks, Point{0.123, -0.456}));

  // Ids name the positions before any edit: the edited layout numbered
  // with its removed hole and without its added one gives every id again.
  std::vector<Point> again;
  for (const GeometryRecord& g : after)
    if ((g.kind == RecordKind::TubeHole || g.kind == RecordKind::TieRod) &&
        !(std::fabs(g.x - 0.123) < 1e-9 && std::fabs(g.y + 0.456) < 1e-9))
      again.push_back({g.x, g.y});
  again.push_back(removed);
  const TubeNumbering m(again);
  for (const Point& p : all) EXPECT_EQ(m.IdOf(p.x, p.y), n.IdOf(p.x, p.y));

  // Empty edits lay out as no edits at all.
  side.holes = design::HoleEdits{};
  Calculate(design::Design{d, side});
  const std::string withEmpty = test::ReadFile(kLayoutFileName);
  Calculate(design::Design{d, std::nullopt});
  EXPECT_TRUE(withEmpty == test::ReadFile(kLayoutFileName));
}

}  // namespace
}  // namespace perfo::layout
