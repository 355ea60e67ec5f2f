/*
 * Checks the writer that turns scratch records into a DXF drawing, from the fixed header to the
 * closing lines. In-memory tests compare the drawing line by line, counting on a header of 134
 * lines, 12 lines per circle, 16 per centre line and 4 at the end. Others hand the scratch text
 * together with its drawing to the ezdxf library, so that an independent reader judges the result.
 * The last tests cover files on disk: which name is used, and what remains there when the input is
 * missing or the writing fails.
 */
#include "output/dxf_writer.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "output_fixtures.hpp"
#include "support/temp_dir.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using perfo::test::Lines;
using perfo::test::ReadFile;
using perfo::test::TempDir;
using perfo::test::WriteFile;
using test::CheckWithEzdxf;
using test::LatticeLayout;
using test::ScratchText;

// The drawing of a scratch-file text, written to memory.
std::string DxfOf(const std::string& scratch) {
  // As long as the writer succeeds the result is a whole drawing. On failure the error number is
  // recorded and the partial text returned, so tests of failures call WriteDxf themselves.
  sys::StringInput in(scratch);
  sys::StringOutput out;
  const OutputStatus s = WriteDxf(in, out);
  EXPECT_TRUE(s) << static_cast<int>(s.error());
  return out.Text();
}

// Writes the scratch text and its drawing to files in `dir` and has the
// real reader check them.
void ExpectEzdxfReads(const TempDir& dir, const std::string& name, const std::string& scratch) {
  // The scratch text is stored beside the drawing because the checker receives both as a pair. A
  // result of 0 means it accepted them; otherwise its report is printed with the failure.
  WriteFile(dir / (name + ".TMP"), scratch);
  WriteFile(dir / (name + ".DXF"), DxfOf(scratch));
  std::string report;
  EXPECT_EQ(CheckWithEzdxf({{dir / (name + ".TMP"), dir / (name + ".DXF")}}, report), 0) << report;
}

TEST(DxfHeader, IsTheFixedTable) {
  // The header as drawing programs expect it, line by line, with the
  // right-aligned group codes and values.
  // clang-format off
  const char* const kExpected[134] = {
      "0", "SECTION", "2", "HEADER", "0", "ENDSEC",                                     // 1-6
      "0", "SECTION", "2", "TABLES",                                                    // 7-10
      "0", "TABLE", "2", "LTYPE", "70", "2",                                            // 11-16
      "0", "LTYPE", "2", "CONTINUOUS", "70", "64", "3", "Solid line", "72", "65", "73",  // 17-27
      "0", "40", "0.0",                                                                 // 28-30
      "0", "LTYPE", "2", "CENTER", "70", "64", "3", "____ _ ____ _ ____", "72", "65",   // 31-40
      "73", "4", "40", "2.0", "49", "1.25", "49", "-0.25", "49", "0.25", "49", "-0.25", // 41-52
      "0", "ENDTAB",                                                                    // 53-54
      "0", "TABLE", "2", "LAYER", "70", "6",                                            // 55-60
      "0", "LAYER", "  2", "0", " 70", "     0", "62", "7", "6", "CONTINUOUS",          // 61-70
      "  0", "LAYER", "  2", "MAIN", " 70", "     0", " 62", "     7", "  6", "CONTINUOUS",
      "  0", "LAYER", "  2", "TIE_RODS", "70", "     0", " 62", "1", "  6", "CONTINUOUS",
      "  0", "LAYER", "  2", "BOLT_HOLES", "70", "     0", " 62", "1", "  6", "CONTINUOUS",
      "  0", "LAYER", "  2", "TUBE_HOLES", "70", "     0", " 62", "5", "  6", "CONTINUOUS",
      "0", "LAYER", "  2", "CENTER", " 70", "     0", " 62", "     2", "  6", "CENTER",  // 111-120
      "  0", "ENDTAB",                                                                  // 121-122
      "0", "ENDSEC",                                                                    // 123-124
      "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC",                                     // 125-130
      "0", "SECTION", "2", "ENTITIES",                                                  // 131-134
  };
  // clang-format on
  const std::string header(DxfHeader());
  ASSERT_EQ(header.substr(header.size() - 2), "\r\n");
  const std::vector<std::string> lines = Lines(header);
  // The count is checked before the loop, since the loop reads 134 lines by index. The comparison
  // is exact: "2" and "  2" are the same group code to a DXF reader but different lines here.
  ASSERT_EQ(lines.size(), 134u);
  for (std::size_t i = 0; i < 134; ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    EXPECT_EQ(lines[i], kExpected[i]);
  }
}

