// Sizing: the most tubes, the smallest shell and the tube-count table,
// checked against counts the tests make themselves with the counting mode.

#include "jobs/sizing.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "jobs/standard_shells.hpp"
#include "layout/tube_pattern.hpp"
#include "support/designs.hpp"
#include "support/temp_dir.hpp"

namespace perfo::jobs {
namespace {

using design::DesignData;

DesignData Design(double shell, float tube, double pitch, int type, int start) {
  return test::EightBoltShell(shell, tube, pitch, type, start);
}

design::Design Whole(const DesignData& d) { return {d, std::nullopt}; }

std::int32_t Count(const DesignData& d) {
  layout::FixedAnswer no(false);
  return layout::CountTubes(Whole(d), no);
}

TEST(MaximizeTubeCount, AtLeastEveryCountOnAGridOfItsOwn) {
  struct Case {
    const char* name;
    DesignData design;
  };
  const Case cases[] = {
      {"triangular 12 in.", Design(12, 0.75f, 0.9375, 1, 2)},
      {"triangular rotated 10 in., tie rods", Design(10, 0.625f, 0.8125, 2, 3)},
      {"square 14 in.", Design(14, 1.0f, 1.25, 3, 2)},
      {"square rotated 11 in.", Design(11, 0.75f, 1.0, 4, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MaxCountResult r = MaximizeTubeCount(Whole(c.design), {});
    ASSERT_EQ(r.outcome, Outcome::Done) << r.message;
    ASSERT_FALSE(r.best.empty());
    EXPECT_EQ(r.entered.tubeCount, Count(c.design));
    const LayoutChoice& best = r.best.front();
    // Every listed choice counts as listed, the best first.
    for (const LayoutChoice& choice : r.best) {
      EXPECT_EQ(Count(WithChoice(Whole(c.design), choice).record), choice.tubeCount)
          << ChoiceText(choice);
      EXPECT_LE(choice.tubeCount, best.tubeCount);
    }
    EXPECT_GE(best.tubeCount, r.entered.tubeCount);
    // A grid of 24 x 24 offsets over a whole lattice cell, both starts.
    const double h = c.design.PatternType == 2   ? 2 * c.design.TubePitch / 1.1547
                     : c.design.PatternType == 4 ? c.design.TubePitch * std::sqrt(2.0)
                                                 : c.design.TubePitch;
    const double v = c.design.PatternType == 1   ? c.design.TubePitch / 1.1547
                     : c.design.PatternType == 2 ? c.design.TubePitch / 2
                     : c.design.PatternType == 3 ? c.design.TubePitch
                                                 : h / 2;
    std::int32_t gridBest = 0;
    for (int start = 2; start <= 3; ++start) {
      for (int i = 0; i < 24; ++i) {
        for (int j = 0; j < 24; ++j) {
          DesignData d = c.design;
          d.PatternStart = static_cast<std::int16_t>(start);
          d.OffsetMethod = 2;
          d.OffsetX = h * (i / 24.0 - 0.5);
          d.OffsetY = 2 * v * (j / 24.0 - 0.5);
          const std::int32_t n = Count(d);
          gridBest = std::max(gridBest, n);
          EXPECT_LE(n, best.tubeCount) << d.OffsetX << " " << d.OffsetY;
        }
      }
    }
    EXPECT_GE(best.tubeCount, gridBest);
  }
}

TEST(MaximizeTubeCount, KeepsLanesOnTheCentreLinesAndTheWindowsOffset) {
  DesignData h = Design(20, 0.75f, 1, 3, 1);
  h.HorizontalLane = 0.5;
  const MaxCountResult rh = MaximizeTubeCount(Whole(h), {});
  ASSERT_EQ(rh.outcome, Outcome::Done);
  for (const LayoutChoice& c : rh.best) {
    EXPECT_EQ(c.start, design::PatternStart::PassPartitionLanes);
    EXPECT_EQ(c.offsetY, 0);
  }
  DesignData both = h;
  both.VerticalLane = 0.5;
  const MaxCountResult rb = MaximizeTubeCount(Whole(both), {});
  ASSERT_EQ(rb.best.size(), 1u);
  EXPECT_EQ(rb.best.front().tubeCount, rb.entered.tubeCount);
  DesignData w = Design(20, 0.75f, 1, 1, 2);
  w.OffsetMethod = 3;
  w.WindowSize = 3;
  const MaxCountResult rw = MaximizeTubeCount(Whole(w), {});
  ASSERT_EQ(rw.outcome, Outcome::Done);
  EXPECT_LE(rw.best.size(), 2u);
  for (const LayoutChoice& c : rw.best) {
    EXPECT_EQ(c.method, design::OffsetMethod::NoTubeWindow);
    EXPECT_EQ(WithChoice(Whole(w), c).record.OffsetMethod, 3);
    EXPECT_EQ(Count(WithChoice(Whole(w), c).record), c.tubeCount);
  }
}

TEST(MaximizeTubeCount, TiesGoToTheSimplestSetting) {
  // A square lattice centred in its circle is already best; no offset wins
  // over any offset with the same count.
  DesignData d = Design(11.125, 0.75f, 1, 3, 2);
  d.BaffleClearance = 0.125;
  d.TieRodCount = 2;
  const MaxCountResult r = MaximizeTubeCount(Whole(d), {});
  ASSERT_EQ(r.outcome, Outcome::Done);
  const LayoutChoice& best = r.best.front();
  if (best.tubeCount == r.entered.tubeCount) {
    EXPECT_EQ(best.offsetX, 0);
    EXPECT_EQ(best.offsetY, 0);
  }
  for (std::size_t i = 1; i < r.best.size(); ++i) EXPECT_LE(r.best[i].tubeCount, best.tubeCount);
}

// Designs whose side data change the count: the searches count the whole
// design, and what they list and hand back counts as listed.
TEST(SizingSearches, CountTheWholeDesign) {
  auto side = [](std::optional<design::RearHead> head, int passes, bool inlet) {
    design::SideData s;
    s.passes.Passes = static_cast<std::int16_t>(passes);
    if (head) {
      s.bundle.emplace();
      s.bundle->Head = head;
      if (head == design::RearHead::W) s.bundle->ShellClearance = 1.25;
    }
    if (inlet) {
      s.inlet.emplace();
      s.inlet->NozzleDiameter = 6.065;
      s.inlet->Plate = true;
      s.inlet->PlateWidth = 8;
      s.inlet->PlateThickness = 0.25;
    }
    return s;
  };
  using design::RearHead;
  struct Case {
    const char* name;
    design::SideData side;
    double offsetX;  // entered with the coordinate method when not 0
  };
  const Case cases[] = {
      {"U-tubes", side(RearHead::U, 1, false), 0},
      {"pull-through floating head", side(RearHead::T, 1, false), 0},
      {"split-ring floating head", side(RearHead::S, 1, false), 0},
      {"outside packed floating head", side(RearHead::P, 1, false), 0},
      {"externally sealed head", side(RearHead::W, 1, false), 0},
      {"shell inlet", side(std::nullopt, 1, true), 0},
      {"2 passes, offset", side(std::nullopt, 2, false), 0.1},
      {"4 passes, offset", side(std::nullopt, 4, false), -0.1},
      {"6 passes, offset", side(std::nullopt, 6, false), 0.2},
      {"8 passes, offset", side(std::nullopt, 8, false), 0.15},
      {"U-tubes, inlet, 4 passes, offset", side(RearHead::U, 4, true), 0.1},
  };
  layout::FixedAnswer no(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    design::Design d{Design(20, 0.75f, 0, 1, 2), c.side};
    if (c.offsetX != 0) {
      d.record.SetOffset(design::OffsetMethod::Coordinates);
      d.record.OffsetX = c.offsetX;
    }
    const std::int32_t entered = layout::CountTubes(d, no);
    ASSERT_GT(entered, 0);
    ASSERT_NE(entered, Count(d.record)) << "the side data change nothing";
    const MaxCountResult r = MaximizeTubeCount(d, {});
    ASSERT_EQ(r.outcome, Outcome::Done) << r.message;
    EXPECT_EQ(r.entered.tubeCount, entered);
    ASSERT_FALSE(r.best.empty());
    EXPECT_GE(r.best.front().tubeCount, entered);
    for (const LayoutChoice& choice : r.best) {
      const design::Design applied = WithChoice(d, choice);
      EXPECT_EQ(layout::CountTubes(applied, no), choice.tubeCount) << ChoiceText(choice);
      if (c.side.passes.Passes > 1) {
        EXPECT_EQ(applied.record.OffsetX, c.offsetX) << ChoiceText(choice);
        EXPECT_EQ(applied.record.Offset(), design::OffsetMethod::Coordinates);
      }
    }
    const std::int32_t wanted = entered + 25;
    const ShellSizeResult shell = SmallestShell(d, wanted, {}, {});
    ASSERT_EQ(shell.outcome, Outcome::Done) << shell.message;
    EXPECT_GE(shell.exactCount, wanted);
    EXPECT_EQ(layout::CountTubes(AtShell(d, shell.exactShell), no), shell.exactCount);
    EXPECT_LT(layout::CountTubes(AtShell(d, shell.exactShell - kShellStep), no), wanted);
  }
}

// A monitor that cancels at its first call.
class CancelAtOnce final : public SearchMonitor {
 public:
  bool Continue(std::int64_t, std::int64_t) override {
    ++calls;
    return false;
  }
  int calls = 0;
};

TEST(MaximizeTubeCount, CancelledByTheMonitor) {
  CancelAtOnce monitor;
  SearchSettings s;
  s.monitor = &monitor;
  EXPECT_EQ(MaximizeTubeCount(Whole(Design(20, 0.75f, 1, 1, 2)), s).outcome, Outcome::Cancelled);
  EXPECT_EQ(SmallestShell(Whole(Design(20, 0.75f, 1, 1, 2)), 300, {}, s).outcome,
            Outcome::Cancelled);
  EXPECT_EQ(CountTable(Whole(Design(20, 0.75f, 1, 1, 2)), {10, 20}, s).outcome, Outcome::Cancelled);
  EXPECT_EQ(monitor.calls, 3);
}

TEST(SmallestShell, HoldsNAndOneStepSmallerDoesNot) {
  struct Case {
    const char* name;
    DesignData design;
    std::int32_t tubes;
  };
  DesignData tangent = Design(20, 0.75f, 1, 3, 2);
  tangent.BaffleClearance = 0.125;
  tangent.TieRodCount = 2;
  // At 11.125 in. the limit radius is 5.375: the positions 5 pitches out
  // touch it and count.
  const std::int32_t atTangency = Count(AtShell(Whole(tangent), 11.125).record);
  DesignData lanes = Design(30, 0.75f, 1, 3, 1);
  lanes.HorizontalLane = 0.5;
  lanes.VerticalLane = 0.625;
  DesignData window = Design(30, 0.75f, 1, 1, 2);
  window.OffsetMethod = 3;
  window.WindowArea = 2;
  window.WindowSize = 4;
  DesignData classB = Design(11, 0.5f, 0, 3, 2);
  classB.TemaClass = 3;
  const Case cases[] = {
      {"tangency", tangent, atTangency},
      {"tangency plus one", tangent, atTangency + 1},
      {"triangular with TEMA defaults", Design(20, 0.75f, 0, 1, 2), 600},
      {"square rotated off the centre lines", Design(20, 1.0f, 1.25, 4, 3), 150},
      {"lanes and tie rods", lanes, 400},
      {"no-tube window", window, 350},
      {"class B square across 12 in.", classB, 200},
      {"one tube", Design(20, 0.75f, 1, 1, 2), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ShellSizeResult r = SmallestShell(Whole(c.design), c.tubes, {}, {});
    ASSERT_EQ(r.outcome, Outcome::Done) << r.message;
    EXPECT_GE(r.exactCount, c.tubes);
    EXPECT_LT(r.countBelow, c.tubes);
    EXPECT_EQ(Count(AtShell(Whole(c.design), r.exactShell).record), r.exactCount);
    EXPECT_LT(Count(AtShell(Whole(c.design), r.exactShell - kShellStep).record), c.tubes);
    EXPECT_EQ(std::round(r.exactShell * 1000) / 1000, r.exactShell);
  }
  EXPECT_EQ(SmallestShell(Whole(tangent), atTangency, {}, {}).exactShell, 11.125);
}

TEST(SmallestShell, FindsTheFirstShellWhereTheCountIsNotMonotone) {
  // The TEMA clearance steps from 1/8 to 3/16 in. above 17 in.: the limit
  // shrinks by 3/16 in. and the count drops. A count reached at 17 in. but
  // not just above must be found at or below 17 in.
  const DesignData d = Design(20, 0.75f, 1, 1, 2);
  const std::int32_t at17 = Count(AtShell(Whole(d), 17).record);
  const std::int32_t above = Count(AtShell(Whole(d), 17.001).record);
  ASSERT_GT(at17, above);
  const ShellSizeResult r = SmallestShell(Whole(d), at17, {}, {});
  ASSERT_EQ(r.outcome, Outcome::Done);
  EXPECT_LE(r.exactShell, 17);
  for (double shell = r.exactShell - kShellStep; shell > r.exactShell - 0.5; shell -= kShellStep)
    ASSERT_LT(Count(AtShell(Whole(d), std::round(shell * 1000) / 1000).record), at17) << shell;
}

TEST(SmallestShell, StandardSizeIsTheFirstOfTheListThatHoldsN) {
  const DesignData d = Design(20, 0.75f, 0, 1, 2);
  const std::vector<double> sizes{8, 10, 12, 13.25, 15.25, 17.25, 19.25, 21.25, 23.25, 25};
  const ShellSizeResult r = SmallestShell(Whole(d), 300, sizes, {});
  ASSERT_EQ(r.outcome, Outcome::Done);
  ASSERT_TRUE(r.standardShell.has_value());
  EXPECT_GE(*r.standardShell, r.exactShell);
  EXPECT_GE(r.standardCount, 300);
  for (double s : sizes) {
    if (s == *r.standardShell) break;
    EXPECT_LT(Count(AtShell(Whole(d), s).record), 300) << s;
  }
  const ShellSizeResult none = SmallestShell(Whole(d), 1000, sizes, {});
  ASSERT_EQ(none.outcome, Outcome::Done);
  EXPECT_GT(none.exactShell, 25);
  EXPECT_FALSE(none.standardShell.has_value());
}

TEST(SmallestShell, RefusesWhatHasNoAnswer) {
  EXPECT_EQ(SmallestShell(Whole(Design(20, 0.75f, 1, 1, 2)), 0, {}, {}).outcome, Outcome::Refused);
  DesignData noTube = Design(20, 0, 1, 1, 2);
  EXPECT_EQ(SmallestShell(Whole(noTube), 10, {}, {}).outcome, Outcome::InsufficientData);
}

TEST(AtShell, MovesTubesheetAndBoltCircleAndClearsTheLimit) {
  DesignData d = Design(20, 0.75f, 1, 1, 2);
  d.OuterTubeLimit = 19.4;
  const DesignData e = AtShell(Whole(d), 23.25).record;
  EXPECT_EQ(e.ShellID, 23.25);
  EXPECT_EQ(e.TubesheetOD, 29.25);
  EXPECT_EQ(e.BoltCircleDia, 27.25);
  EXPECT_EQ(e.OuterTubeLimit, 0);
  EXPECT_EQ(e.TubeOD, d.TubeOD);
}

TEST(CountTable, EachShellAndPatternTypeAsCounted) {
  DesignData d = Design(20, 0.75f, 1, 1, 2);
  const std::vector<double> shells{8, 12, 17.25};
  const TubeCountTable t = CountTable(Whole(d), shells, {});
  ASSERT_EQ(t.outcome, Outcome::Done);
  ASSERT_EQ(t.counts.size(), 3u);
  for (std::size_t i = 0; i < shells.size(); ++i) {
    for (int type = 1; type <= 4; ++type) {
      DesignData e = AtShell(Whole(d), shells[i]).record;
      e.PatternType = static_cast<std::int16_t>(type);
      EXPECT_EQ(t.counts[i][static_cast<std::size_t>(type - 1)], Count(e));
    }
  }
  const std::string text = output::TableText(t);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), output::kTableHeadingLines + 3);
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Shell I.D.      Triangular      Triangular          Square          Square");
  const std::string row = text.substr(text.find("\n         8 "), 75);
  EXPECT_EQ(row.substr(1, 10), "         8");
  EXPECT_EQ(std::stoi(row.substr(11, 16)), t.counts[0][0]);
  const std::string csv = output::TableCsv(t);
  EXPECT_EQ(csv.substr(0, csv.find('\n')),
            "Shell I.D.,Triangular,Triangular Rotated,Square,Square Rotated");
  EXPECT_EQ(csv.substr(csv.find('\n') + 1, 2), "8,");
}

TEST(ReadStandardShells, SizesAscendingAndBadLinesNamed) {
  test::TempDir dir;
  test::WriteFile("PFGSHELL.TXT", "# sizes\n10\n8   # pipe\r\n\n13.25\n");
  StandardShells s = ReadStandardShells("PFGSHELL.TXT");
  EXPECT_EQ(s.error, "");
  EXPECT_EQ(s.sizes, (std::vector<double>{8, 10, 13.25}));
  EXPECT_EQ(FindStandardShells({"/nonexistent"}), "PFGSHELL.TXT");
  test::WriteFile("PFGSHELL.TXT", "8\nten\n");
  EXPECT_EQ(ReadStandardShells("PFGSHELL.TXT").error, "line 2: not a shell inside diameter");
  test::WriteFile("PFGSHELL.TXT", "# none\n");
  EXPECT_EQ(ReadStandardShells("PFGSHELL.TXT").error, "no shell sizes");
  EXPECT_EQ(ReadStandardShells("MISSING.TXT").error, "ERROR (53): File Not Found");
}

TEST(ReadStandardShells, TheShippedListIsReadable) {
  const StandardShells s = ReadStandardShells(PERFO_SOURCE_DIR "/data/PFGSHELL.TXT");
  EXPECT_EQ(s.error, "");
  ASSERT_FALSE(s.sizes.empty());
  EXPECT_EQ(s.sizes.front(), 8);
}

}  // namespace
}  // namespace perfo::jobs
