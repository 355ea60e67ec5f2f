#include "layout/tube_pattern.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "design/data_file.hpp"
#include "design/number_text.hpp"
#include "design/single.hpp"
#include "layout/geometry_record.hpp"
#include "layout/tie_rods.hpp"
#include "platform/sys/files.hpp"
#include "support/designs.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using design::ToSingle;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

class Answers final : public PatternQuestions {
 public:
  explicit Answers(bool yes) : yes_(yes) {}
  bool Ask(const PitchQuestion& q) override {
    asked.emplace_back(q.section);
    return yes_;
  }
  std::vector<std::string> asked;

 private:
  bool yes_;
};

class CountingProgress final : public PatternProgress {
 public:
  explicit CountingProgress(const Answers& answers) : answers_(answers) {}
  void FieldStarts() override {
    ++starts;
    askedBefore = answers_.asked.size();
  }
  void TubeCount(std::int32_t n) override {
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(n, last + 1);
    last = n;
  }
  std::int32_t last = 0;
  int starts = 0;
  std::size_t askedBefore = 0;

 private:
  const Answers& answers_;
};

struct Layout {
  PatternResult result;
  DesignData after;
  std::vector<GeometryRecord> records;
  std::vector<std::string> asked;
};

// The names in the current directory.
std::vector<std::string> DirectoryNames() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

Layout Calculate(const DesignData& before, bool yes = false) {
  Layout l;
  design::Design whole{before, std::nullopt};
  Answers answers(yes);
  CountingProgress progress(answers);
  l.result = CalculatePattern(whole, answers, progress);
  l.after = whole.record;
  l.asked = answers.asked;
  if (l.result.outcome == PatternOutcome::Done) {
    l.records = test::ReadRecords(ReadFile(kLayoutFileName));
    EXPECT_EQ(progress.last, l.result.tubeCount);
    EXPECT_EQ(progress.starts, 1);
    EXPECT_EQ(progress.askedBefore, l.asked.size());
  }
  return l;
}

DesignData Base() { return test::TwentyInchShell(); }

std::vector<GeometryRecord> OfKind(const Layout& l, RecordKind kind) {
  std::vector<GeometryRecord> out;
  for (const GeometryRecord& r : l.records)
    if (r.kind == kind) out.push_back(r);
  return out;
}

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

bool NearInteger(double v) { return std::fabs(v - std::round(v)) < 1e-6; }

// The double that a value's double number text reads back as.
double ReadsBackAs(double value) {
  bool overflow = false;
  const std::string text = design::FormatNumber(value, design::NumberKind::Double).value();
  return design::ConvertNumberItem(text.substr(text[0] == ' ' ? 1 : 0), &overflow);
}

