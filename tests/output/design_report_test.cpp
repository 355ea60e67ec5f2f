/*
 * Checks the printed design report: its fixed wording and line order, the blocks that depend on
 * the design's choices, the rounding of the clock, and the way a file name is shown. SampleDesign
 * supplies a filled-in design and ReportLines writes it to memory and splits it into lines, which
 * the tests then address by index. Inserting or removing a line near the top of the report
 * therefore shifts the indexes used in several tests.
 */
#include "output/design_report.hpp"

#include <gtest/gtest.h>

#include "output_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace perfo::output {
namespace {

using perfo::test::Lines;
using design::DesignData;

// 59.6 seconds round up to 60, which carries through minute, hour, day, month and year, so a
// report made with this reading is dated 01-01-2027 at 00:00:00.
constexpr ClockReading kNewYearsEve{2026, 12, 31, 23, 59, 59.6};

// Starts from cleared data, then sets the fields the report prints. The choices are numbers: class
// 2 prints as C, pattern 2 as "Triangular (R)", offset method 2 as the coordinate method, and
// pattern start 1 brings the two lane lines. Tests change single fields of the returned copy.
DesignData SampleDesign() {
  DesignData d = design::ClearedDesignData();
  d.TemaClass = 2;
  d.TubesheetOD = 30.5;
  d.BoltCircleDia = 30;
  d.BoltHoleCount = 16;
  d.BoltHoleDia = 0.75f;
  d.ShellID = 25.25;
  d.BaffleClearance = 0.175;
  d.OuterTubeLimit = 24.6;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.PatternType = 2;
  d.TieRodCount = 6;
  d.TieRodDia = 0.375f;
  d.OffsetMethod = 2;
  d.OffsetX = -0.5;
  d.OffsetY = 0.25;
  d.PatternStart = 1;
  d.HorizontalLane = 0.625;
  d.VerticalLane = 0.5;
  return d;
}

// Each report made through this helper is also checked for two general rules: the text ends with a
// line end, and it holds no form feed.
std::vector<std::string> ReportLines(const DesignData& d, std::string_view file = "JOB.PFG",
                                     std::int32_t tubes = 0, ClockReading clock = kNewYearsEve) {
  sys::StringOutput out;
  EXPECT_TRUE(WriteDesignReport(out, d, file, tubes, clock));
  const std::string& text = out.Text();
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find('\f'), std::string::npos);
  return Lines(text);
}

TEST(WriteDesignReport, WholeReport) {
  const std::vector<std::string> expected = {
      "The Perfograph v1.5                                     TubeSheet Design Data",
      "",
      "Date: 01-01-2027                                               Time: 00:00:00",
      "",
      "FileName: /home/eng/HX-101.PFG",
      std::string(76, '_'),
      "",
      "TEMA CLASS: C",
      "",
      "TubeSheet OutSide Diameter:  30.5 \"",
      "",
      "( 16 ) .75 \" Diameter Bolt Holes on a  30 \"Diameter Bolt Circle",
      "",
      "Shell Inside Diameter:  25.25 \"",
      "",
      "Baffle Clearance:  .175 \"",
      "",
      "Outer Tube Limit (OTL):  24.6 \"",
      "",
      "( 70000 ) .75 \" Diameter Tubes on a  .9375 \" Triangular (R) Pitch",
      "",
      "( 6 ) .375 \" Diameter Tie Rods",
      "",
      "",
      "Pattern IS offset by Coordinate method!",
      "",
      "X-Axis: -.5 \", Y-Axis .25 \"",
      "",
      "Horizontal Pass Partition Lane: .625 \"",
      "",
      "Vertical Pass Partition Lane:  .5 \"",
      "",
  };
  // 70000 does not fit in 16 bits, so this also shows that the tube count is carried and printed
  // at its full 32-bit width.
  const std::vector<std::string> lines = ReportLines(SampleDesign(), "/home/eng/HX-101.PFG", 70000);
  // Must stop the test on a mismatch, because the loop below indexes both lists with the same
  // counter.
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(lines[i], expected[i]);
  }
}

TEST(WriteDesignReport, ZerosAndFirstChoices) {
  // Cleared data is not the same as all choices at 0: it prints class R and the plain triangular
  // pattern, whereas a default-built DesignData prints neither.
  const std::vector<std::string> lines = ReportLines(design::ClearedDesignData(), "");
  EXPECT_EQ(lines[4], "FileName: ");
  EXPECT_EQ(lines[7], "TEMA CLASS: R");
  EXPECT_EQ(lines[9], "TubeSheet OutSide Diameter:  0 \"");
  EXPECT_EQ(lines[11], "( 0 ) 0 \" Diameter Bolt Holes on a  0 \"Diameter Bolt Circle");
  EXPECT_EQ(lines[19], "( 0 ) 0 \" Diameter Tubes on a  0 \" Triangular Pitch");
  DesignData unset;  // choices 0: no letter, no pattern name
  const std::vector<std::string> bare = ReportLines(unset);
  EXPECT_EQ(bare[7], "TEMA CLASS: ");
  // The pattern name is empty here, so the blanks on either side of it meet and two stand before
  // "Pitch".
  EXPECT_EQ(bare[19], "( 0 ) 0 \" Diameter Tubes on a  0 \"  Pitch");
}

