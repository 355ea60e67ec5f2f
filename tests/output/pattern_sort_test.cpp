/*
 * Writes layouts to the scratch file in a temporary directory, runs SortPattern there and checks
 * the file it leaves behind. Small grids pin down the exact order and the exact text of the lines,
 * while lattice layouts are checked by their properties in ExpectSortedLayout. The failure tests
 * put obstacles in the way and require the scratch file to come through unchanged. Because the
 * sort works on fixed file names in the current directory, each case needs a fresh TempDir before
 * it writes anything.
 */
#include "output/pattern_sort.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "output_fixtures.hpp"
#include "design/number_text.hpp"
#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using layout::RecordKind;
using perfo::test::Lines;
using perfo::test::ReadFile;
using perfo::test::ReadRecords;
using perfo::test::TempDir;
using perfo::test::WriteFile;
using test::ScratchText;

struct Hole {
  double x, y;
  friend bool operator==(const Hole&, const Hole&) = default;
  friend bool operator<(const Hole& a, const Hole& b) { return a.y != b.y ? a.y < b.y : a.x < b.x; }
};

std::vector<Hole> HolesOf(const std::vector<GeometryRecord>& records) {
  std::vector<Hole> holes;
  for (const GeometryRecord& r : records) {
    if (r.kind == RecordKind::TubeHole) holes.push_back({r.x, r.y});
  }
  return holes;
}

// Sorts the layout in the current directory and returns the tube holes of
// the rewritten scratch file in their new order.
std::vector<Hole> SortedHoles(const std::vector<GeometryRecord>& records) {
  // The layout needs at least one tube hole, since the sort does not rewrite a file without any
  // and the check of summary.rewritten would fail.
  WriteFile(layout::kLayoutFileName, ScratchText(records));
  SortSummary summary;
  const OutputStatus s = SortPattern(&summary);
  EXPECT_TRUE(s) << static_cast<int>(s.error());
  EXPECT_TRUE(summary.rewritten);
  return HolesOf(ReadRecords(ReadFile(layout::kLayoutFileName)));
}

// A grid of holes: one row at each Y, holes at each X.
std::vector<GeometryRecord> Grid(const std::vector<double>& ys, const std::vector<double>& xs) {
  // The tubesheet record gives the sort something to keep ahead of the holes. Holes follow in the
  // order of the arguments, so a caller can hand over rows and columns out of order.
  std::vector<GeometryRecord> records = {layout::TubesheetRecord(10)};
  for (double y : ys) {
    for (double x : xs) records.push_back(layout::TubeHoleRecord(x, y, 0.75f));
  }
  return records;
}

// Counts all entries directly in the directory, whatever their kind, so a leftover under an
// unexpected name shows up too.
std::size_t FilesIn(const std::string& dir) {
  std::size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++n;
  return n;
}

bool NoIntermediateFiles() {
  return !std::filesystem::exists(kSortFileRest) && !std::filesystem::exists(kSortFileHoles) &&
         !std::filesystem::exists(kSortFileRows);
}

