#include "layout/hole_sizes.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace perfo::layout {
namespace {

TEST(HoleSizeTable, ReadsInchesMillimetresAndPitchesAndRefusesBadLines) {
  const HoleSizeTableRead read = ParseHoleSizeTable(
      "# sizes\r\n"
      "tube 0.75 0.760 0.004 0.758 0.002 0.002   # 3/4 in.\r\n"
      "\n"
      "tap 0.375 16tpi 0.3125 3/8-16 UNC\n"
      "tap 10mm 1.5mm 8.5mm M10 x 1.5");
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.table.tubes.size(), 1u);
  ASSERT_EQ(read.table.taps.size(), 2u);
  EXPECT_DOUBLE_EQ(read.table.taps[0].pitch, 1.0 / 16);
  EXPECT_EQ(read.table.taps[0].thread, "3/8-16 UNC");
  EXPECT_DOUBLE_EQ(read.table.taps[1].rod, 10 / 25.4);
  EXPECT_DOUBLE_EQ(read.table.taps[1].pitch, 1.5 / 25.4);
  EXPECT_EQ(read.table.taps[1].thread, "M10 x 1.5");

  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"empty", "# nothing\n", "no hole sizes"},
      {"unknown kind", "tube 0.75 0.76 0.004 0.758 0.002 0.002\nbolt 1\n",
       "line 2: not a tube or tap size"},
      {"a hole a tube does not go into", "tube 0.75 0.752 0.004 0.758 0.002 0.002\n",
       "line 1: not a tube or tap size"},
      {"a field missing", "tube 0.75 0.76 0.004 0.758 0.002\n", "line 1: not a tube or tap size"},
      {"a field too many", "tube 0.75 0.76 0.004 0.758 0.002 0.002 1\n",
       "line 1: not a tube or tap size"},
      {"a fraction", "tap 3/8 16tpi 0.3125 3/8-16 UNC\n", "line 1: not a tube or tap size"},
      {"a pitch without its unit", "tap 0.375 16 0.3125 3/8-16 UNC\n",
       "line 1: not a tube or tap size"},
      {"a tap drill over the rod", "tap 0.375 16tpi 0.4 3/8-16 UNC\n",
       "line 1: not a tube or tap size"},
      {"no thread name", "tap 0.375 16tpi 0.3125\n", "line 1: not a tube or tap size"},
      {"a thread name that would end a comment", "tap 0.375 16tpi 0.3125 3/8-16 (UNC)\n",
       "line 1: not a tube or tap size"},
      {"a negative tolerance", "tube 0.75 0.76 -0.004 0.758 0.002 0.002\n",
       "line 1: not a tube or tap size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HoleSizeTableRead bad = ParseHoleSizeTable(c.text);
    EXPECT_EQ(bad.error, c.error);
    EXPECT_TRUE(bad.table.tubes.empty() && bad.table.taps.empty());
  }
  EXPECT_EQ(ReadHoleSizeTable("/nonexistent/PFGDRILL.TXT").error, "ERROR (53): File Not Found");
}

TEST(DrilledHoleOf, TubeHolesOverTheTubeTieRodsTappedBoltHolesAsTheyAre) {
  const HoleSizeTable table =
      ParseHoleSizeTable(
          "tube 0.75 0.760 0.004 0.758 0.002 0.002\ntap 0.375 16tpi 0.3125 3/8-16 UNC\n")
          .table;
  DrilledHole h = DrilledHoleOf(table, RecordKind::TubeHole, 0.75f, TubeFit::Standard);
  EXPECT_EQ(h.problem, "");
  EXPECT_DOUBLE_EQ(h.diameter, 0.760);
  EXPECT_DOUBLE_EQ(h.under, 0.004);
  EXPECT_DOUBLE_EQ(h.over, 0.002);
  EXPECT_FALSE(h.blind);
  h = DrilledHoleOf(table, RecordKind::TubeHole, 0.7505, TubeFit::Close);
  EXPECT_DOUBLE_EQ(h.diameter, 0.758);
  EXPECT_DOUBLE_EQ(h.under, 0.002);
  h = DrilledHoleOf(table, RecordKind::TieRod, 0.375f, TubeFit::Standard);
  EXPECT_DOUBLE_EQ(h.diameter, 0.3125);
  EXPECT_TRUE(h.blind);
  ASSERT_NE(h.tap, nullptr);
  EXPECT_EQ(h.tap->thread, "3/8-16 UNC");
  h = DrilledHoleOf(table, RecordKind::BoltHole, 0.8125, TubeFit::Standard);
  EXPECT_DOUBLE_EQ(h.diameter, 0.8125);
  EXPECT_FALSE(h.blind);
  // Never a guess: a size the table does not hold is named.
  EXPECT_EQ(DrilledHoleOf(table, RecordKind::TubeHole, 0.8, TubeFit::Standard).problem,
            "no tube-hole size for 0.8000 in. tubes in PFGDRILL.TXT");
  EXPECT_EQ(DrilledHoleOf(table, RecordKind::TieRod, 0.5, TubeFit::Standard).problem,
            "no tap size for 0.5000 in. tie rods in PFGDRILL.TXT");
}