// Whole-layout properties of a completed calculation of `before`.
void CheckLayout(const DesignData& before, const Layout& l, bool yes, bool expectAllRods) {
  ASSERT_EQ(l.result.outcome, PatternOutcome::Done) << l.result.message;
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"PERFOGRA.TMP"});
  const DesignData& a = l.after;
  // The limit the field was generated against: the entered one, or the
  // default filled in for it.
  DesignData defaulted = before;
  Answers answers(yes);
  ApplyTemaDefaults(defaulted, answers);
  const double R = defaulted.OuterTubeLimit / 2;
  const double d = static_cast<double>(a.TubeOD);
  const double r = d / 2;
  const double ox = a.OffsetX, oy = a.OffsetY;
  const bool lanes = a.PatternStart == 1;

  ASSERT_FALSE(l.records.empty());
  EXPECT_EQ(l.records.front().kind, RecordKind::TubeSheetDia);
  EXPECT_EQ(l.records.back().kind, RecordKind::OTL);
  const std::vector<GeometryRecord> holes = OfKind(l, RecordKind::TubeHole);
  const std::vector<GeometryRecord> rods = OfKind(l, RecordKind::TieRod);
  EXPECT_EQ(static_cast<std::int32_t>(holes.size()), l.result.tubeCount);
  EXPECT_GT(holes.size(), 50u);

  // Inside the outer tube limit; the reached limit measures the lattice
  // positions, the tube holes and the tie rods that took a position's place.
  double reached = 0;
  std::vector<const GeometryRecord*> kept;
  for (const GeometryRecord& h : holes) {
    const double dist = std::sqrt(h.x * h.x + h.y * h.y);
    EXPECT_LE(dist + r, R + 1e-9) << h.x << " " << h.y;
    reached = std::max(reached, 2 * dist + d);
    kept.push_back(&h);
    EXPECT_EQ(static_cast<float>(h.diameter), a.TubeOD);
  }

  // The no-tube window: no tube wall reaches into the band by more than the
  // tolerance.
  if (a.OffsetMethod == 3) {
    const double edge = a.ShellID / 2 - a.WindowSize + 0.125 + 1e-6;
    for (const GeometryRecord& h : holes) {
      const double reach = a.WindowArea == 1   ? h.y
                           : a.WindowArea == 2 ? -h.x
                           : a.WindowArea == 3 ? -h.y
                                               : h.x;
      EXPECT_LE(reach + r, edge) << h.x << " " << h.y;
    }
  }

  // Lanes stay free of holes.
  if (lanes) {
    for (const GeometryRecord& h : holes) {
      if (a.HorizontalLane > 0) {
        EXPECT_GE(std::fabs(h.y - oy) + 1e-9, (d + a.HorizontalLane) / 2);
      }
      if (a.VerticalLane > 0) {
        EXPECT_GE(std::fabs(h.x - ox) + 1e-9, (d + a.VerticalLane) / 2);
      }
    }
  }

  if (!lanes) {
    // Neighbouring holes are one pitch apart, never closer (a grid hash of
    // cells one pitch wide: neighbours lie in the adjacent cells).
    const double p = a.TubePitch;
    std::unordered_map<long long, std::vector<std::size_t>> grid;
    const auto key = [p](double x, double y, long long di, long long dj) {
      return (static_cast<long long>(std::floor(x / p)) + di) * 1000003LL +
             static_cast<long long>(std::floor(y / p)) + dj;
    };
    for (std::size_t i = 0; i < holes.size(); ++i)
      grid[key(holes[i].x, holes[i].y, 0, 0)].push_back(i);
    double closest = 1e300;
    for (std::size_t i = 0; i < holes.size(); ++i) {
      for (long long di = -1; di <= 1; ++di)
        for (long long dj = -1; dj <= 1; ++dj) {
          auto it = grid.find(key(holes[i].x, holes[i].y, di, dj));
          if (it == grid.end()) continue;
          for (std::size_t k : it->second) {
            if (k == i) continue;
            const double dx = holes[i].x - holes[k].x, dy = holes[i].y - holes[k].y;
            closest = std::min(closest, std::sqrt(dx * dx + dy * dy));
          }
        }
    }
    EXPECT_GE(closest, p * (1 - 1e-6));
    EXPECT_LE(closest, p * (1 + 1e-6));

    // On the lattice through the offset.
    double h = p, v = p;
    bool staggered = true;
    switch (a.PatternType) {
      case 1:
        v = p / static_cast<double>(1.1547f);
        break;
      case 2:
        h = 2 * (p / static_cast<double>(1.1547f));
        v = p / 2;
        break;
      case 3:
        staggered = false;
        break;
      case 4:
        h = p * std::sqrt(2.0);
        v = h / 2;
        break;
    }
    const bool off = a.PatternStart == 3;
    const double ax = off ? 0.5 : 0, ay = off && !staggered ? 0.5 : 0;
    for (const GeometryRecord& hole : holes) {
      const double j = (hole.y - oy) / v - ay;
      ASSERT_TRUE(NearInteger(j)) << hole.x << " " << hole.y;
      const bool odd = static_cast<long long>(std::llround(j)) % 2 != 0;
      EXPECT_TRUE(NearInteger((hole.x - ox) / h - ax - (staggered && odd ? 0.5 : 0)))
          << hole.x << " " << hole.y;
    }
  }

  // A design without offsets is symmetric about both centre lines.
  if (a.OffsetMethod == 1) {
    std::map<std::pair<int, int>, int> bySide;
    for (const GeometryRecord& h : holes) ++bySide[{Sign(h.x), Sign(h.y)}];
    for (const GeometryRecord& t : rods) ++bySide[{10 + Sign(t.x), 10 + Sign(t.y)}];
    EXPECT_EQ(bySide[std::make_pair(1, 1)], bySide[std::make_pair(-1, 1)]);
    EXPECT_EQ(bySide[std::make_pair(1, 1)], bySide[std::make_pair(-1, -1)]);
    EXPECT_EQ(bySide[std::make_pair(1, 1)], bySide[std::make_pair(1, -1)]);
    EXPECT_EQ(bySide[std::make_pair(1, 0)], bySide[std::make_pair(-1, 0)]);
    EXPECT_EQ(bySide[std::make_pair(0, 1)], bySide[std::make_pair(0, -1)]);
    EXPECT_EQ(bySide[std::make_pair(11, 11)], bySide[std::make_pair(9, 11)]);
    EXPECT_EQ(bySide[std::make_pair(11, 11)], bySide[std::make_pair(9, 9)]);
    EXPECT_EQ(bySide[std::make_pair(11, 11)], bySide[std::make_pair(11, 9)]);
  }

  // Tie rods: at the outer end of the centre row or column, at a lane end,
  // or at the outer end of the quadrant row nearest an ordinate.
  const std::int16_t count = a.TieRodCount;
  const std::vector<double> ordinates = TieRodOrdinates(count, R);
  const double laneEnd = LaneEndDistance(a.ShellID, a.BaffleClearance, a.TieRodDia);
  std::map<std::pair<int, int>, std::size_t> quadrantRods;
  int rowEndRods = 0, columnEndRods = 0, laneEndRods = 0;
  for (const GeometryRecord& t : rods) {
    EXPECT_EQ(static_cast<float>(t.diameter), a.TieRodDia);
    const auto outermost = [&](bool alongRow) {
      for (const GeometryRecord& h : holes) {
        if (alongRow && h.y == t.y && Sign(h.x - ox) == Sign(t.x - ox) &&
            std::fabs(h.x - ox) > std::fabs(t.x - ox))
          return false;
        if (!alongRow && h.x == t.x && Sign(h.y - oy) == Sign(t.y - oy) &&
            std::fabs(h.y - oy) > std::fabs(t.y - oy))
          return false;
      }
      return true;
    };
    // Coordinates read back carry 16 digits.
    const auto same = [](double p, double q) { return std::fabs(p - q) < 1e-9; };
    if (lanes && ((same(std::fabs(t.x), laneEnd) && t.y == 0) ||
                  (t.x == 0 && same(std::fabs(t.y), laneEnd)))) {
      ++laneEndRods;
      continue;
    }
    reached = std::max(reached, 2 * std::sqrt(t.x * t.x + t.y * t.y) + d);
    kept.push_back(&t);
    if (same(t.y, oy)) {
      EXPECT_TRUE(CentreRowEndsHoldTieRods(count));
      EXPECT_TRUE(outermost(true)) << t.x;
      ++rowEndRods;
    } else if (same(t.x, ox)) {
      EXPECT_TRUE(CentreColumnEndsHoldTieRods(count));
      EXPECT_TRUE(outermost(false)) << t.y;
      ++columnEndRods;
    } else {
      EXPECT_TRUE(outermost(true)) << t.x << " " << t.y;
      bool near = false;
      for (double e : ordinates) near = near || std::fabs(e - std::fabs(t.y)) < d + 1e-9;
      EXPECT_TRUE(near) << t.x << " " << t.y;
      ++quadrantRods[{Sign(t.x - ox), Sign(t.y - oy)}];
    }
  }
  for (const auto& [quadrant, n] : quadrantRods) EXPECT_LE(n, ordinates.size());

  // The stored limit: the reached one raised to a value whose 16-digit text
  // reads back as itself, which every kept position passes.
  const double limit = a.OuterTubeLimit;
  EXPECT_GE(limit, reached);
  EXPECT_LE(limit, reached * (1 + 1e-14));
  EXPECT_EQ(ReadsBackAs(limit), limit);
  for (const GeometryRecord* k : kept)
    EXPECT_TRUE(std::sqrt(k->x * k->x + k->y * k->y) + r <= limit / 2) << k->x << " " << k->y;
  EXPECT_EQ(l.records.back().diameter, static_cast<double>(static_cast<float>(limit)));
  EXPECT_EQ(l.result.resultRows[0],
            "O.T.L.:" + design::FormatNumber(limit, design::NumberKind::Double).value());
  if (expectAllRods) {
    EXPECT_EQ(quadrantRods.size(), 4u);
    for (const auto& [quadrant, n] : quadrantRods) EXPECT_EQ(n, ordinates.size());
    // A square pattern off the centre lines has no centre row or column; a
    // lane takes the place of the row or column, with rods at its ends.
    const bool centreLines = !(a.PatternType == 3 && a.PatternStart == 3);
    const bool rowLane = lanes && a.HorizontalLane > 0, columnLane = lanes && a.VerticalLane > 0;
    const bool rowEnds = CentreRowEndsHoldTieRods(count),
               columnEnds = CentreColumnEndsHoldTieRods(count);
    EXPECT_EQ(rowEndRods, centreLines && !rowLane && rowEnds ? 2 : 0);
    EXPECT_EQ(columnEndRods, centreLines && !columnLane && columnEnds ? 2 : 0);
    EXPECT_EQ(laneEndRods, (rowLane && oy == 0 && rowEnds ? 2 : 0) +
                               (columnLane && oy == 0 && columnEnds ? 2 : 0));
  }
  if (!lanes) {
    EXPECT_EQ(laneEndRods, 0);
  }
}

struct DesignCase {
  std::string name;
  DesignData design;
  bool yes = false;
  bool expectAllRods = false;
};