// The expected orders run from the lowest row up. The first row at or above the centre line runs
// right to left and the first one below it left to right, and from there the direction changes
// with each row outwards. The coordinates are values that a float holds exactly, so the holes can
// be compared for equality.
TEST(SortPattern, RowOrderExamples) {
  using Rows = std::vector<Hole>;
  struct Case {
    const char* name;
    std::vector<GeometryRecord> layout;
    Rows order;
  };
  std::vector<GeometryRecord> single = Grid({0}, {-1, 0, 1});
  // The lone hole at Y 1 takes no turn in the alternation: the row at 0 runs right to left and the
  // row at 2 left to right, as if they were neighbours.
  single.push_back(layout::TubeHoleRecord(5, 1, 0.75f));
  for (double x : {-1, 0, 1}) single.push_back(layout::TubeHoleRecord(x, 2, 0.75f));
  // Each row's holes in several stretches, between those of other rows.
  std::vector<GeometryRecord> stretches = {layout::TubesheetRecord(10)};
  // The row at Y 0 arrives as X 1, -1 and 0 with other rows in between, so the sort has to gather
  // rows by their Y and cannot rely on runs in the file.
  for (const Hole h : {Hole{1, 0}, Hole{0, 1}, Hole{2, -1}, Hole{-1, 0}, Hole{1, 1}, Hole{0, 0},
                       Hole{-1, -1}, Hole{-1, 1}, Hole{5, 2}})
    stretches.push_back(layout::TubeHoleRecord(h.x, h.y, 0.75f));
  const Case cases[] = {
      {"rows at -1, 0, 1",
       Grid({1, -1, 0}, {0, 1, -1}),
       {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {0, 0}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
      {"rows at -2 to 1",
       Grid({-2, -1, 0, 1}, {-1, 0, 1}),
       {{1, -2},
        {0, -2},
        {-1, -2},
        {-1, -1},
        {0, -1},
        {1, -1},
        {1, 0},
        {0, 0},
        {-1, 0},
        {-1, 1},
        {0, 1},
        {1, 1}}},
      {"single hole between longer rows",
       single,
       {{1, 0}, {0, 0}, {-1, 0}, {5, 1}, {-1, 2}, {0, 2}, {1, 2}}},
      {"rows written in stretches",
       stretches,
       {{-1, -1}, {2, -1}, {1, 0}, {0, 0}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {5, 2}}},
      {"all at X >= 0 and no row below the centre line",
       Grid({0.5, 0}, {0, 2, 1}),
       {{2, 0}, {1, 0}, {0, 0}, {0, 0.5}, {1, 0.5}, {2, 0.5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    EXPECT_EQ(SortedHoles(c.layout), c.order);
    EXPECT_TRUE(NoIntermediateFiles());
  }
}

// Each hole has a row to itself, so the expected order shows the rows alone: -1.1, -0.75, 1.1. The
// text is compared exactly, including the minus sign that takes the place of a leading space and
// the missing zero before a decimal point.
TEST(SortPattern, RewrittenLineForms) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName,
            ScratchText({layout::TubesheetRecord(30), layout::CenterLineRecord(0, -15.75, 0, 15.75),
                         layout::TieRodRecord(-2.5, 1.1, 0.375f),
                         layout::TubeHoleRecord(1.25, -0.75, 0.75f),
                         layout::TubeHoleRecord(2, -1.1, 0.75f),
                         layout::TubeHoleRecord(-3, 1.1, 0.75f), layout::OtlRecord(26.125)}));
  ASSERT_TRUE(SortPattern());
  EXPECT_EQ(Lines(ReadFile(layout::kLayoutFileName)),
            (std::vector<std::string>{
                "TubeSheetDia, 0 , 0 , 30 , 8 ",
                "CenterLine, 0 ,-15.75 , 0 , 15.75 , 10 ",
                "TieRod,-2.5 , 1.1 , .375 , 12 ",
                "OTL, 0 , 0 , 26.125 , 8 ",
                // Below the centre line: the double form of the single value.
                "TubeHole , 2 ,-1.100000023841858 , .75 , 5 ",
                "TubeHole , 1.25 ,-.75 , .75 , 5 ",
                "TubeHole ,-3 , 1.1 , .75 , 5 ",
            }));
  EXPECT_TRUE(NoIntermediateFiles());
}

TEST(SortPattern, SortingASortedFileChangesNothing) {
  TempDir dir;
  test::LatticeShape shape;
  // Neither offset is exact in binary, so the first sort rounds the coordinates. The second must
  // read the rounded values and write the same bytes again.
  shape.offsetX = 0.1;
  shape.offsetY = -1.0 / 3;
  WriteFile(layout::kLayoutFileName, ScratchText(test::LatticeLayout(shape)));
  ASSERT_TRUE(SortPattern());
  const std::string once = ReadFile(layout::kLayoutFileName);
  ASSERT_TRUE(SortPattern());
  EXPECT_EQ(ReadFile(layout::kLayoutFileName), once);
}

TEST(SortPattern, DropsUnknownKeywordsAndKeepsOtherRecordsAhead) {
  TempDir dir;
  // Nozzle stands on the same line as BoltHole, which must survive, so an unknown keyword is
  // dropped by itself and not with the rest of its line. The two holes differ in diameter to show
  // which one wins.
  WriteFile(layout::kLayoutFileName,
            "TubeHole ,  1  ,  0  ,  .5  7 \r\n"
            "Baffle\r\n"
            "TubeSheetDia, 0, 0,  30  8 \r\n"
            "TubeHole ,  2  ,  0  ,  .625  6 \r\n"
            "Nozzle, BoltHole,  14  ,  1  ,  .75  10 \r\n");
  ASSERT_TRUE(SortPattern());
  // The diameter and colour of the last hole read go to every hole.
  EXPECT_EQ(ReadFile(layout::kLayoutFileName),
            "TubeSheetDia, 0 , 0 , 30 , 8 \r\n"
            "BoltHole, 14 , 1 , .75 , 10 \r\n"
            "TubeHole , 2 , 0 , .625 , 6 \r\n"
            "TubeHole , 1 , 0 , .625 , 6 \r\n");
}

TEST(SortPattern, LayoutWithoutTubeHolesStaysAsItWas) {
  TempDir dir;
  const std::string scratch =
      ScratchText(
          {layout::TubesheetRecord(30), layout::TieRodRecord(1, 1, 0.5f), layout::OtlRecord(0)}) +
      "Baffle\r\n";
  WriteFile(layout::kLayoutFileName, scratch);
  SortSummary summary;
  // Set to true beforehand, so that false afterwards proves the sort filled it in.
  summary.rewritten = true;
  ASSERT_TRUE(SortPattern(&summary));
  EXPECT_FALSE(summary.rewritten);
  EXPECT_EQ(summary.tubeHoles, 0);
  // Even the unknown keyword stays, which a rewrite would have dropped.
  EXPECT_EQ(ReadFile(layout::kLayoutFileName), scratch);
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(SortPattern, RemovesOnlyItsOwnFiles) {
  TempDir dir;
  WriteFile("PATTERN.004", "the user's\r\n");
  WriteFile("PATTERN.00A", "the user's\r\n");
  // On a file system that tells case apart, this is a different file from one with the same name
  // in capitals.
  WriteFile("pattern.001", "the user's\r\n");
  SortedHoles(Grid({0, 1}, {0, 1}));
  EXPECT_EQ(ReadFile("PATTERN.004"), "the user's\r\n");
  EXPECT_EQ(ReadFile("PATTERN.00A"), "the user's\r\n");
  EXPECT_EQ(ReadFile("pattern.001"), "the user's\r\n");
  EXPECT_TRUE(NoIntermediateFiles());
  // The three files of the user and the scratch file.
  EXPECT_EQ(FilesIn(dir.path()), 4u);
}

TEST(SortPattern, WithoutAScratchFileTouchesNothing) {
  TempDir dir;
  // This file has the name of one of the sort's own intermediate files. It must survive, so the
  // sort may not clear or create those before it has found the scratch file.
  WriteFile(kSortFileRest, "the user's\r\n");
  const OutputStatus s = SortPattern();
  EXPECT_EQ(s.error(), sys::ErrorCode::FileNotFound);
  EXPECT_EQ(s.path(), layout::kLayoutFileName);
  EXPECT_EQ(ReadFile(kSortFileRest), "the user's\r\n");
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

TEST(SortPattern, FailingStepsLeaveTheScratchFile) {
  struct Case {
    const char* name;
    // A lambda without captures converts to this pointer. It runs in the case's own directory,
    // after the scratch file has been written.
    void (*prepare)();
    design::FailedStep step;
  };
  const Case cases[] = {
      {"no scratch file", [] { std::filesystem::remove(layout::kLayoutFileName); },
       design::FailedStep::Read},
      {"a directory in the way", [] { std::filesystem::create_directory(kSortFileRows); },
       design::FailedStep::Write},
      {"a link in the way",
       [] {
         WriteFile("ELSEWHERE", "keep\r\n");
         // Writing through the link would overwrite ELSEWHERE, so the sort has to fail instead,
         // and the content is checked afterwards.
         std::filesystem::create_symlink("ELSEWHERE", kSortFileHoles);
       },
       design::FailedStep::Write},
      {"a record cut short",
       [] {
         // The last record ends after its X, so reading fails when the holes before it have
         // already been read.
         WriteFile(layout::kLayoutFileName,
                   ReadFile(layout::kLayoutFileName) + "TubeHole ,  1  , ");
       },
       design::FailedStep::Read},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(layout::kLayoutFileName, ScratchText(Grid({0, -1}, {0, 1})));
    c.prepare();
    // Taken after prepare, because the first case removes the file and another one lengthens it.
    const bool hadScratch = std::filesystem::exists(layout::kLayoutFileName);
    const std::string before = hadScratch ? ReadFile(layout::kLayoutFileName) : "";
    const OutputStatus s = SortPattern();
    EXPECT_FALSE(s);
    EXPECT_EQ(s.step(), c.step);
    EXPECT_EQ(std::filesystem::exists(layout::kLayoutFileName), hadScratch);
    if (hadScratch) {
      EXPECT_EQ(ReadFile(layout::kLayoutFileName), before);
    }
    if (std::filesystem::exists("ELSEWHERE")) {
      EXPECT_EQ(ReadFile("ELSEWHERE"), "keep\r\n");
    }
    for (const char* name : {kSortFileRest, kSortFileHoles, kSortFileRows}) {
      // symlink_status looks at the link itself. The directory or link placed in the way may stay,
      // but no regular file of the sort may be left.
      EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(name))) << name;
    }
  }
}

// The file size limit of a child process stands in for a disk that fills
// while the scratch file is rewritten (the intermediate files are smaller
// than it and still fit).
TEST(SortPattern, FailureHalfWayKeepsTheScratchFile) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName, ScratchText(test::LatticeLayout({})));
  const std::string before = ReadFile(layout::kLayoutFileName);
  // The limit holds for a whole process and would also hit the later tests, so the sort runs in a
  // child.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the limit returns an error instead of ending the child.
    // A file of 10000 bytes would give a limit of 7000, which stops the rewriting part of the way
    // through.
    const rlim_t limit = static_cast<rlim_t>(before.size() * 7 / 10);
    struct rlimit lim {
      limit, limit
    };
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // The exit code carries the result to the parent: 0 if the sort succeeded, 61 if it failed
    // while writing the scratch file, 1 for another failure. Leaving through _exit keeps the child
    // from going on with the parent's tests.
    const OutputStatus s = SortPattern();
    ::_exit(s                                                                             ? 0
            : s.step() == design::FailedStep::Write && s.path() == layout::kLayoutFileName ? 61
                                                                                          : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 61);
  EXPECT_EQ(ReadFile(layout::kLayoutFileName), before);
  // The scratch file is alone, so the half-written output and the intermediate files are gone.
  EXPECT_EQ(FilesIn(dir.path()), 1u);
}

// Properties of a sorted layout: every hole once (rounded to single), the
// other records first and in their order, rows from the lowest up, the
// holes of a row one pitch apart, and the rows of each half of the
// tubesheet running in turn one way and the other.
void ExpectSortedLayout(const std::vector<GeometryRecord>& before,
                        const std::vector<GeometryRecord>& after, double pitch) {
  std::vector<GeometryRecord> restBefore, restAfter;
  for (const GeometryRecord& r : before) {
    if (r.kind != RecordKind::TubeHole) restBefore.push_back(r);
  }
  // Starts beyond the last index, so records pass until the first hole lowers it; after that, a
  // record of another kind fails.
  std::size_t firstHole = after.size();
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (after[i].kind == RecordKind::TubeHole) {
      firstHole = std::min(firstHole, i);
    } else {
      EXPECT_LT(i, firstHole) << "a record after the tube holes";
      restAfter.push_back(after[i]);
    }
  }
  ASSERT_EQ(restAfter.size(), restBefore.size());
  for (std::size_t i = 0; i < restAfter.size(); ++i) {
    EXPECT_EQ(restAfter[i].kind, restBefore[i].kind);
    EXPECT_EQ(restAfter[i].x, restBefore[i].x);
    EXPECT_EQ(restAfter[i].y, restBefore[i].y);
  }

  // Each hole where its single form (7 significant digits) puts it,
  // compared in single precision (the double form of a single value below
  // the centre line reads back as a double a little off the single).
  using SinglePoint = std::pair<float, float>;
  const auto single = [](double v) {
    sys::StringInput in(*design::FormatNumber(v, design::NumberKind::Single));
    return static_cast<float>(*design::ReadNumber(in, design::NumberKind::Single));
  };
  std::vector<SinglePoint> expected, got;
  // Y comes first in the pair, so sorting the pairs orders the holes by row and then by X.
  for (const Hole& h : HolesOf(before)) expected.emplace_back(single(h.y), single(h.x));
  const std::vector<Hole> order = HolesOf(after);
  for (const Hole& h : order) got.emplace_back(static_cast<float>(h.y), static_cast<float>(h.x));
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  EXPECT_TRUE(got == expected) << "holes lost, added or moved";

  int previousDirection[2] = {0, 0};  // per half: +1 left to right, -1 right to left
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    while (end < order.size() && order[end].y == order[i].y) ++end;
    if (end < order.size()) {
      EXPECT_LT(order[i].y, order[end].y) << "rows out of order";
    }
    // A single hole shows no direction and does not change the one remembered for its half.
    if (end - i >= 2) {
      const int direction = order[i + 1].x > order[i].x ? 1 : -1;
      for (std::size_t j = i + 1; j < end; ++j) {
        // No gap is allowed here, unlike in layouts from the engine, because LatticeLayout puts
        // its tie rods at the ends of rows. The tolerance covers the rounding of the coordinates
        // to single.
        EXPECT_NEAR(std::fabs(order[j].x - order[j - 1].x), pitch, 1e-5) << "row " << order[i].y;
        EXPECT_EQ(order[j].x > order[j - 1].x ? 1 : -1, direction) << "row " << order[i].y;
      }
      // Each half has its own memory, so the lowest row at or above the centre line is not
      // compared with the row below it.
      int& previous = previousDirection[order[i].y < 0 ? 0 : 1];
      EXPECT_NE(direction, previous) << "row " << order[i].y << " runs as the row before";
      previous = direction;
    }
    i = end;
  }
}

TEST(SortPattern, LatticeLayoutsKeepEveryHoleInSerpentineRows) {
  struct Case {
    const char* name;
    test::LatticeShape shape;
  };
  test::LatticeShape offset;
  offset.offsetX = 0.02169894985854626;
  offset.offsetY = -1.0 / 3;
  test::LatticeShape square;
  square.triangular = false;
  square.pitch = 1;
  for (const Case& c : {Case{"triangular", {}}, Case{"offset", offset}, Case{"square", square}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // The records go through the text once before they serve as the reference, so they hold the
    // values the sort will read and not the unrounded results of the arithmetic.
    const std::vector<GeometryRecord> before =
        ReadRecords(ScratchText(test::LatticeLayout(c.shape)));
    WriteFile(layout::kLayoutFileName, ScratchText(before));
    SortSummary summary;
    ASSERT_TRUE(SortPattern(&summary));
    EXPECT_EQ(summary.tubeHoles, static_cast<std::int64_t>(HolesOf(before).size()));
    ExpectSortedLayout(before, ReadRecords(ReadFile(layout::kLayoutFileName)), c.shape.pitch);
    EXPECT_EQ(FilesIn(dir.path()), 1u);
  }
}

}  // namespace
}  // namespace perfo::output