TEST(WriteDxf, OneCircleGivesHeaderTwelveLinesAndTrailer) {
  const std::vector<std::string> lines =
      Lines(DxfOf(ScratchText({layout::TubesheetRecord(25.625)})));
  // A circle is six pairs of group code and value, so 12 lines, and the whole drawing has 134 + 12
  // + 4 = 150.
  ASSERT_EQ(lines.size(), 134u + 12 + 4);
  const std::vector<std::string> entity(lines.begin() + 134, lines.begin() + 146);
  // The record holds a diameter and the drawing a radius: 25.625 / 2 = 12.8125. The Z value is the
  // fixed text "0.0", without the blanks that surround the computed numbers.
  EXPECT_EQ(entity, (std::vector<std::string>{"0", "CIRCLE", "8", "Main", "10", " 0 ", "20", " 0 ",
                                              "30", "0.0", "40", " 12.8125 "}));
  EXPECT_EQ(std::vector<std::string>(lines.end() - 4, lines.end()),
            (std::vector<std::string>{"0", "ENDSEC", "  0", "EOF"}));
}

TEST(WriteDxf, CircleValueLines) {
  struct Case {
    const char* name;
    GeometryRecord record;
    const char* layer;
    const char* x;
    const char* y;
    const char* radius;
  };
  // Exponents are written with E even for doubles, where the coordinate listing writes D. Short
  // values stay in fixed form, so -1e-5 prints as "-.00001 ", while 0.02169894985854626 has too
  // many digits for that and goes to E-02. The radius is printed as a single: 3e-7 halved gives "
  // 1.5E-07 ".
  const Case cases[] = {
      {"tube hole at 12.5, -3.25", layout::TubeHoleRecord(12.5, -3.25, 0.75f), "Tube_Holes",
       " 12.5 ", "-3.25 ", " .375 "},
      {"offset near zero takes E", layout::TubeHoleRecord(0.02169894985854626, -1e-5, 0.75f),
       "Tube_Holes", " 2.169894985854626E-02 ", "-.00001 ", " .375 "},
      {"double exponent above the fixed range", layout::TieRodRecord(1e16, -2.5e-17, 0.5f),
       "Tie_Rods", " 1E+16 ", "-2.5E-17 ", " .25 "},
      {"single radius with an exponent", layout::BoltHoleRecord(1, 2, 3e-7f), "Bolt_Holes", " 1 ",
       " 2 ", " 1.5E-07 "},
      {"bolt circle", layout::BoltCircleRecord(28.5), "Center", " 0 ", " 0 ", " 14.25 "},
      {"outer tube limit", layout::OtlRecord(25.3), "Main", " 0 ", " 0 ", " 12.65 "},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scratch = ScratchText({c.record});
    const std::vector<std::string> lines = Lines(DxfOf(scratch));
    // Guards the fixed indexes below. The entity starts at 134 and values stand on its odd lines:
    // layer at 137, X at 139, Y at 141, Z at 143 and radius at 145.
    ASSERT_EQ(lines.size(), 150u);
    EXPECT_EQ(lines[137], c.layer);
    EXPECT_EQ(lines[139], c.x);
    EXPECT_EQ(lines[141], c.y);
    EXPECT_EQ(lines[143], "0.0");
    EXPECT_EQ(lines[145], c.radius);
  }
  // The same records in one drawing through the real reader.
  std::vector<GeometryRecord> all;
  for (const Case& c : cases) all.push_back(c.record);
  ExpectEzdxfReads(dir, "VALUES", ScratchText(all));
}

