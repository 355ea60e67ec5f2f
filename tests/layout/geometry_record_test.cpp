#include "layout/geometry_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "support/geometry_records.hpp"
#include "support/temp_dir.hpp"

namespace perfo::layout {
namespace {

TEST(WriteRecord, LineFormsOfTheSevenKinds) {
  sys::StringOutput out;
  WriteRecord(out, TubesheetRecord(25.625));
  WriteRecord(out, BoltCircleRecord(23.5));
  WriteRecord(out, BoltHoleRecord(-1.5, 2, 0.75f));
  WriteRecord(out, CenterLineRecord(0, -13.25, 0, 13.25));
  WriteRecord(out, TieRodRecord(9, 0, 0.375f));
  WriteRecord(out, TubeHoleRecord(1.25, -0.75, 0.75f));
  WriteRecord(out, OtlRecord(0));
  EXPECT_EQ(out.Text(),
            "TubeSheetDia, 0, 0,  25.625  8 \r\n"
            "BoltCircle, 0, 0,  23.5  5 \r\n"
            "BoltHole, -1.5  ,  2  ,  .75  10 \r\n"
            "CenterLine,  0 , -13.25 ,  0 ,  13.25 ,  10 \r\n"
            "TieRod,  9  ,  0  ,  .375  12 \r\n"
            "TubeHole ,  1.25  , -.75  ,  .75  5 \r\n"
            "OTL, 0, 0,  0  8 \r\n");
}

TEST(FieldLineWriter, SameLinesAsWriteRecordAndReadsBack) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> coord(-80, 80);
  sys::StringOutput fast;
  sys::StringOutput plain;
  FieldLineWriter lines(fast, 0.1f, 0.375f);
  std::vector<GeometryRecord> written;
  double y = 0;
  for (int i = 0; i < 5000; ++i) {
    const double x = i % 7 == 0 ? 0.0 : coord(rng);
    if (i % 13 == 0) y = coord(rng);  // rows share their Y
    const bool rod = i % 97 == 0;
    const GeometryRecord r = rod ? TieRodRecord(x, y, 0.375f) : TubeHoleRecord(x, y, 0.1f);
    if (rod)
      lines.TieRod(x, y);
    else
      lines.TubeHole(x, y);
    WriteRecord(plain, r);
    written.push_back(r);
  }
  ASSERT_EQ(fast.Text(), plain.Text());
  const std::vector<GeometryRecord> read = test::ReadRecords(fast.Text());
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].kind, written[i].kind);
    // Sixteen significant digits.
    EXPECT_NEAR(read[i].x, written[i].x, 1e-14 * 80);
    EXPECT_NEAR(read[i].y, written[i].y, 1e-14 * 80);
    EXPECT_EQ(static_cast<float>(read[i].diameter), static_cast<float>(written[i].diameter));
  }
}

// Hands its text out a few bytes at a time, so that every item may lie
// across a refill.
class ChunkedInput final : public sys::InputChannel {
 public:
  ChunkedInput(std::string text, std::size_t chunk) : text_(std::move(text)), chunk_(chunk) {}

 protected:
  bool Refill() override {
    if (at_ >= text_.size()) return false;
    const std::size_t n = std::min(chunk_, text_.size() - at_);
    SetBuffer(text_.data() + at_, text_.data() + at_ + n);
    at_ += n;
    return true;
  }