TEST(HoleSizeTable, TheShippedTableHoldsTheTemaTubesAndTheCommonTieRods) {
  const HoleSizeTableRead read = ReadHoleSizeTable(PERFO_SOURCE_DIR "/data/PFGDRILL.TXT");
  ASSERT_EQ(read.error, "");
  for (const double tube : {0.25, 0.375, 0.5, 0.625, 0.75, 0.875, 1.0, 1.25, 1.5, 2.0}) {
    SCOPED_TRACE(tube);
    const TubeHoleSize* t = FindTubeHole(read.table, tube);
    ASSERT_NE(t, nullptr);
    // Every hole takes its tube, and the close fit is the tighter.
    EXPECT_GT(t->close - t->closeUnder, tube);
    EXPECT_LT(t->close, t->standard);
  }
  for (const double rod : {0.375, 0.5, 0.625, 0.75, 10 / 25.4, 12 / 25.4, 16 / 25.4}) {
    SCOPED_TRACE(rod);
    const TapSize* t = FindTap(read.table, rod);
    ASSERT_NE(t, nullptr);
    // About 75 % of thread: between the minor diameter of a full thread
    // (D - 1.0825 P) and the major diameter.
    EXPECT_GT(t->tapDrill, rod - 1.0825 * t->pitch);
    EXPECT_LT(t->tapDrill, rod - 0.6 * t->pitch);
  }
  EXPECT_EQ(FindTap(read.table, 0.375)->thread, "3/8-16 UNC");
  EXPECT_EQ(FindTap(read.table, 0.5)->thread, "1/2-13 UNC");
}

// The shipped table with bytes changed, dropped and repeated at random
// (a fixed seed): every text is read or refused naming a line, and what is
// read holds only sizes a tube or tie rod fits.
TEST(HoleSizeTable, ChangedTextIsReadOrRefusedNeverHalfRead) {
  std::ifstream file(PERFO_SOURCE_DIR "/data/PFGDRILL.TXT", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_EQ(ParseHoleSizeTable(text).error, "");
  std::mt19937 random(30);
  const std::string alphabet = "0123456789.-+ \t\r\n#()mtpiubea/xE";
  int read = 0, refused = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string changed = text;
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int e = 0; e < edits && !changed.empty(); ++e) {
      const std::size_t at = random() % changed.size();
      switch (random() % 3) {
        case 0:
          changed[at] = alphabet[random() % alphabet.size()];
          break;
        case 1:
          changed.erase(at, 1 + random() % 3);
          break;
        default:
          changed.insert(at, changed.substr(at, random() % 8));
      }
    }
    const HoleSizeTableRead r = ParseHoleSizeTable(changed);
    if (!r.error.empty()) {
      ++refused;
      EXPECT_TRUE(r.table.tubes.empty() && r.table.taps.empty()) << changed;
      EXPECT_TRUE(r.error == "no hole sizes" || r.error.rfind("line ", 0) == 0) << r.error;
      continue;
    }
    ++read;
    for (const TubeHoleSize& t : r.table.tubes) {
      EXPECT_GT(t.standard - t.standardUnder, t.tubeOD) << changed;
      EXPECT_GT(t.close - t.closeUnder, t.tubeOD) << changed;
      EXPECT_TRUE(std::isfinite(t.over) && t.over >= 0) << changed;
      const TubeHoleSize* found = FindTubeHole(r.table, t.tubeOD);
      ASSERT_NE(found, nullptr);
      EXPECT_LE(std::fabs(found->tubeOD - t.tubeOD), kHoleSizeMatch);
    }
    for (const TapSize& t : r.table.taps) {
      EXPECT_LT(t.tapDrill, t.rod) << changed;
      EXPECT_GT(t.pitch, 0) << changed;
      EXPECT_FALSE(t.thread.empty());
      EXPECT_EQ(t.thread.find_first_of("()#\n"), std::string::npos) << t.thread;
    }
  }
  // Both outcomes were met.
  EXPECT_GT(read, 100);
  EXPECT_GT(refused, 100);
}

}  // namespace
}  // namespace perfo::layout
