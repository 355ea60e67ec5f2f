#include "layout/geometry_record.hpp"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace perfo::layout {
namespace {

std::vector<GeometryRecord> ReadAll(const std::string& text) {
  sys::StringInput in(text);
  GeometryReader reader(in);
  std::vector<GeometryRecord> records;
  GeometryRecord r;
  for (;;) {
    sys::Result<bool> next = reader.Next(r);
    EXPECT_TRUE(next.has_value());
    if (!next || !*next) break;
    records.push_back(r);
  }
  return records;
}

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
    if (rod) lines.TieRod(x, y); else lines.TubeHole(x, y);
    WriteRecord(plain, r);
    written.push_back(r);
  }
  ASSERT_EQ(fast.Text(), plain.Text());
  const std::vector<GeometryRecord> read = ReadAll(fast.Text());
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    EXPECT_EQ(read[i].kind, written[i].kind);
    // Sixteen significant digits.
    EXPECT_NEAR(read[i].x, written[i].x, 1e-14 * 80);
    EXPECT_NEAR(read[i].y, written[i].y, 1e-14 * 80);
    EXPECT_EQ(static_cast<float>(read[i].diameter), static_cast<float>(written[i].diameter));
  }
}

TEST(FieldLineWriter, ValueWithoutTextFormFailsTheChannel) {
  sys::StringOutput out;
  FieldLineWriter lines(out, 0.75f, 0.375f);
  lines.TubeHole(1, 2);
  lines.TubeHole(std::numeric_limits<double>::infinity(), 2);
  EXPECT_EQ(out.error(), sys::ErrorCode::Overflow);
  EXPECT_FALSE(out.Close());
}

}  // namespace
}  // namespace perfo::layout
