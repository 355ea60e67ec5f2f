/*
 * Checks the writer that turns a scratch text of geometry records into a listing with one line of
 * X and Y per tube hole. Most cases stay in memory: ScratchText builds the input, ListingOf runs
 * the writer over it, and the resulting text is compared byte for byte, blanks and line ends
 * included. The file cases work in a temporary directory and look at what is left on disk
 * afterwards.
 */
#include "output/coordinate_listing.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "output_fixtures.hpp"
#include "design/number_text.hpp"
#include "support/temp_dir.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using perfo::test::Lines;
using perfo::test::ReadFile;
using perfo::test::TempDir;
using perfo::test::WriteFile;
using test::ScratchText;

// A failure is only recorded here, and the text written so far still comes back, so the caller's
// comparison shows how far the listing got. Tests that expect an error call the writer directly
// instead.
std::string ListingOf(const std::string& scratch, ListingPause* pause = nullptr) {
  sys::StringInput in(scratch);
  sys::StringOutput out;
  const OutputStatus s = WriteCoordinateListing(in, out, pause);
  EXPECT_TRUE(s) << static_cast<int>(s.error());
  return out.Text();
}

// Stands in for the screen: notes where in the listing each pause came.
class RecordingPause final : public ListingPause {
 public:
  // The prompt goes into the same channel as the listing, so its position among the hole lines can
  // be checked later. Returning true lets the listing go on to the next page.
  bool AfterPage(sys::OutputChannel& out) override {
    design::PrintText(out, kPressAnyKey);
    ++pauses;
    return true;
  }
  int pauses = 0;
};

TEST(WriteCoordinateListing, LineForms) {
  struct Case {
    const char* name;
    double x, y;
    const char* line;
  };
  // A number that is not negative has a blank where the minus sign would stand, and a blank
  // follows each number. The zero before the point is dropped, so -0.9375 becomes "-.9375 ".
  const Case cases[] = {
      {"hole at 2.5, -1.25", 2.5, -1.25, " 2.5 ,-1.25 \r\n"},
      {"negative X, zero Y", -0.9375, 0, "-.9375 , 0 \r\n"},
      {"double digits and exponent keep D", 1.0 / 3, 0.02169894985854626e-3,
       " .3333333333333333 , 2.169894985854626D-05 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListingOf(ScratchText({layout::TubeHoleRecord(c.x, c.y, 0.75f)})), c.line);
  }
}

TEST(WriteCoordinateListing, ListsOnlyTubeHolesInFileOrder) {
  // Bolt holes and tie rods have a position too, so they would show up here if the writer did not
  // go by the record's kind.
  const std::vector<GeometryRecord> records = {layout::TubesheetRecord(30),
                                               layout::BoltHoleRecord(14, 1, 0.75f),
                                               layout::CenterLineRecord(0, -1, 0, 1),
                                               layout::TubeHoleRecord(1, 2, 0.75f),
                                               layout::TieRodRecord(3, 4, 0.375f),
                                               layout::TubeHoleRecord(-5, -6, 0.75f),
                                               layout::OtlRecord(26)};
  EXPECT_EQ(ListingOf(ScratchText(records)), " 1 , 2 \r\n-5 ,-6 \r\n");
  EXPECT_EQ(ListingOf(ScratchText({layout::TubesheetRecord(30), layout::OtlRecord(0)})), "");
}

TEST(WriteCoordinateListing, OtherRecordsAreReadPastUnconverted) {
  struct Case {
    const char* name;
    std::string scratch;
    const char* listing;
  };
  const std::string hole = "TubeHole ,  1.5  , -2  ,  .75  5 \r\n";
  // 1E+39 is above the largest single (about 3.4E+38) and 1D+400 above the largest double (about
  // 1.8E+308). Converting either would overflow, yet the hole after it must still be listed, which
  // also shows that the reader stays in step.
  const Case cases[] = {
      {"tubesheet beyond single range", "TubeSheetDia, 0, 0,  1E+39  8 \r\n" + hole,
       " 1.5 ,-2 \r\n"},
      {"tubesheet beyond double range", "TubeSheetDia, 0, 0,  1D+400  8 \r\n" + hole,
       " 1.5 ,-2 \r\n"},
      {"colours beyond 16 bits", "CenterLine,  0 ,  1 ,  2 ,  3 ,  99999 \r\n" + hole +
                                     "TieRod,  1E+39  ,  0  ,  1E+39  70000 \r\n",
       " 1.5 ,-2 \r\n"},
      {"bare line feeds", "TubeSheetDia, 0, 0,  1E+39  8 \nTubeHole ,  1.5  , -2  ,  .75  5 \n",
       " 1.5 ,-2 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListingOf(c.scratch), c.listing);
  }
  // A record cut short is still a read failure.
  sys::StringInput in("TubeSheetDia, 0, 0, ");
  sys::StringOutput out;
  EXPECT_EQ(WriteCoordinateListing(in, out, nullptr).error(), sys::ErrorCode::InputPastEnd);
}

TEST(WriteCoordinateListing, ScreenPausesAfterEvery23Lines) {
  struct Case {
    int holes;
    int pauses;
  };
  // A page that is exactly full pauses even when nothing follows it: 23 holes give one pause, 22
  // give none.
  for (const Case c : {Case{30, 1}, Case{23, 1}, Case{22, 0}, Case{46, 2}, Case{0, 0}}) {
    SCOPED_TRACE(std::to_string(c.holes) + " holes");
    std::vector<GeometryRecord> records = {layout::TubesheetRecord(30)};
    for (int i = 0; i < c.holes; ++i) {
      records.push_back(layout::TubeHoleRecord(i, 1, 0.75f));
      // A tie rod after each hole shows that the page is counted in printed lines, not in records
      // read.
      records.push_back(layout::TieRodRecord(i, 2, 0.375f));
    }
    RecordingPause pause;
    const std::vector<std::string> lines = Lines(ListingOf(ScratchText(records), &pause));
    EXPECT_EQ(pause.pauses, c.pauses);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(c.holes + c.pauses));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // 23 hole lines and one prompt make a cycle of 24, so the prompts stand at indexes 23 and
      // 47. With 46 holes the second prompt is the last of 48 lines.
      EXPECT_EQ(lines[i] == kPressAnyKey, i % 24 == 23) << "line " << i + 1;
    }
  }
}