// The lines after the tie rods' line and its empty line: the offset block,
// then the pattern-start block.
TEST(WriteDesignReport, OffsetAndPatternStartBlocks) {
  struct Case {
    const char* name;
    std::int16_t offsetMethod;
    std::int16_t patternStart;
    std::vector<std::string> tail;
  };
  // The two offset methods put an empty line before their sentence, while "NOT offset" comes
  // without one. Pattern start 1 prints the lanes, 2 the ON line and 3 the OFF line. With both
  // choices at 0 just one empty line remains.
  const Case cases[] = {
      {"no offset, on the centre lines",
       1,
       2,
       {"Pattern IS NOT offset", "", "Tube Pattern Started ON C/L"}},
      {"coordinates, off the centre lines",
       2,
       3,
       {"", "Pattern IS offset by Coordinate method!", "", "X-Axis: -.5 \", Y-Axis .25 \"", "",
        "Tube Pattern Started OFF C/L"}},
      {"no-tube window, lanes",
       3,
       1,
       {"", "Pattern IS offset by No Tube In Window method!", "",
        "Window Size:  2.5 \" in Area:  3 ", "", "Horizontal Pass Partition Lane: .625 \"", "",
        "Vertical Pass Partition Lane:  .5 \"", ""}},
      {"neither choice set", 0, 0, {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignData d = SampleDesign();
    d.OffsetMethod = c.offsetMethod;
    d.PatternStart = c.patternStart;
    // The window values are set in every case, as are the offsets and lanes from SampleDesign, so
    // a block printed for the wrong choice would show up in the tail.
    d.WindowSize = 2.5;
    d.WindowArea = 3;
    const std::vector<std::string> lines = ReportLines(d);
    // Index 21 is the tie rods' line and 22 its empty line. At least 23 lines are needed for the
    // iterator at 23 to be valid.
    ASSERT_GE(lines.size(), 23u);
    EXPECT_EQ(lines[21], "( 6 ) .375 \" Diameter Tie Rods");
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 23, lines.end()), c.tail);
  }
}

TEST(RoundToSecond, CarriesIntoMinutesHoursAndDate) {
  struct Case {
    const char* name;
    ClockReading reading;
    const char* date;
    const char* time;
  };
  // The carry has to know the length of each month: 2024 has a 29 February, 2026 does not, and
  // 1900 does not either, being divisible by 100 but not by 400. A reading of 59.4 stays at 59,
  // while 59.5 already moves on to the next minute.
  const Case cases[] = {
      {"new year's eve", kNewYearsEve, "01-01-2027", "00:00:00"},
      {"below the half second", {2026, 12, 31, 23, 59, 59.4}, "12-31-2026", "23:59:59"},
      {"half second rounds up", {2026, 6, 5, 10, 59, 59.5}, "06-05-2026", "11:00:00"},
      {"into a leap day", {2024, 2, 28, 23, 59, 59.7}, "02-29-2024", "00:00:00"},
      {"over February of a common year", {2026, 2, 28, 23, 59, 59.7}, "03-01-2026", "00:00:00"},
      {"century without leap day", {1900, 2, 28, 23, 59, 59.9}, "03-01-1900", "00:00:00"},
      {"single digits padded", {2026, 3, 4, 5, 6, 7.2}, "03-04-2026", "05:06:07"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ClockReading r = RoundToSecond(c.reading);
    EXPECT_EQ(ReportDate(r), c.date);
    EXPECT_EQ(ReportTime(r), c.time);
  }
}

// The data file's name reaches the report as the batch messages show it: a
// line end or a control character in the name can neither break the report's
// lines nor act on a printer.
TEST(WriteDesignReport, FileNameShownPrintable) {
  struct Case {
    const char* name;
    std::string_view file;
    const char* shown;
  };
  // Each control character turns into a backslash, an x and two hex digits, so a carriage return
  // shows as \x0d. The bytes of UTF-8 letters pass through unchanged.
  const Case cases[] = {
      {"plain", "/home/u/JOB.PFG", "FileName: /home/u/JOB.PFG"},
      {"line end", "A\r\nTEMA CLASS: C.PFG", "FileName: A\\x0d\\x0aTEMA CLASS: C.PFG"},
      {"escape sequence", "\x1b[2J.PFG", "FileName: \\x1b[2J.PFG"},
      {"form feed", "A\f.PFG", "FileName: A\\x0c.PFG"},
      {"UTF-8 kept", "Kühler.PFG", "FileName: Kühler.PFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> lines = ReportLines(SampleDesign(), c.file);
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[4], c.shown);
    // The rule must still follow directly, which proves that the name took up exactly one line.
    EXPECT_EQ(lines[5], std::string(76, '_'));
  }
}

TEST(WriteDesignReport, FailingChannelIsReported) {
  test::FailingOutput out(0);
  // The report returns a plain status without a step, since it reads no scratch file and can fail
  // only while writing.
  const sys::Status written = WriteDesignReport(out, SampleDesign(), "JOB.PFG", 10, kNewYearsEve);
  EXPECT_EQ(written.error(), sys::ErrorCode::DiskFull);
}

TEST(LocalClockNow, GivesAValidReading) {
  const ClockReading r = LocalClockNow();
  // This depends on the clock of the machine running the test, so only broad limits are checked.
  EXPECT_GE(r.year, 2020);
  EXPECT_TRUE(r.month >= 1 && r.month <= 12);
  EXPECT_TRUE(r.day >= 1 && r.day <= 31);
  EXPECT_TRUE(r.second >= 0 && r.second < 60);
}

}  // namespace
}  // namespace perfo::output