std::vector<DesignCase> DesignTable() {
  std::vector<DesignCase> cases;
  const char* kTypes[] = {"", "triangular", "triangular rotated", "square", "square rotated"};
  for (std::int16_t type = 1; type <= 4; ++type) {
    for (std::int16_t start = 2; start <= 3; ++start) {
      for (int offset = 0; offset < 2; ++offset) {
        DesignData d = Base();
        d.PatternType = type;
        d.PatternStart = start;
        if (offset) {
          d.OffsetMethod = 2;
          d.OffsetX = 0.25;
          d.OffsetY = -0.375;
        }
        cases.push_back({std::string(kTypes[type]) + " start " + std::to_string(start) +
                             (offset ? " offset" : ""),
                         d, false, offset == 0});
      }
      for (std::int16_t area = 1; area <= 4; ++area) {
        DesignData d = Base();
        d.PatternType = type;
        d.PatternStart = start;
        d.OffsetMethod = 3;
        d.WindowArea = area;
        d.WindowSize = 3.5;
        cases.push_back({std::string(kTypes[type]) + " start " + std::to_string(start) +
                             " window " + std::to_string(area),
                         d});
      }
    }
    const double lanes[][2] = {{0.5, 0}, {0, 0.625}, {0.5, 0.625}};
    for (const auto& lane : lanes) {
      DesignData d = Base();
      d.PatternType = type;
      d.PatternStart = 1;
      d.HorizontalLane = lane[0];
      d.VerticalLane = lane[1];
      d.TieRodCount = 12;
      cases.push_back({std::string(kTypes[type]) + " lanes " + std::to_string(lane[0]) + " " +
                           std::to_string(lane[1]),
                       d, false, true});
    }
    DesignData w = Base();
    w.PatternType = type;
    w.PatternStart = 1;
    w.HorizontalLane = 0.5;
    w.VerticalLane = 0.5;
    w.OffsetMethod = 3;
    w.WindowArea = 4;
    w.WindowSize = 2;
    cases.push_back({std::string(kTypes[type]) + " lanes and window", w});
  }
  for (std::int16_t rods : std::initializer_list<std::int16_t>{-1, 4, 6, 8, 10, 12, 5}) {
    for (std::int16_t type : std::initializer_list<std::int16_t>{1, 3}) {
      DesignData d = Base();
      d.PatternType = type;
      d.TieRodCount = rods;
      d.TieRodDia = 0.5f;
      d.OuterTubeLimit = 19;
      cases.push_back({"tie rods " + std::to_string(rods) + " " + kTypes[type], d, false,
                       rods > 0 && rods != 5});
    }
  }
  DesignData noRods = Base();
  noRods.TieRodCount = -1;
  noRods.PatternStart = 1;
  noRods.HorizontalLane = 0.25;
  cases.push_back({"tie rods -1 with a lane", noRods});
  struct Klass {
    const char* name;
    std::int16_t temaClass, type;
    float tube;
    bool yes;
  };
  for (const Klass& k : {Klass{"class R square, cleaning", 1, 3, 0.75f, true},
                         Klass{"class C small tubes, expanded", 2, 1, 0.625f, true},
                         Klass{"class C small tubes, not expanded", 2, 2, 0.625f, false},
                         Klass{"class B square, cleaning", 3, 4, 0.5f, true},
                         Klass{"class B triangular", 3, 1, 0.5f, false}}) {
    DesignData d = Base();
    d.TemaClass = k.temaClass;
    d.PatternType = k.type;
    d.TubeOD = k.tube;
    d.TubePitch = 0;
    cases.push_back({k.name, d, k.yes, true});
  }
  return cases;
}

TEST(CalculatePattern, PropertiesOverDesignTable) {
  for (const DesignCase& c : DesignTable()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Layout l = Calculate(c.design, c.yes);
    CheckLayout(c.design, l, c.yes, c.expectAllRods);
    EXPECT_EQ(l.asked.size(), PitchQuestionFor(c.design).has_value() ? 1u : 0u);
  }
}

// Keeps every hole and rod the counting mode reaches, in order.
class RecordingField final : public FieldSink {
 public:
  void TubeHole(double x, double y) override { field.push_back({RecordKind::TubeHole, x, y}); }
  void TieRod(double x, double y) override { field.push_back({RecordKind::TieRod, x, y}); }
  struct Position {
    RecordKind kind;
    double x, y;
  };
  std::vector<Position> field;
};

TEST(CountPattern, SameFieldAsCalculatePatternAndNoFile) {
  for (const DesignCase& c : DesignTable()) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    design::Design counted{c.design, std::nullopt};
    Answers answers(c.yes);
    RecordingField field;
    const PatternResult r = CountPattern(counted, answers, field);
    EXPECT_TRUE(DirectoryNames().empty());
    EXPECT_EQ(CountTubes(design::Design{c.design, std::nullopt}, answers), r.tubeCount);

    const Layout l = Calculate(c.design, c.yes);
    ASSERT_EQ(r.outcome, l.result.outcome);
    EXPECT_EQ(r.tubeCount, l.result.tubeCount);
    EXPECT_EQ(counted.record, l.after);
    std::vector<GeometryRecord> written;
    for (const GeometryRecord& g : l.records)
      if (g.kind == RecordKind::TubeHole || g.kind == RecordKind::TieRod) written.push_back(g);
    ASSERT_EQ(field.field.size(), written.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(field.field[i].kind, written[i].kind) << i;
      // The file holds 16 significant digits.
      EXPECT_NEAR(field.field[i].x, written[i].x, 1e-13) << i;
      EXPECT_NEAR(field.field[i].y, written[i].y, 1e-13) << i;
    }
  }
}

TEST(StoredOrdinates, GiveWhatTheOrdinateFileGives) {
  TempDir dir;
  for (std::int16_t rods : std::initializer_list<std::int16_t>{-1, 4, 6, 8, 10, 12, 5, 0}) {
    for (double limit : {19.4375, 23.288865032077922, 1.0 / 3}) {
      SCOPED_TRACE(std::to_string(rods) + " " + std::to_string(limit));
      ASSERT_TRUE(WriteTieRodFile(rods, limit));
      TieRodOrdinateReader file;
      StoredOrdinates stored(rods, limit);
      for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(file.Open());
        ASSERT_TRUE(stored.Open());
        for (;;) {
          auto a = file.Next();
          auto b = stored.Next();
          ASSERT_TRUE(a && b);
          EXPECT_EQ(*a, *b);
          if (!*a || !*b) break;
        }
      }
      ASSERT_TRUE(file.Close());
    }
  }
}