 private:
  std::string text_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

struct Step {
  sys::ErrorCode error;
  bool more;
  GeometryRecord record;
};

std::vector<Step> ReadSteps(sys::InputChannel& in) {
  GeometryReader reader(in);
  std::vector<Step> steps;
  for (int i = 0; i < 10000; ++i) {
    GeometryRecord r;
    sys::Result<bool> next = reader.Next(r);
    steps.push_back({next.error(), next && *next, next && *next ? r : GeometryRecord{}});
    if (!next || !*next) break;
  }
  return steps;
}

TEST(GeometryReader, ReadsAlikeHoweverTheBytesArrive) {
  std::mt19937_64 rng(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  const char* kOdd[] = {"TubeHole,1.5,2.5,.75,5\r\n",         // the sort's separators
                        "TubeHole , +1.5 , 2 , .75 , 5\r\n",  // a plus sign
                        "TieRod, &H10 , -3 , .375 12\r\n",    // a hexadecimal number
                        "\"BoltHole\", 1D+16 , 2d-3 , 1E2 , 10\r\n",
                        "Mystery, 1, 2\r\n",  // not a keyword
                        "TubeHole ,  1.2.3  , 12abc ,  .75  5 \r\n",
                        "TubeHole , 1\n.5 , 2 , .75 , 5\r\n",  // a line feed inside an item
                        "TubeHole ,\n 1 ,\n 2 , .75 , 5\n\r\n",
                        "CenterLine, 1E, -0, 0.0000, 00012.5000, -0.4 \r\n",
                        // digits beyond what a double holds exactly, and past 19
                        "TubeHole , 9007199254740993 , .12345678901234567890123 , 1. , 5 \r\n",
                        "TubeHole , -0 , 12345678901234567890 , .75 , 5.5 \r\n",
                        "TubeHole , 1 , 2 , .75 , 5 , 7\r\n",  // an item after the colour
                        "TubeHole , 1 , 2 , .75 5 \r3 , 2 , .75 5 \r\n",  // a CR alone
                        // rows: the same end of line after different X, of one kind and another
                        "TubeHole , 1 , 2 , .75 5 \r\nTubeHole , 3 , 2 , .75 5 \r\n"
                        "TieRod, 5 , 2 , .75 5 \r\nTubeHole , 3 , 2 , .75 5 \r\n"
                        "CenterLine, 1 , 2 , .75 , 5 , 8 \r\nTubeHole , 1 , 2 , .75 , 5 \r\n"};
  const char* kFailing[] = {"OTL, 0, 0,  1E400  8 \r\n",                 // beyond a double
                            "TubeHole ,  1  ,  2  ,  1E39  5 \r\n",      // beyond a single
                            "TubeHole ,  1  ,  2  ,  .75  40000 \r\n"};  // beyond an integer
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    sys::StringOutput out;
    for (int i = 0; i < 60; ++i) {
      const double scale = std::pow(10.0, static_cast<int>(rng() % 40) - 20);
      const double x = unit(rng) * scale, y = unit(rng) * 100;
      switch (rng() % 7) {
        case 5:  // a row of holes, or of tie rods, on one Y
          for (int k = 0; k < 4; ++k)
            WriteRecord(
                out, k % 3 == 2 ? TieRodRecord(x + k, y, 0.75f) : TubeHoleRecord(x - k, y, 0.75f));
          break;
        case 0:
          WriteRecord(out, TubeHoleRecord(x, y, 0.75f));
          break;
        case 1:
          WriteRecord(out, TieRodRecord(x, y, 0.375f));
          break;
        case 2:
          WriteRecord(out, CenterLineRecord(x, y, -y, -x));
          break;
        case 3:
          WriteRecord(out, OtlRecord(std::fabs(x)));
          break;
        case 4:
          WriteRecord(out, BoltHoleRecord(x, y, static_cast<float>(scale)));
          break;
        default:
          out.Put(kOdd[rng() % (sizeof kOdd / sizeof *kOdd)]);
          break;
      }
      if (i == 50 && round % 4 == 3) out.Put(kFailing[rng() % 3]);
    }
    std::string text = out.Text();
    if (round % 3 == 0) text += "\x1a junk";
    if (round % 3 == 1) text.resize(text.size() - 7);  // a record cut short
    sys::StringInput whole(text);
    const std::vector<Step> expected = ReadSteps(whole);
    EXPECT_GT(expected.size(), 40u);
    if (round % 4 == 3) {
      EXPECT_EQ(expected.back().error, sys::ErrorCode::Overflow);
    }
    for (std::size_t chunk : {1, 2, 3, 7, 64}) {
      SCOPED_TRACE(chunk);
      ChunkedInput pieces(text, chunk);
      const std::vector<Step> got = ReadSteps(pieces);
      ASSERT_EQ(got.size(), expected.size());
      for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].error, expected[i].error);
        EXPECT_EQ(got[i].more, expected[i].more);
        EXPECT_EQ(got[i].record.kind, expected[i].record.kind);
        EXPECT_EQ(got[i].record.x, expected[i].record.x);
        EXPECT_EQ(got[i].record.y, expected[i].record.y);
        EXPECT_EQ(got[i].record.x2, expected[i].record.x2);
        EXPECT_EQ(got[i].record.y2, expected[i].record.y2);
        EXPECT_EQ(got[i].record.diameter, expected[i].record.diameter);
        EXPECT_EQ(got[i].record.colour, expected[i].record.colour);
      }
    }
  }
}