TEST(WriteDxf, CentreLineIsLineOnCenterLayer) {
  const std::vector<std::string> lines =
      Lines(DxfOf(ScratchText({layout::CenterLineRecord(0, -15.75, -2.5e-3, 15.75)})));
  // A line is eight pairs, so 16 lines: type, layer, then start point under codes 10, 20, 30 and
  // end point under 11, 21, 31.
  ASSERT_EQ(lines.size(), 134u + 16 + 4);
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 134, lines.begin() + 150),
            (std::vector<std::string>{"0", "LINE", "8", "CENTER", "10", " 0 ", "20", "-15.75 ",
                                      "30", "0.0", "11", "-.0025 ", "21", " 15.75 ", "31", "0.0"}));
}

TEST(WriteDxf, UnknownKeywordsAndColoursLeaveNoTrace) {
  // Hand-made lines: a keyword of no known kind, and colour numbers that
  // appear nowhere else in the drawing.
  const std::string scratch =
      "TubeSheetDia, 0, 0,  30  8 \r\n"
      "Baffle\r\n"
      "TubeHole ,  1.25  , -.75  ,  .75  4321 \r\n"
      "Nozzle, CenterLine,  0 , -1 ,  0 ,  1 ,  1234 \r\n";
  TempDir dir;
  const std::string dxf = DxfOf(scratch);
  // Two circles and one centre line remain from the four input lines. "Nozzle" shares its line
  // with a CenterLine record that must still be drawn, so an unknown keyword is passed over by
  // itself and not together with the rest of its line.
  EXPECT_EQ(Lines(dxf).size(), 134u + 12 + 12 + 16 + 4);
  EXPECT_EQ(dxf.find("4321"), std::string::npos);
  EXPECT_EQ(dxf.find("1234"), std::string::npos);
  EXPECT_EQ(dxf.find("Baffle"), std::string::npos);
  ExpectEzdxfReads(dir, "UNKNOWN", scratch);
}

TEST(WriteDxf, ReportsTheFailingStep) {
  {
    // The first record is complete and the second ends after its X value. Having read one good
    // record does not turn the early end of the text into a normal end.
    sys::StringInput in("TubeSheetDia, 0, 0,  30  8 \r\nTubeHole ,  1.25  , ");
    sys::StringOutput out;
    const OutputStatus s = WriteDxf(in, out);
    EXPECT_EQ(s.error(), sys::ErrorCode::InputPastEnd);
    EXPECT_EQ(s.step(), design::FailedStep::Read);
  }
  {
    const std::string scratch = ScratchText(LatticeLayout({}));
    // This time the input is whole and the channel gives out, so the same call has to name the
    // other step.
    sys::StringInput in(scratch);
    test::FailingOutput out(10000);
    const OutputStatus s = WriteDxf(in, out);
    EXPECT_EQ(s.error(), sys::ErrorCode::DiskFull);
    EXPECT_EQ(s.step(), design::FailedStep::Write);
  }
}

TEST(MakeDxfFile, WholeLayoutsReadInEzdxf) {
  TempDir dir;
  struct Case {
    const char* name;
    test::LatticeShape shape;
  };
  test::LatticeShape offset;
  // Offsets with many digits, one of them negative, make the coordinates long, and -1/3 has no
  // finite decimal form. This tries the number text on whole layouts and not just on single
  // records.
  offset.offsetX = 0.02169894985854626;
  offset.offsetY = -1.0 / 3;
  test::LatticeShape square;
  square.triangular = false;
  square.boltHoles = 0;
  test::LatticeShape empty;
  empty.otl = 0.5;
  const Case cases[] = {{"TRI", {}}, {"OFFSET", offset}, {"SQUARE", square}, {"EMPTY", empty}};
  // The pairs are collected first and checked in one call after the loop, so the reader runs once
  // for all four drawings.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string scratch = dir / (std::string(c.name) + ".TMP");
    const std::string dxf = dir / (std::string(c.name) + ".DXF");
    WriteFile(scratch, ScratchText(LatticeLayout(c.shape)));
    // Stops the test at the first drawing that cannot be made, since the checker would otherwise
    // be handed a file that does not exist.
    ASSERT_TRUE(MakeDxfFile(scratch, dxf));
    pairs.emplace_back(scratch, dxf);
  }
  std::string report;
  EXPECT_EQ(CheckWithEzdxf(pairs, report), 0) << report;
}