// Random realistic designs from a fixed seed: shells of 8 to 60 in., tubes
// of .5 to 1.5 in. on a pitch of 1.25 to 1.5 tube diameters or the TEMA
// default, every pattern type, class and start, lanes, offsets, no-tube
// windows and tie-rod counts.
std::vector<DesignCase> RandomDesigns(int count, std::uint32_t seed) {
  std::mt19937 random(seed);
  const auto uniform = [&random](double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(random()) / 4294967296.0);
  };
  const auto pick = [&random](int n) {
    return static_cast<int>(random() % static_cast<unsigned>(n));
  };
  static constexpr float kTubes[] = {0.5f, 0.625f, 0.75f, 1.0f, 1.25f, 1.5f};
  static constexpr std::int16_t kRods[] = {0, 0, 4, 6, 8, 10, 12};
  std::vector<DesignCase> cases;
  for (int i = 0; i < count; ++i) {
    DesignData d = design::ClearedDesignData();
    d.TemaClass = static_cast<std::int16_t>(1 + pick(3));
    d.ShellID = std::round(uniform(8, 60) * 16) / 16;
    d.TubesheetOD = d.ShellID + std::round(uniform(2, 8));
    d.BoltCircleDia = d.TubesheetOD - 1.5;
    d.BoltHoleCount = static_cast<std::int16_t>(4 * (2 + pick(8)));
    d.BoltHoleDia = 0.75f;
    d.TubeOD = pick(2) == 0 ? kTubes[pick(6)]
                            : static_cast<float>(std::round(uniform(0.5, 1.5) * 64) / 64);
    d.TubePitch = pick(4) == 0 ? 0 : std::round(d.TubeOD * uniform(1.25, 1.5) * 64) / 64;
    d.PatternType = static_cast<std::int16_t>(1 + pick(4));
    d.PatternStart = static_cast<std::int16_t>(1 + pick(3));
    if (d.PatternStart == 1) {
      const int lanes = pick(3);
      if (lanes != 1) d.HorizontalLane = 0.25 * (1 + pick(3));
      if (lanes != 0) d.VerticalLane = 0.25 * (1 + pick(3));
    }
    d.TieRodCount = kRods[pick(7)];
    d.OffsetMethod = static_cast<std::int16_t>(1 + pick(3));
    if (d.OffsetMethod == 2) {
      d.OffsetX = std::round(uniform(-0.5, 0.5) * 32) / 32;
      d.OffsetY = std::round(uniform(-0.5, 0.5) * 32) / 32;
    } else if (d.OffsetMethod == 3) {
      d.WindowArea = static_cast<float>(1 + pick(4));
      d.WindowSize = std::round(uniform(0.1, 0.3) * d.ShellID * 8) / 8;
    }
    cases.push_back({"random design " + std::to_string(i), d, pick(2) == 0});
  }
  return cases;
}

std::vector<std::pair<double, double>> RodPositions(const Layout& l) {
  std::vector<std::pair<double, double>> out;
  for (const GeometryRecord& r : OfKind(l, RecordKind::TieRod)) out.emplace_back(r.x, r.y);
  return out;
}

// Saves a calculated design to a data file and loads it back.
DesignData SavedAndLoaded(const DesignData& d, std::string& bytes) {
  EXPECT_TRUE(design::WriteDataFile("JOB.PFG", d));
  bytes = ReadFile("JOB.PFG");
  DesignData loaded = design::ClearedDesignData();
  EXPECT_TRUE(design::ReadDataFile("JOB.PFG", loaded).Complete());
  return loaded;
}

TEST(CalculatePattern, SavedDesignCalculatesAgainToTheSameCount) {
  std::vector<DesignCase> cases = DesignTable();
  for (DesignCase& c : RandomDesigns(300, 20261225)) cases.push_back(std::move(c));
  // Filled-in pitches whose exact value needs 17 digits (1.25 x .9 single is
  // 1.1249999701976776): the calculation takes the pitch as its text reads
  // back, so the saved design does not lose a row.
  for (const float tube : {0.9f, 0.7f, 1.1f, 0.3f}) {
    for (std::int16_t klass : std::initializer_list<std::int16_t>{1, 2, 3}) {
      DesignData d = design::ClearedDesignData();
      d.TemaClass = klass;
      d.TubesheetOD = 9.1875;
      d.ShellID = 5.1875;
      d.TubeOD = tube;
      d.PatternType = 2;
      d.TieRodCount = -1;
      cases.push_back({"filled-in pitch of a " + std::to_string(tube) + " in. tube, class " +
                           std::to_string(klass),
                       d, klass == 2});
    }
  }
  int limitsRaised = 0;
  std::vector<std::string> changed;
  for (const DesignCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const Layout first = Calculate(c.design, c.yes);
    ASSERT_EQ(first.result.outcome, PatternOutcome::Done) << first.result.message;
    std::string savedFirst, savedSecond, savedThird;
    const Layout second = Calculate(SavedAndLoaded(first.after, savedFirst), c.yes);
    ASSERT_EQ(second.result.outcome, PatternOutcome::Done) << second.result.message;
    const std::string layoutSecond = ReadFile(kLayoutFileName);
    const Layout third = Calculate(SavedAndLoaded(second.after, savedSecond), c.yes);
    ASSERT_EQ(third.result.outcome, PatternOutcome::Done) << third.result.message;
    (void)SavedAndLoaded(third.after, savedThird);
    EXPECT_EQ(ReadsBackAs(first.after.TubePitch), first.after.TubePitch);
    // From the second calculation on, a saved design is a fixed point.
    EXPECT_EQ(ReadFile(kLayoutFileName), layoutSecond);
    EXPECT_EQ(savedThird, savedSecond);
    if (second.after.OuterTubeLimit != first.after.OuterTubeLimit) ++limitsRaised;
    if (second.result.tubeCount == first.result.tubeCount) continue;
    // What the limit decides before generation may move the quadrant tie
    // rods once (their heights are fractions of the limit); a design in
    // which no position fits, tube or tie rod, stores limit 0 and the next
    // calculation takes the limit from the shell again.
    std::string reason;
    if (first.result.tubeCount == 0 && RodPositions(first).empty()) {
      reason = "no position fits";
    } else if (RodPositions(first) != RodPositions(second)) {
      reason = "the quadrant tie rods moved with the limit's heights";
    }
    EXPECT_FALSE(reason.empty()) << first.result.tubeCount << " then " << second.result.tubeCount;
    changed.push_back(c.name + ": " + std::to_string(first.result.tubeCount) + " then " +
                      std::to_string(second.result.tubeCount) + " tubes, " + reason);
  }
  for (const std::string& line : changed) std::cout << "count changed once: " << line << "\n";
  std::cout << cases.size() << " designs, " << changed.size() << " changed their count once, "
            << limitsRaised << " stored another limit on the second calculation\n";
}