TEST(GeometryReader, ReadsBackWhatWasWritten) {
  sys::StringOutput out;
  WriteRecord(out, TubesheetRecord(25.625));
  WriteRecord(out, CenterLineRecord(0, -13.25, 0, 13.25));
  WriteRecord(out, TubeHoleRecord(1.25, -0.75, 0.75f));
  WriteRecord(out, OtlRecord(19.080309832104900));
  const std::vector<GeometryRecord> r = test::ReadRecords(out.Text());
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].kind, RecordKind::TubeSheetDia);
  EXPECT_EQ(r[0].diameter, 25.625);
  EXPECT_EQ(r[0].colour, 8);
  EXPECT_EQ(r[1].kind, RecordKind::CenterLine);
  EXPECT_EQ(r[1].y, -13.25);
  EXPECT_EQ(r[1].y2, 13.25);
  EXPECT_EQ(r[1].colour, 10);
  EXPECT_EQ(r[2].x, 1.25);
  EXPECT_EQ(r[2].y, -0.75);
  EXPECT_EQ(r[2].diameter, 0.75);
  EXPECT_EQ(r[2].colour, 5);
  EXPECT_EQ(r[3].kind, RecordKind::OTL);
  EXPECT_EQ(r[3].diameter, static_cast<double>(19.0803098321049f));
}

TEST(FieldLineWriter, ValueWithoutTextFormFailsTheChannel) {
  sys::StringOutput out;
  FieldLineWriter lines(out, 0.75f, 0.375f);
  lines.TubeHole(1, 2);
  lines.TubeHole(std::numeric_limits<double>::infinity(), 2);
  EXPECT_EQ(out.error(), sys::ErrorCode::Overflow);
  EXPECT_FALSE(out.Close());
}

// A layout file holds a layout when it has one record of a known kind;
// commas, random bytes, unknown keywords or nothing at all hold none.
TEST(HoldsLayout, OnlyARecordOfAKnownKindIsALayout) {
  std::string bytes;
  std::mt19937 rng(15);
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(rng() % 256);
  struct Case {
    const char* name;
    std::string text;
    bool holds;
  };
  const Case cases[] = {
      {"a layout", "TubeSheetDia, 0, 0,  25  8 \r\n", true},
      {"a layout after unknown keywords", "Title, Notes, OTL, 0, 0,  0  8 \r\n", true},
      // The numbers are read past: the readers that use them judge them.
      {"a first record beyond single range", "TubeSheetDia, 0, 0,  1D+39  8 \r\n", true},
      {"a first record beyond double range", "TubeSheetDia, 0, 0,  1D+400  8 \r\n", true},
      {"empty", "", false},
      {"commas", std::string(200000, ','), false},
      {"random bytes", bytes, false},
      {"one endless keyword", std::string(20000, 'k'), false},
      {"unknown keywords", "Nothing, here\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::WriteFile(kLayoutFileName, c.text);
    const sys::Result<bool> holds = HoldsLayout(kLayoutFileName);
    // An item longer than any reader takes is a read failure.
    if (!holds) {
      EXPECT_EQ(holds.error(), sys::ErrorCode::LineBufferOverflow);
    }
    EXPECT_EQ(holds.value_or(false), c.holds);
  }
  test::TempDir dir;
  EXPECT_EQ(HoldsLayout(kLayoutFileName).error(), sys::ErrorCode::FileNotFound);
}

}  // namespace
}  // namespace perfo::layout
