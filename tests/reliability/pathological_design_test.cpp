// Pathological designs that the input pages and data files let through,
// each run through calc, then view --png, dxf and sort: every run ends with
// a result or one of the engine's refusals (exit 0, 1 or 2 with a message),
// never a crash or a hang (30 s time-out). A refused calculation keeps the
// last layout; a sort keeps every tube hole. The slowest run is printed as
// a figure; speed is not asserted.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "reliability/fault_support.hpp"
#include "design/data_file.hpp"
#include "support/temp_dir.hpp"

namespace perfo::test {
namespace {

// One spoiled design. `change` receives a modest, ordinary design and alters only the fields named
// in its body, so whatever a run does differently comes from those fields. `name` labels the
// failures of the case and, if it turns out slowest, the printed figure.
struct Design {
  const char* name;
  std::function<void(design::DesignData&)> change;
};

// The test sets WindowArea to 1 before it applies a change, so a case that needs another window
// must set it itself. "everything zero" assigns the whole record and so drops that default as
// well.
const Design kDesigns[] = {
    {"negative diameters",
     [](design::DesignData& d) {
       // All four diameters change sign together, so their ratios stay positive: -19.25 / -0.75 is
       // the same as 19.25 / 0.75. The next case negates the tube alone, which gives mixed signs.
       d.TubesheetOD = -25.625;
       d.ShellID = -19.25;
       d.TubeOD = -0.75f;
       d.BoltCircleDia = -23.5;
     }},
    {"negative tube only", [](design::DesignData& d) { d.TubeOD = -0.75f; }},
    {"pitch of 1E-30", [](design::DesignData& d) { d.TubePitch = 1e-30; }},
    {"negative pitch", [](design::DesignData& d) { d.TubePitch = -0.9375; }},
    {"outer tube limit of 1E30", [](design::DesignData& d) { d.OuterTubeLimit = 1e30; }},
    {"tubesheet of .0001", [](design::DesignData& d) { d.TubesheetOD = 0.0001; }},
    {"shell of 1E300", [](design::DesignData& d) { d.ShellID = 1e300; }},
    {"shell and tubesheet of 1E300",
     [](design::DesignData& d) {
       // 1E300 is still a finite double, but its square is beyond the largest one (about 1.8E308)
       // and becomes infinity, so an area or squared distance formed from it is no longer a number
       // to compare with.
       d.ShellID = 1e300;
       d.TubesheetOD = 1e300;
     }},
    {"tube larger than the shell", [](design::DesignData& d) { d.TubeOD = 30; }},
    {"window larger than the shell",
     [](design::DesignData& d) {
       d.OffsetMethod = 3;
       d.WindowArea = 2;
       d.WindowSize = 40;
     }},
    {"window of 1E300",
     [](design::DesignData& d) {
       d.OffsetMethod = 3;
       d.WindowArea = 4;
       d.WindowSize = 1e300;
     }},
    {"every choice field 0",
     [](design::DesignData& d) {
       // This case and the next two fill the same five fields with 0, 99 and -1, so they differ
       // from each other in nothing but the number.
       d.TemaClass = 0;
       d.PatternType = 0;
       d.OffsetMethod = 0;
       d.WindowArea = 0;
       d.PatternStart = 0;
     }},
    {"every choice field 99",
     [](design::DesignData& d) {
       d.TemaClass = 99;
       d.PatternType = 99;
       d.OffsetMethod = 99;
       d.WindowArea = 99;
       d.PatternStart = 99;
     }},
    {"every choice field -1",
     [](design::DesignData& d) {
       d.TemaClass = -1;
       d.PatternType = -1;
       d.OffsetMethod = -1;
       d.WindowArea = -1;
       d.PatternStart = -1;
     }},
    {"-1 tie rods with lanes",
     [](design::DesignData& d) {
       d.TieRodCount = -1;
       d.PatternStart = 1;
       d.HorizontalLane = 0.625;
       d.VerticalLane = 0.625;
     }},
    {"32767 tie rods", [](design::DesignData& d) { d.TieRodCount = 32767; }},
    {"lanes wider than the shell",
     [](design::DesignData& d) {
       d.PatternStart = 1;
       d.HorizontalLane = 50;
       d.VerticalLane = 50;
     }},
    {"negative lanes",
     [](design::DesignData& d) {
       d.PatternStart = 1;
       d.HorizontalLane = -0.625;
       d.VerticalLane = -1;
     }},
    {"offset of 1E300",
     [](design::DesignData& d) {
       d.OffsetMethod = 2;
       // Opposite signs keep the two offsets from cancelling: their difference is 2E300, still
       // finite, while the square of either one overflows.
       d.OffsetX = 1e300;
       d.OffsetY = -1e300;
     }},
    {"32767 bolt holes", [](design::DesignData& d) { d.BoltHoleCount = 32767; }},
    {"-32768 bolt holes", [](design::DesignData& d) { d.BoltHoleCount = -32768; }},
    {"bolt circle of 1E300", [](design::DesignData& d) { d.BoltCircleDia = 1e300; }},
    {"tie rods of 1E30", [](design::DesignData& d) { d.TieRodDia = 1e30f; }},
    {"baffle clearance larger than the shell",
     [](design::DesignData& d) { d.BaffleClearance = 100; }},
    {"everything zero", [](design::DesignData& d) { d = design::ClearedDesignData(); }},
    {"tiny everything",
     [](design::DesignData& d) {
       // The reverse of the huge values: 1E-300 squared underflows to 0 in double precision, so a
       // divisor built from it can vanish although the field itself is not zero.
       d.TubesheetOD = 1e-300;
       d.ShellID = 1e-300;
       // 1E-38 lies just under the smallest normal float (about 1.18E-38), so it is stored as a
       // subnormal with fewer significant bits.
       d.TubeOD = 1e-38f;
       d.TubePitch = 1e-300;
     }},
};

// The tube holes of a scratch file, as single-precision pairs, sorted.
std::vector<std::pair<float, float>> Holes(const std::string& path) {
  std::vector<std::pair<float, float>> holes;
  auto in = sys::OpenForReading(path);
  // A layout that cannot be opened counts as one without holes.
  if (!in) return holes;
  layout::GeometryReader reader(**in);
  layout::GeometryRecord r;
  for (;;) {
    sys::Result<bool> more = reader.Next(r);
    // The loop ends on a read error as well as at the end of the file; the holes read up to that
    // point are kept.
    if (!more || !*more) break;
    if (r.kind == layout::RecordKind::TubeHole)
      holes.emplace_back(static_cast<float>(r.x), static_cast<float>(r.y));
  }
  // The sort command changes the order of the records, so both lists are put in one order, by x
  // and then y. Duplicates stay in the list and therefore count.
  std::sort(holes.begin(), holes.end());
  return holes;
}

// The sort keeps every tube hole exactly once. It works in single precision
// through seven-digit texts, so a coordinate may come back one unit of its
// seventh digit away.
void ExpectSameHoles(const std::vector<std::pair<float, float>>& before,
                     const std::vector<std::pair<float, float>>& after) {
  // This must be fatal: the loop below indexes `after` by the size of `before` and would run past
  // the end of a shorter list.
  ASSERT_EQ(after.size(), before.size()) << "the sort keeps every tube hole";
  const auto near = [](float a, float b) {
    // The allowance is relative to the larger value. One unit in the seventh digit weighs most
    // just above a power of ten: 1.000000 against 1.000001 differs by 1E-6, within 1.5E-6. The
    // added 1E-30 lets a tiny value such as 1E-38 match 0.
    return std::fabs(a - b) <= 1.5e-6f * std::fmax(std::fabs(a), std::fabs(b)) + 1e-30f;
  };
  for (std::size_t i = 0; i < before.size(); ++i) {
    ASSERT_TRUE(near(before[i].first, after[i].first) && near(before[i].second, after[i].second))
        << "hole " << i << ": " << before[i].first << ", " << before[i].second << " became "
        << after[i].first << ", " << after[i].second;
  }
}

TEST(PathologicalDesigns, EveryRunEndsWithAnOutcomeOrARefusal) {
  if (!HaveBatchCommand("calc")) GTEST_SKIP() << "the batch command `calc` is not built yet";
  // sort comes last because it replaces the layout; view and dxf run while the file is still as
  // calc left it.
  const std::string outputs[] = {"view", "dxf", "sort"};
  double slowest = 0;
  std::string slowestName;
  int runs = 0;
  for (const Design& design : kDesigns) {
    SCOPED_TRACE(design.name);
    TempDir dir;
    design::DesignData d = ModestDesign();
    d.WindowArea = 1;
    // The change comes after the defaults, so that it can override them, and before the design is
    // turned into text, so the program meets the values through its own data file reader.
    design.change(d);
    WriteFile("JOB.PFG", DesignText(d));
    // A good layout is in place beforehand, so a refused calculation has something to keep and the
    // later commands still have a layout to work on.
    WriteFile("PERFOGRA.TMP", SmallLayoutText());
    const std::string previous = ReadFile("PERFOGRA.TMP");

    // Judges one run by the rules common to all commands and keeps the count and the slowest time.
    // It uses only non-fatal checks, so the remaining commands of the design still run after a
    // failure.
    const auto check = [&](const std::string& what, const ChildResult& r) {
      ++runs;
      if (r.seconds > slowest) {
        slowest = r.seconds;
        slowestName = std::string(design.name) + ", " + what;
      }
      EXPECT_FALSE(r.timedOut) << what << ": " << r.Describe();
      EXPECT_EQ(r.signal, 0) << what << ": " << r.Describe();
      EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1 || r.exitCode == 2)
          << what << ": " << r.Describe();
      if (r.exitCode != 0) {
        EXPECT_FALSE(r.err.empty()) << what << " says why it refused";
      }
      // UndefinedBehaviorSanitizer reports with these words and may let the program carry on, so a
      // run that exits with 0 can still fail here.
      EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << what << ": " << r.Describe();
    };

    const ChildResult calc = RunChild({ProgramPath(), "calc", "JOB.PFG", "--yes"});
    check("calc", calc);
    if (calc.exitCode != 0) {
      EXPECT_TRUE(ReadFile("PERFOGRA.TMP") == previous)
          << "a refused calculation keeps the last layout";
    }
    for (const std::string& output : outputs) {
      if (!HaveBatchCommand(output)) {
        std::printf("[ skipped  ] %s: the batch command is not built yet\n", output.c_str());
        continue;
      }
      std::vector<std::string> argv{ProgramPath(), output};
      if (output == "view") argv.insert(argv.end(), {"--png", "OUT.PNG", "JOB.PFG"});
      if (output == "dxf") argv.insert(argv.end(), {"OUT.DXF", "--force"});
      // The holes must be read before the run, since the sort puts its result under the same name.
      const auto holesBefore =
          output == "sort" ? Holes("PERFOGRA.TMP") : std::vector<std::pair<float, float>>{};
      const ChildResult r = RunChild(argv);
      check(output, r);
      // A refused sort is judged by `check` alone; holes are compared only when it reports
      // success.
      if (output == "sort" && r.exitCode == 0) {
        ExpectSameHoles(holesBefore, Holes("PERFOGRA.TMP"));
      }
    }
    // Checked once after all the commands, so an intermediate file left by whichever of them fails
    // the design.
    EXPECT_FALSE(sys::NameExists("TRDATA.TMP"));
    for (const char* n : {"PATTERN.001", "PATTERN.002", "PATTERN.003"})
      EXPECT_FALSE(sys::NameExists(n)) << n;
  }
  std::printf("[ figures  ] pathological designs: %zu, runs: %d, slowest run: %.3f s (%s)\n",
              std::size(kDesigns), runs, slowest, slowestName.c_str());
}

}  // namespace
}  // namespace perfo::test