TEST(CalculatePattern, WorkedTriangularExampleBeginsWithCentreRowColumnAndFirstRow) {
  TempDir dir;
  const Layout l = Calculate(Base());
  const std::vector<GeometryRecord> field = [&] {
    std::vector<GeometryRecord> f;
    for (const GeometryRecord& r : l.records)
      if (r.kind == RecordKind::TubeHole || r.kind == RecordKind::TieRod) f.push_back(r);
    return f;
  }();
  const double v = 1 / static_cast<double>(1.1547f);
  std::vector<std::pair<double, double>> expected;
  for (int i = 0; i <= 9; ++i) expected.emplace_back(i, 0);  // 9 is the row-end tie rod
  for (int i = 1; i <= 9; ++i) expected.emplace_back(-i, 0);
  for (int j = 1; 2 * j * v + 0.375 <= 19.4375 / 2; ++j) expected.emplace_back(0, 2 * j * v);
  const std::size_t firstDown = expected.size();
  for (int j = 1; 2 * j * v + 0.375 <= 19.4375 / 2; ++j) expected.emplace_back(0, -2 * j * v);
  expected.emplace_back(0.5, v);
  expected.emplace_back(1.5, v);
  ASSERT_GE(field.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(field[i].x, expected[i].first, 1e-12);
    EXPECT_NEAR(field[i].y, expected[i].second, 1e-12);
  }
  EXPECT_EQ(field[9].kind, RecordKind::TieRod);
  EXPECT_EQ(field[18].kind, RecordKind::TieRod);
  EXPECT_EQ(field[firstDown - 1].kind, RecordKind::TubeHole);
  // The file's first lines, as text.
  const std::string text = ReadFile(kLayoutFileName);
  EXPECT_EQ(text.substr(0, text.find("BoltHole")),
            "TubeSheetDia, 0, 0,  25  8 \r\nBoltCircle, 0, 0,  23  5 \r\n");
  EXPECT_NE(
      text.find(
          "CenterLine, -13.25 ,  0 ,  13.25 ,  0 ,  10 \r\nTubeHole ,  0  ,  0  ,  .75  5 \r\n"
          "TubeHole ,  1  ,  0  ,  .75  5 \r\n"),
      std::string::npos);
}

TEST(CalculatePattern, SquareOffTheCentreLinesStartsHalfAPitchOff) {
  TempDir dir;
  DesignData d = Base();
  d.PatternType = 3;
  d.PatternStart = 3;
  d.OffsetMethod = 2;
  d.OffsetX = 0.25;
  d.OffsetY = 0.5;
  const Layout l = Calculate(d);
  const std::vector<GeometryRecord> holes = OfKind(l, RecordKind::TubeHole);
  ASSERT_FALSE(holes.empty());
  EXPECT_EQ(holes[0].x, 0.75);
  EXPECT_EQ(holes[0].y, 1.0);
  for (const GeometryRecord& h : holes) {
    EXPECT_NE(h.x, 0.25);
    EXPECT_NE(h.y, 0.5);
  }
}

TEST(PlaceNoTubeWindow, AlignsTheTopRowWithTheBand) {
  struct Case {
    double size;
    float a, k, b;
    double limit;
  };
  for (const Case& c : {Case{3.5, 6.125f, 12, 0.125f, 6.25}, Case{3, 6.625f, 13, 0.125f, 6.75}}) {
    SCOPED_TRACE(c.size);
    DesignData d = Base();
    d.PatternType = 3;
    d.OffsetMethod = 3;
    d.WindowArea = 1;
    d.WindowSize = c.size;
    const NoTubeWindow w = PlaceNoTubeWindow(d, *LatticeFor(3, 1));
    EXPECT_EQ(w.a, c.a);
    EXPECT_EQ(w.k, c.k);
    EXPECT_EQ(w.b, c.b);
    EXPECT_EQ(w.limit, c.limit);
    TempDir dir;
    const Layout l = Calculate(d);
    EXPECT_EQ(l.after.OffsetY, 0.125);
    double top = -1e300;
    for (const GeometryRecord& h : OfKind(l, RecordKind::TubeHole)) top = std::max(top, h.y);
    EXPECT_EQ(top, 6.125);
  }
}

// Beside a pass-partition lane the window's aligned centre is held in single
// precision twice: once as computed from the shell, and again after the lane
// width is taken off. The cases are ones where rounding only once would give
// another centre.
TEST(PlaceNoTubeWindow, CentreBesideALaneIsRoundedTwice) {
  struct Case {
    std::int16_t area, type;
    double shell, size, lane;
  };
  const Case cases[] = {
      {1, 1, 21, 2.7, 0.35}, {3, 1, 20, 3.3, 0.3}, {2, 3, 20, 2.7, 0.35}, {4, 3, 20, 3.3, 0.55}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    DesignData d = Base();
    d.PatternType = c.type;
    d.PatternStart = 1;
    d.ShellID = c.shell;
    d.OffsetMethod = 3;
    d.WindowArea = c.area;
    d.WindowSize = c.size;
    const bool rows = c.area == 1 || c.area == 3;
    (rows ? d.HorizontalLane : d.VerticalLane) = c.lane;
    const Lattice lattice = *LatticeFor(c.type, 1);
    const double half = rows ? 0 : lattice.h / 2;
    const double unrounded = c.shell / 2 - c.size - half - 0.375;
    const float twice = ToSingle(static_cast<double>(ToSingle(unrounded)) - c.lane);
    ASSERT_NE(twice, ToSingle(unrounded - c.lane));
    const NoTubeWindow w = PlaceNoTubeWindow(d, lattice);
    EXPECT_EQ(w.a, twice);
    const double extra = rows ? c.lane : c.lane + lattice.h / 2;
    EXPECT_EQ(w.limit, static_cast<double>(twice) + 0.125 + extra);
  }
}

TEST(CalculatePattern, WindowOnTheRightMirrorsTheWindowOnTheLeft) {
  for (std::int16_t start : std::initializer_list<std::int16_t>{2, 3}) {
    SCOPED_TRACE(start);
    DesignData d = Base();
    d.PatternStart = start;
    d.OffsetMethod = 3;
    d.WindowSize = 4;
    d.WindowArea = 2;
    TempDir dir;
    const Layout left = Calculate(d);
    d.WindowArea = 4;
    const Layout right = Calculate(d);
    EXPECT_EQ(left.after.OffsetX, -right.after.OffsetX);
    std::multiset<std::pair<double, double>> mirrored, rightHoles;
    for (const GeometryRecord& h : OfKind(left, RecordKind::TubeHole)) mirrored.insert({-h.x, h.y});
    for (const GeometryRecord& h : OfKind(right, RecordKind::TubeHole))
      rightHoles.insert({h.x, h.y});
    EXPECT_EQ(mirrored, rightHoles);
    EXPECT_GT(rightHoles.size(), 100u);
  }
}