TEST(MakeDxfFile, MissingScratchFileCreatesNothing) {
  TempDir dir;
  WriteFile(dir / "OLD.DXF", "old drawing\r\n");
  const OutputStatus s = MakeDxfFile(dir / "PERFOGRA.TMP", dir / "OLD.DXF");
  EXPECT_EQ(s.error(), sys::ErrorCode::FileNotFound);
  EXPECT_EQ(s.step(), design::FailedStep::Read);
  // The status carries the path of the scratch file, not of the drawing, so a message can name the
  // file that is missing.
  EXPECT_EQ(s.path(), dir / "PERFOGRA.TMP");
  // The same call is repeated with a target that does not exist yet: an old drawing must keep its
  // contents, and a new name must not leave an empty file behind.
  EXPECT_FALSE(MakeDxfFile(dir / "PERFOGRA.TMP", dir / "NEW.DXF"));
  EXPECT_EQ(ReadFile(dir / "OLD.DXF"), "old drawing\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "NEW.DXF"));
}

TEST(MakeDxfFile, NameIsUsedAsGiven) {
  TempDir dir;
  WriteFile(dir / "PERFOGRA.TMP", ScratchText({layout::TubesheetRecord(30)}));
  // The target has no extension, and reading it back under the same name shows that none is added.
  ASSERT_TRUE(MakeDxfFile(dir / "PERFOGRA.TMP", dir / "drawing"));
  EXPECT_EQ(Lines(ReadFile(dir / "drawing")).size(), 150u);
}

// A drawing that fails half-way (the file size limit of a child process
// stands in for a full disk) leaves the good drawing of the same name and no
// temporary file.
TEST(MakeDxfFile, FailureHalfWayKeepsThePreviousDrawing) {
  TempDir dir;
  WriteFile(dir / "PERFOGRA.TMP", ScratchText(LatticeLayout({})));
  WriteFile(dir / "JOB.DXF", "good drawing\r\n");
  // A file size limit holds for the whole process and a lowered hard limit cannot normally be
  // raised again, so it is set in a child and the test runner keeps its own.
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  // Going over the limit sends SIGXFSZ, which by default kills the process. With the signal
  // ignored the write call fails with an error instead, and the writer gets the chance to clean
  // up.
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    // The same 20000 bytes serve as soft and hard limit. The drawing of the default lattice has to
    // be larger than this, or the child would succeed and the test fail.
    struct rlimit lim {
      20000, 20000
    };
    ::setrlimit(RLIMIT_FSIZE, &lim);
    // The names are relative, so the current directory must be the one that `dir` stands for. The
    // error number travels back as the exit status, which keeps only its low 8 bits. Leaving
    // through _exit runs no destructors or exit handlers on the child's copy of the test's state.
    const OutputStatus s = MakeDxfFile("PERFOGRA.TMP", "JOB.DXF");
    ::_exit(s ? 0 : static_cast<int>(s.error()));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The exit status means something only after a normal exit; a child killed by a signal is caught
  // here.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(sys::ErrorCode::DiskFull));
  EXPECT_EQ(ReadFile(dir / "JOB.DXF"), "good drawing\r\n");
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
  // The two files are the scratch file and the earlier drawing.
  EXPECT_EQ(files, 2u);
}

}  // namespace
}  // namespace perfo::output