TEST(MakeCoordinateListingFile, WritesTheFileOrKeepsTheOldOne) {
  TempDir dir;
  WriteFile(dir / "PERFOGRA.TMP", ScratchText({layout::TubeHoleRecord(2.5, -1.25, 0.75f)}));
  ASSERT_TRUE(MakeCoordinateListingFile(dir / "PERFOGRA.TMP", dir / "HOLES.TXT"));
  EXPECT_EQ(ReadFile(dir / "HOLES.TXT"), " 2.5 ,-1.25 \r\n");

  // A scratch file cut short: the listing that was there stays.
  WriteFile(dir / "PERFOGRA.TMP", "TubeHole ,  1  ,  2  , ");
  const OutputStatus s = MakeCoordinateListingFile(dir / "PERFOGRA.TMP", dir / "HOLES.TXT");
  EXPECT_EQ(s.step(), design::FailedStep::Read);
  EXPECT_EQ(ReadFile(dir / "HOLES.TXT"), " 2.5 ,-1.25 \r\n");
  // Only the scratch file and the listing may remain, so a leftover temporary file would raise the
  // count to 3.
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
  EXPECT_EQ(files, 2u);
}

TEST(WriteCoordinateListing, FailingChannelIsAWriteFailure) {
  const std::string scratch = ScratchText(test::LatticeLayout({}));
  sys::StringInput in(scratch);
  test::FailingOutput out(100);
  // The scratch text is complete, so the error can only come from the output side, and the step
  // has to say so.
  const OutputStatus s = WriteCoordinateListing(in, out, nullptr);
  EXPECT_EQ(s.error(), sys::ErrorCode::DiskFull);
  EXPECT_EQ(s.step(), design::FailedStep::Write);
}

}  // namespace
}  // namespace perfo::output