TEST(CalculatePattern, HorizontalLaneEndsHoldTieRods) {
  TempDir dir;
  DesignData d = Base();
  d.PatternStart = 1;
  d.HorizontalLane = 0.5;
  d.TieRodCount = 6;
  EXPECT_EQ(LaneEndDistance(20, 0.1875, 0.375f), 9.53125);
  const Layout l = Calculate(d);
  const std::vector<GeometryRecord> rods = OfKind(l, RecordKind::TieRod);
  ASSERT_GE(rods.size(), 2u);
  EXPECT_EQ(rods[0].x, 9.53125);
  EXPECT_EQ(rods[0].y, 0);
  EXPECT_EQ(rods[1].x, -9.53125);
  EXPECT_EQ(rods[1].y, 0);
  // With a coordinate offset in Y the lane ends stay empty.
  d.OffsetMethod = 2;
  d.OffsetY = 0.25;
  const Layout shifted = Calculate(d);
  for (const GeometryRecord& t : OfKind(shifted, RecordKind::TieRod))
    EXPECT_NE(std::fabs(t.x), 9.53125);
}

// A count of -1 as the help file tells it: the diameter becomes 0, and the
// outer end of each quadrant's first row becomes a tie rod of diameter 0
// where that row lies within one tube diameter of the horizontal centre
// line; otherwise there are no tie rods.
TEST(CalculatePattern, MinusOneTieRodsAreWhatTheHelpSays) {
  struct Case {
    const char* name;
    design::PatternType pattern;
    std::int16_t start;
    std::size_t rods;
  };
  const Case cases[] = {
      {"triangular, first row .866 off the centre line", design::PatternType::Triangular, 2, 0},
      {"triangular rotated, first row .5 off", design::PatternType::TriangularRotated, 2, 4},
      {"square on the centre lines, first row 1 off", design::PatternType::Square, 2, 0},
      {"square off the centre lines, first row .5 off", design::PatternType::Square, 3, 4},
      {"square rotated, first row .707 off", design::PatternType::SquareRotated, 2, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DesignData d = Base();
    d.SetPattern(c.pattern);
    d.PatternStart = c.start;
    d.TieRodCount = -1;
    d.TieRodDia = 0.5f;
    const Layout l = Calculate(d);
    ASSERT_EQ(l.result.outcome, PatternOutcome::Done);
    EXPECT_EQ(l.after.TieRodDia, 0.0f);
    const std::vector<GeometryRecord> rods = OfKind(l, RecordKind::TieRod);
    EXPECT_EQ(rods.size(), c.rods);
    for (const GeometryRecord& rod : rods) {
      EXPECT_EQ(rod.diameter, 0.0);
      EXPECT_LT(std::fabs(rod.y), d.TubeOD);
    }
  }
}

TEST(CalculatePattern, BoltHolesHalfAStepOffTheCentreLines) {
  TempDir dir;
  DesignData d = Base();
  d.BoltHoleCount = 4;
  const Layout l = Calculate(d);
  const std::vector<GeometryRecord> bolts = OfKind(l, RecordKind::BoltHole);
  ASSERT_EQ(bolts.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    double radians = std::atan2(bolts[i].y, bolts[i].x);
    if (radians < 0) radians += 2 * 3.141592653589793;
    // The angle in degrees turned into radians with pi held in single
    // precision, 3.1415901184082031: a little short of 45, 135, ... degrees.
    EXPECT_NEAR(radians, (45 + 90 * i) * 3.1415901184082031 / 180, 1e-12);
    EXPECT_NEAR(std::hypot(bolts[i].x, bolts[i].y), 11.5, 1e-12);
  }
  // Without bolt data, the centre lines follow the tubesheet.
  d.BoltHoleDia = 0;
  const Layout plain = Calculate(d);
  ASSERT_GE(plain.records.size(), 3u);
  EXPECT_EQ(plain.records[1].kind, RecordKind::CenterLine);
  EXPECT_EQ(plain.records[2].kind, RecordKind::CenterLine);
  // A bolt circle inside an entered outer tube limit is left out too.
  d.BoltHoleDia = 0.75f;
  d.OuterTubeLimit = 23;
  EXPECT_EQ(OfKind(Calculate(d), RecordKind::BoltCircle).size(), 0u);
}

TEST(CalculatePattern, NoTubeFitsIsNoError) {
  struct Case {
    const char* name;
    void (*change)(DesignData&);
  };
  const Case cases[] = {
      {"limit smaller than a tube", [](DesignData& d) { d.OuterTubeLimit = 0.5; }},
      // The limit from the shell is negative: no room for a hole, however
      // fine the lattice.
      {".001 in. shell of .00003 in. tubes",
       [](DesignData& d) {
         d.ShellID = 0.001;
         d.TubesheetOD = 0.002;
         d.BoltHoleDia = 0;
         d.TubeOD = 0.00003f;
         d.TubePitch = 0;
       }},
      {"negative limit entered", [](DesignData& d) { d.OuterTubeLimit = -5; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DesignData d = Base();
    c.change(d);
    const Layout l = Calculate(d);
    ASSERT_EQ(l.result.outcome, PatternOutcome::Done) << l.result.message;
    EXPECT_EQ(l.result.tubeCount, 0);
    EXPECT_TRUE(OfKind(l, RecordKind::TubeHole).empty());
    EXPECT_EQ(l.after.OuterTubeLimit, 0);
    const std::string text = ReadFile(kLayoutFileName);
    EXPECT_EQ(text.substr(text.size() - 19), "OTL, 0, 0,  0  8 \r\n");
    EXPECT_EQ(l.result.resultRows[0], "O.T.L.: 0");
  }
}

// Where tie rods took every position that fits, the layout keeps the limit
// those positions reach, and the saved design is a fixed point at once.
TEST(CalculatePattern, TieRodsAloneKeepTheLimitTheyReach) {
  struct Case {
    const char* name;
    void (*change)(DesignData&);
    double limit;
  };
  const Case cases[] = {
      {"one tie rod at the centre",
       [](DesignData& d) {
         d.OuterTubeLimit = 1;
         d.TubePitch = 0.9375;
         d.PatternStart = 2;
       },
       0.75},
      {"tie rods on the centre row",
       [](DesignData& d) {
         d.OuterTubeLimit = 3;
         d.TubePitch = 1;
         d.PatternType = 3;
         d.PatternStart = 3;
         d.TieRodCount = 6;
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DesignData d = Base();
    c.change(d);
    const Layout first = Calculate(d);
    ASSERT_EQ(first.result.outcome, PatternOutcome::Done) << first.result.message;
    EXPECT_EQ(first.result.tubeCount, 0);
    ASSERT_FALSE(RodPositions(first).empty());
    if (c.limit != 0) {
      EXPECT_EQ(first.after.OuterTubeLimit, c.limit);
    }
    EXPECT_GT(first.after.OuterTubeLimit, 0);
    const std::string layoutFirst = ReadFile(kLayoutFileName);
    std::string saved;
    const Layout second = Calculate(SavedAndLoaded(first.after, saved));
    EXPECT_EQ(second.result.tubeCount, 0);
    EXPECT_EQ(second.after.OuterTubeLimit, first.after.OuterTubeLimit);
    EXPECT_EQ(ReadFile(kLayoutFileName), layoutFirst);
  }
}

TEST(CalculatePattern, NormalisesTheRecordAndReportsTheResults) {
  TempDir dir;
  DesignData d = Base();
  d.PatternStart = 1;  // no lane widths: a start on the centre lines
  d.OffsetX = 3;
  d.OffsetY = 4;  // no offset chosen: cleared
  d.WindowSize = 2;
  d.WindowArea = 3;
  const Layout l = Calculate(d);
  EXPECT_EQ(l.after.PatternStart, 2);
  EXPECT_EQ(l.after.OffsetX, 0);
  EXPECT_EQ(l.after.OffsetY, 0);
  EXPECT_EQ(l.after.WindowArea, 1);
  EXPECT_EQ(l.after.WindowSize, 0);
  EXPECT_EQ(l.after.BaffleClearance, 0.1875);
  EXPECT_EQ(l.after.TieRodCount, 6);
  EXPECT_EQ(l.after.TieRodDia, 0.375f);
  EXPECT_EQ(TubeCountText(l.result.tubeCount), "Tube Count: " + std::to_string(l.result.tubeCount));
  EXPECT_EQ(TubeCountText(12345678), "Tube Count: 1.234568E+07");
  EXPECT_EQ(l.result.resultRows[1], "Tube OutSide Diameter: .75");
  EXPECT_EQ(l.result.resultRows[2], "Tube Pitch: 1");
  EXPECT_EQ(l.result.resultRows[3], "Tube Pattern Type: Triangular");
  EXPECT_EQ(l.result.resultRows[4], "Number of Tie Rods: 6");
  EXPECT_EQ(l.result.resultRows[5], "Diameter of Tie Rods: .375");

  // Lane widths with a start on the centre lines are ignored and cleared.
  d.PatternStart = 3;
  d.HorizontalLane = 1;
  d.VerticalLane = 1;
  d.OffsetMethod = 2;
  const Layout cleared = Calculate(d);
  EXPECT_EQ(cleared.after.HorizontalLane, 0);
  EXPECT_EQ(cleared.after.VerticalLane, 0);
  EXPECT_EQ(cleared.after.OffsetX, 3);
  EXPECT_EQ(cleared.after.WindowSize, 0);

  // The reached limit replaces the outer tube limit, and the next run takes
  // it as entered.
  const Layout again = Calculate(l.after);
  EXPECT_EQ(again.after.OuterTubeLimit, l.after.OuterTubeLimit);
  EXPECT_LE(again.result.tubeCount, l.result.tubeCount);
}

TEST(CalculatePattern, RefusalsLeaveRecordAndLastLayout) {
  struct Case {
    const char* name;
    void (*change)(DesignData&);
    const char* message;
  };
  const Case cases[] = {
      {"pattern type 0", [](DesignData& d) { d.PatternType = 0; },
       "Type of Tube Pattern must be 1 to 4"},
      {"pattern type 99", [](DesignData& d) { d.PatternType = 99; },
       "Type of Tube Pattern must be 1 to 4"},
      {"pattern start 0", [](DesignData& d) { d.PatternStart = 0; },
       "Pattern Start must be 1 to 3"},
      {"pattern start 99", [](DesignData& d) { d.PatternStart = 99; },
       "Pattern Start must be 1 to 3"},
      {"132 in. shell of .01 in. tubes",
       [](DesignData& d) {
         d.ShellID = 132;
         d.TubesheetOD = 140;
         d.TubeOD = 0.01f;
         d.TubePitch = 0.0125;
         d.OuterTubeLimit = 131;
       },
       nullptr},
      {"pitch 1E-30", [](DesignData& d) { d.TubePitch = 1e-30; }, nullptr},
      {"outer tube limit 1E30", [](DesignData& d) { d.OuterTubeLimit = 1e30; }, nullptr},
      {"shell 1E300", [](DesignData& d) { d.ShellID = 1e300; },
       "Pattern too large: too many tube holes to count"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(kLayoutFileName, "last layout\r\n");
    DesignData d = Base();
    c.change(d);
    const Layout l = Calculate(d);
    EXPECT_EQ(l.result.outcome, PatternOutcome::Refused);
    if (c.message) {
      EXPECT_EQ(l.result.message, c.message);
    }
    if (!c.message) {
      EXPECT_EQ(l.result.message.rfind("Pattern too large: about ", 0), 0u) << l.result.message;
    }
    EXPECT_EQ(l.after, d);
    EXPECT_EQ(ReadFile(kLayoutFileName), "last layout\r\n");
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"PERFOGRA.TMP"});
  }
}

// A circle of the layout file is read back as a single: a tubesheet or a
// drawn bolt circle beyond that range is an Overflow and writes nothing,
// while every layout that is written reads back.
TEST(CalculatePattern, CircleBeyondSingleRangeIsOverflowAndWritesNothing) {
  struct Case {
    const char* name;
    void (*change)(DesignData&);
    bool refused;
  };
  const Case cases[] = {
      {"tubesheet 1E39", [](DesignData& d) { d.TubesheetOD = 1e39; }, true},
      {"tubesheet -1E39", [](DesignData& d) { d.TubesheetOD = -1e39; }, true},
      {"bolt circle 1E39", [](DesignData& d) { d.BoltCircleDia = 1e39; }, true},
      {"tubesheet 3E38, in range", [](DesignData& d) { d.TubesheetOD = 3e38; }, false},
      {"bolt circle 1E39 without bolt holes",
       [](DesignData& d) {
         d.BoltCircleDia = 1e39;
         d.BoltHoleCount = 0;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(kLayoutFileName, "last layout\r\n");
    DesignData d = Base();
    c.change(d);
    const Layout l = Calculate(d);
    if (c.refused) {
      EXPECT_EQ(l.result.outcome, PatternOutcome::Failed);
      EXPECT_EQ(l.result.error, sys::ErrorCode::Overflow);
      EXPECT_EQ(l.result.step, PatternStep::Calculation);
      EXPECT_EQ(l.after, d);
      EXPECT_EQ(ReadFile(kLayoutFileName), "last layout\r\n");
    } else {
      ASSERT_EQ(l.result.outcome, PatternOutcome::Done);
      const sys::Result<std::int32_t> count = CountTubeHoles(kLayoutFileName);
      ASSERT_TRUE(count.has_value()) << sys::ErrorText(count.error());
      EXPECT_EQ(*count, l.result.tubeCount);
    }
    EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"PERFOGRA.TMP"});
  }
}

TEST(CalculatePattern, CountsBeyondSixteenBits) {
  TempDir dir;
  DesignData d = Base();
  d.ShellID = 40;
  d.TubesheetOD = 44;
  d.TubeOD = 0.15f;
  d.TubePitch = 0.1875;
  const Layout l = Calculate(d);
  ASSERT_EQ(l.result.outcome, PatternOutcome::Done);
  EXPECT_GT(l.result.tubeCount, 32767);
  EXPECT_EQ(static_cast<std::int32_t>(OfKind(l, RecordKind::TubeHole).size()), l.result.tubeCount);
  EXPECT_EQ(TubeCountText(l.result.tubeCount), "Tube Count: " + std::to_string(l.result.tubeCount));
}

TEST(CalculatePattern, TooLargeTellsTheEstimate) {
  TempDir dir;
  DesignData d = Base();
  d.ShellID = 132;
  d.TubesheetOD = 140;
  d.TubeOD = 0.01f;
  d.TubePitch = 0.0125;
  d.OuterTubeLimit = 131;
  const Layout l = Calculate(d);
  ASSERT_EQ(l.result.outcome, PatternOutcome::Refused);
  const std::string prefix = "Pattern too large: about ";
  ASSERT_EQ(l.result.message.rfind(prefix, 0), 0u);
  const double n = std::stod(l.result.message.substr(prefix.size()));
  const double expected = 3.14159 * 65.5 * 65.5 / (0.0125 * 0.0125 / 1.1547);
  EXPECT_NEAR(n, expected, expected * 1e-3);
  EXPECT_EQ(l.result.message.substr(l.result.message.size() - 11), " tube holes");
}

TEST(CalculatePattern, InsufficientDataTouchesNothing) {
  for (int field = 0; field < 3; ++field) {
    SCOPED_TRACE(field);
    TempDir dir;
    DesignData d = Base();
    (field == 0 ? d.ShellID : field == 1 ? d.TubesheetOD : d.ShellID) = field == 1 ? 0 : d.ShellID;
    if (field == 0) d.ShellID = 0;
    if (field == 2) d.TubeOD = 0;
    const Layout l = Calculate(d);
    EXPECT_EQ(l.result.outcome, PatternOutcome::InsufficientData);
    EXPECT_EQ(l.after, d);
    EXPECT_TRUE(DirectoryNames().empty());
  }
}

// Absurd designs end promptly with some outcome, and whatever the outcome
// leave no ordinate file and no half-written layout behind.
TEST(CalculatePattern, AbsurdDesignsEndWithAnOutcome) {
  struct Case {
    const char* name;
    void (*change)(DesignData&);
  };
  const Case cases[] = {
      {"negative tube", [](DesignData& d) { d.TubeOD = -0.75f; }},
      {"negative shell", [](DesignData& d) { d.ShellID = -20; }},
      {"negative tubesheet and pitch",
       [](DesignData& d) {
         d.TubesheetOD = -25;
         d.TubePitch = -1;
       }},
      {"negative lanes",
       [](DesignData& d) {
         d.PatternStart = 1;
         d.HorizontalLane = -0.5;
         d.VerticalLane = -2;
       }},
      {"pitch 1E-30", [](DesignData& d) { d.TubePitch = 1e-30; }},
      {"pitch 1E300",
       [](DesignData& d) {
         d.TubePitch = 1e300;
         d.PatternType = 2;
       }},
      {"outer tube limit 1E30", [](DesignData& d) { d.OuterTubeLimit = 1e30; }},
      {"tubesheet .0001", [](DesignData& d) { d.TubesheetOD = 0.0001; }},
      {"shell 1E300", [](DesignData& d) { d.ShellID = 1e300; }},
      {"shell 1E300 with a window",
       [](DesignData& d) {
         d.ShellID = 1e300;
         d.OuterTubeLimit = 19;
         d.OffsetMethod = 3;
         d.WindowArea = 2;
       }},
      {"tube larger than the shell", [](DesignData& d) { d.TubeOD = 30; }},
      {"window larger than the shell",
       [](DesignData& d) {
         d.OffsetMethod = 3;
         d.WindowSize = 50;
       }},
      {"window area 7",
       [](DesignData& d) {
         d.OffsetMethod = 3;
         d.WindowSize = 2;
         d.WindowArea = 7;
       }},
      {"choices 0",
       [](DesignData& d) {
         d.TemaClass = 0;
         d.OffsetMethod = 0;
         d.WindowArea = 0;
       }},
      {"choices 99",
       [](DesignData& d) {
         d.TemaClass = 99;
         d.OffsetMethod = 99;
         d.OffsetX = 1e300;
       }},
      {"tie rods -1 with lanes",
       [](DesignData& d) {
         d.TieRodCount = -1;
         d.PatternStart = 1;
         d.HorizontalLane = 0.1;
         d.VerticalLane = 0.1;
       }},
      {"tie rods 32767", [](DesignData& d) { d.TieRodCount = 32767; }},
      {"bolt holes 32767", [](DesignData& d) { d.BoltHoleCount = 32767; }},
      {"offset far away",
       [](DesignData& d) {
         d.OffsetMethod = 2;
         d.OffsetX = 1e20;
         d.OffsetY = -1e20;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(kLayoutFileName, "last layout\r\n");
    DesignData d = Base();
    c.change(d);
    const Layout l = Calculate(d, true);
    const std::vector<std::string> names = DirectoryNames();
    EXPECT_EQ(names, std::vector<std::string>{"PERFOGRA.TMP"});
    if (l.result.outcome == PatternOutcome::Done) {
      EXPECT_EQ(static_cast<std::int32_t>(OfKind(l, RecordKind::TubeHole).size()),
                l.result.tubeCount);
      EXPECT_EQ(l.records.back().kind, RecordKind::OTL);
    } else {
      EXPECT_EQ(l.after, d);
      EXPECT_EQ(ReadFile(kLayoutFileName), "last layout\r\n");
    }
  }
}

TEST(CalculatePattern, DiskFullKeepsTheLastLayout) {
  TempDir dir;
  const std::string mnt = dir / "small";
  std::filesystem::create_directory(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  ASSERT_EQ(::chdir(mnt.c_str()), 0);
  WriteFile(kLayoutFileName, "last layout\r\n");
  DesignData d = Base();
  d.TubeOD = 0.1f;
  d.TubePitch = 0.125;
  const Layout l = Calculate(d);
  EXPECT_EQ(l.result.outcome, PatternOutcome::Failed);
  EXPECT_EQ(l.result.error, sys::ErrorCode::DiskFull);
  EXPECT_EQ(l.result.step, PatternStep::LayoutFile);
  EXPECT_EQ(l.result.failedStep, design::FailedStep::Write);
  EXPECT_EQ(l.after, d);
  EXPECT_EQ(ReadFile(kLayoutFileName), "last layout\r\n");
  EXPECT_EQ(DirectoryNames(), std::vector<std::string>{"PERFOGRA.TMP"});
  ASSERT_EQ(::chdir(dir.path().c_str()), 0);
  ::umount(mnt.c_str());
}

TEST(CalculatePattern, ALinkedOrdinateFileIsRefused) {
  TempDir dir;
  WriteFile("elsewhere", "keep\r\n");
  std::filesystem::create_symlink("elsewhere", kTieRodFileName);
  const Layout l = Calculate(Base());
  EXPECT_EQ(l.result.outcome, PatternOutcome::Failed);
  EXPECT_EQ(l.result.step, PatternStep::TieRodFile);
  EXPECT_EQ(ReadFile("elsewhere"), "keep\r\n");
}

}  // namespace
}  // namespace perfo::layout
