// The batch commands dxf, xy, sort and report, run as the built program in a
// fresh current directory.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "layout/geometry_record.hpp"
#include "output_fixtures.hpp"
#include "platform/sys/text_channel.hpp"
#include "design/data_file.hpp"
#include "design/number_text.hpp"
#include "support/designs.hpp"
#include "support/private_cups.hpp"
#include "support/temp_dir.hpp"

namespace perfo::cli {
namespace {

using perfo::test::ReadFile;
using perfo::test::TempDir;
using perfo::test::WriteFile;

struct Outcome {
  int exitCode;
  std::string out;
  std::string err;
};

// Runs the program with `args` (shell words) in the current directory;
// standard output and error are caught in files outside it.
Outcome Perfograph(const std::string& args) {
  static int counter = 0;
  const std::string base = std::filesystem::temp_directory_path().string() + "/perfo-cli-" +
                           std::to_string(::getpid()) + "-" + std::to_string(++counter);
  const std::string command = std::string("'") + PERFO_PROGRAM + "' " + args + " >'" + base +
                              ".out' 2>'" + base + ".err' </dev/null";
  const int status = std::system(command.c_str());
  Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(base + ".out"),
            ReadFile(base + ".err")};
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  return r;
}

std::string Scratch(int holes) {
  sys::StringOutput out;
  layout::WriteRecord(out, layout::TubesheetRecord(30));
  layout::WriteRecord(out, layout::CenterLineRecord(0, -15.75, 0, 15.75));
  for (int i = 0; i < holes; ++i)
    layout::WriteRecord(out, layout::TubeHoleRecord(i * 0.5, -1.25, 0.75f));
  layout::WriteRecord(out, layout::TieRodRecord(7, 7, 0.375f));
  layout::WriteRecord(out, layout::OtlRecord(26));
  return out.Text();
}

TEST(OutputCommands, HelpForEveryCommand) {
  for (const char* command : {"dxf", "xy", "sort", "report", "drill", "estimate", "csv", "svg"}) {
    SCOPED_TRACE(command);
    const Outcome r = Perfograph(std::string(command) + " --help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("Usage"), std::string::npos) << r.out;
  }
}

TEST(OutputCommands, FilesAreReplacedOnlyWithForce) {
  struct Case {
    const char* command;
    const char* firstLine;  // of the new file
  };
  for (const Case c : {Case{"dxf", "0"}, Case{"xy", " 0 ,-1.25 "}}) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    WriteFile(layout::kLayoutFileName, Scratch(3));
    WriteFile("OUT", "keep\r\n");
    Outcome r = Perfograph(std::string(c.command) + " OUT");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("OUT"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile("OUT"), "keep\r\n");
    r = Perfograph(std::string(c.command) + " OUT --force");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile("OUT").substr(0, ReadFile("OUT").find("\r\n")), c.firstLine);
    r = Perfograph(std::string(c.command) + " NEW");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile("NEW"), ReadFile("OUT"));
  }
}

TEST(OutputCommands, MissingLayoutIsAFileError) {
  for (const char* command : {"dxf OUT.DXF", "xy OUT.TXT", "xy -", "sort", "drill OUT.NGC",
                              "estimate", "csv OUT.CSV", "svg OUT.SVG"}) {
    SCOPED_TRACE(command);
    TempDir dir;
    const Outcome r = Perfograph(command);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("PERFOGRA.TMP"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File Not Found"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(ShopCommands, HelpStatesDefaultsAndTheSortFirst) {
  for (const char* command : {"drill", "estimate"}) {
    SCOPED_TRACE(command);
    const Outcome r = Perfograph(std::string(command) + " --help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* text : {"perfograph sort", "serpentine", "default 1 in. / 25 mm",
                             "default 80 / 25", "default 0.008 in. / 0.2 mm",
                             "default 0.1 in. / 2.5 mm", "default 200 in. / 5000 mm"}) {
      EXPECT_NE(r.out.find(text), std::string::npos) << text << " in\n" << r.out;
    }
  }
  EXPECT_NE(Perfograph("drill --help").out.find("=gcode"), std::string::npos);
}

TEST(ShopCommands, FilesAreReplacedOnlyWithForceAndBadValuesAreRefused) {
  struct Case {
    const char* command;
    const char* start;  // of the new file
  };
  for (const Case c : {Case{"drill", "%\n(Perfograph drilling program, in)\n"},
                       Case{"drill --format excellon --units mm", "M48\n"},
                       Case{"csv --units mm", "kind,x_mm,y_mm,diameter_mm,order\r\n"},
                       Case{"svg", "<?xml version=\"1.0\""}}) {
    SCOPED_TRACE(c.command);
    TempDir dir;
    WriteFile(layout::kLayoutFileName, Scratch(3));
    WriteFile("OUT", "keep\r\n");
    Outcome r = Perfograph(std::string(c.command) + " OUT");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("--force"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile("OUT"), "keep\r\n");
    r = Perfograph(std::string(c.command) + " OUT --force");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadFile("OUT").rfind(c.start, 0), 0u) << ReadFile("OUT").substr(0, 80);
  }
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(3));
  for (const char* bad : {"drill OUT --depth 0", "drill OUT --feed -1", "estimate --speed 0",
                          "drill OUT --clearance 0.05", "estimate --rapid nan"}) {
    SCOPED_TRACE(bad);
    const Outcome r = Perfograph(bad);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("must be"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists("OUT"));
  }
}

TEST(ShopCommands, DrillAndEstimatePrintTheEstimate) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(4));
  const Outcome drill = Perfograph("drill OUT.NGC --units mm");
  EXPECT_EQ(drill.exitCode, 0) << drill.err;
  const Outcome estimate = Perfograph("estimate --units mm");
  EXPECT_EQ(estimate.exitCode, 0) << estimate.err;
  EXPECT_EQ(drill.out, estimate.out);
  // Four tube holes 0.5 in. apart in a row, and one tie rod.
  for (const char* line : {"T1 19.050 mm: 4 tube holes\n", "T2 9.525 mm: 1 tie rod\n",
                           "Holes: 5\n", "Rapid travel, file order: 38.100 mm\n",
                           "Rapid travel, generation order: 38.100 mm\n",
                           "Lower bound, (holes - 1) x nearest spacing: 38.100 mm\n"}) {
    EXPECT_NE(estimate.out.find(line), std::string::npos) << line << " in\n" << estimate.out;
  }
}

TEST(OutputCommands, ListingToStandardOutput) {
  struct Case {
    const char* name;
    std::string layout;
    const char* listing;
  };
  // The listing reads past the numbers of every other record, the first one
  // of the file too.
  const Case cases[] = {
      {"a calculated layout", Scratch(2), " 0 ,-1.25 \r\n .5 ,-1.25 \r\n"},
      {"a first record beyond single range",
       "TubeSheetDia, 0, 0,  1D+39  8 \r\nTubeHole,  1 ,  2 ,  .75  10 \r\n", " 1 , 2 \r\n"},
      {"the same record later",
       "TubeHole,  1 ,  2 ,  .75  10 \r\nTubeSheetDia, 0, 0,  1D+39  8 \r\n", " 1 , 2 \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(layout::kLayoutFileName, c.layout);
    const Outcome r = Perfograph("xy -");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.listing);
    EXPECT_EQ(r.err, "");
  }
}

TEST(OutputCommands, SortRewritesTheLayout) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(3));
  Outcome r = Perfograph("sort");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Perfograph("xy -").out, " 0 ,-1.25 \r\n .5 ,-1.25 \r\n 1 ,-1.25 \r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            1);

  const std::string empty = Scratch(0);
  WriteFile(layout::kLayoutFileName, empty);
  r = Perfograph("sort");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("no tube holes"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(layout::kLayoutFileName), empty);
}

TEST(OutputCommands, ReportOfADataFile) {
  TempDir dir;
  design::DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 30.5;
  d.BoltHoleCount = 16;
  d.BoltHoleDia = 0.75f;
  d.BoltCircleDia = 30;
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));

  // No layout yet: no tubes.
  Outcome r = Perfograph("report JOB.PFG");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\r\nFileName: JOB.PFG\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\n( 0 ) 0 \" Diameter Tubes on a "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\n( 16 ) .75 \" Diameter Bolt Holes on a  30 \"Diameter Bolt Circle\r\n"),
            std::string::npos)
      << r.out;

  WriteFile(layout::kLayoutFileName, Scratch(5));
  r = Perfograph("report ./JOB.PFG -o REPORT.TXT");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  const std::string report = ReadFile("REPORT.TXT");
  EXPECT_NE(report.find("\r\nFileName: ./JOB.PFG\r\n"), std::string::npos) << report;
  EXPECT_NE(report.find("\r\n( 5 ) 0 \" Diameter Tubes on a "), std::string::npos) << report;

  // The report never goes over its own data file; a missing data file is a
  // file error.
  const std::string job = ReadFile("JOB.PFG");
  r = Perfograph("report JOB.PFG -o ./JOB.PFG");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(ReadFile("JOB.PFG"), job);
  r = Perfograph("report NONE.PFG");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("NONE.PFG"), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

TEST(OutputCommands, ReportLoadsTheDesignAsCalcDoes) {
  TempDir dir;
  design::DesignData d = design::ClearedDesignData();
  d.TemaClass = 0;  // the input page shows the first choice, class R
  d.TubesheetOD = 30.5;
  d.OffsetMethod = 3;
  d.WindowSize = 2;
  d.WindowArea = 2.5f;  // the page holds a whole area
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));
  const Outcome r = Perfograph("report JOB.PFG");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("\r\nTEMA CLASS: R\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" in Area:  2 \r\n"), std::string::npos) << r.out;
}

// The report without its date and time line, which changes between runs.
std::string WithoutClock(std::string report) {
  const auto date = report.find("Date: ");
  if (date != std::string::npos) report.erase(date, report.find("\r\n", date) - date);
  return report;
}

TEST(OutputCommands, PrintToCupsQueues) {
  TempDir dir;
  test::PrivateCups cups;
  if (!cups.ready()) GTEST_SKIP() << cups.reason();
  ASSERT_TRUE(cups.AddCaptureQueue("alpha"));
  ASSERT_TRUE(cups.MakeDefault("alpha"));
  WriteFile(layout::kLayoutFileName, Scratch(30));
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", design::ClearedDesignData()));

  // One queue only: LPT2 leads nowhere, and the command says so.
  Outcome r = Perfograph("report JOB.PFG --printer LPT2");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("LPT2: ERROR (25): Device Fault"), std::string::npos) << r.err;

  ASSERT_TRUE(cups.AddCaptureQueue("LPT2"));
  r = Perfograph("xy --printer LPT1");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(cups.WaitForJob("alpha"), Perfograph("xy -").out);
  r = Perfograph("report JOB.PFG --printer LPT2");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::optional<std::string> report = cups.WaitForJob("LPT2");
  ASSERT_TRUE(report.has_value());
  EXPECT_EQ(WithoutClock(*report), WithoutClock(Perfograph("report JOB.PFG").out));
  EXPECT_EQ(report->find('\f'), std::string::npos);
}

TEST(OutputCommands, BadCommandLinesAreRefused) {
  TempDir dir;
  for (const char* args : {"dxf", "xy", "report", "sort extra", "dxf A B", "report JOB.PFG -o", "xy --printer LPT3",
                           "xy A --printer LPT1", "report JOB.PFG -o A --printer LPT1"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Perfograph(args).exitCode, 2);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A layout made by perfograph calc, run through the listing, the drawing and
// the sort, and the drawings read by ezdxf.
TEST(OutputCommands, CalculatedLayoutThroughListingDrawingAndSort) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> drawings;
  for (std::int16_t type = 1; type <= 4; ++type) {
    SCOPED_TRACE("pattern type " + std::to_string(type));
    design::DesignData d = test::TwentyInchShell();
    d.PatternType = type;
    d.PatternStart = type % 2 ? 2 : 3;
    ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));
    Outcome r = Perfograph("calc JOB.PFG");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::size_t at = r.out.find("Tube Count: ");
    ASSERT_NE(at, std::string::npos) << r.out;
    const long tubes = std::stol(r.out.substr(at + 12));
    ASSERT_GT(tubes, 50);

    const auto listed = [] {
      const Outcome xy = Perfograph("xy -");
      EXPECT_EQ(xy.exitCode, 0) << xy.err;
      std::vector<std::pair<float, float>> holes;
      sys::StringInput in(xy.out);
      while (!in.AtEnd()) {
        const auto x = design::ReadNumber(in, design::NumberKind::Double);
        const auto y = design::ReadNumber(in, design::NumberKind::Double);
        if (!x || !y) break;
        holes.emplace_back(static_cast<float>(*x), static_cast<float>(*y));
      }
      std::sort(holes.begin(), holes.end());
      return holes;
    };
    const auto before = listed();
    EXPECT_EQ(static_cast<long>(before.size()), tubes);
    const std::string name = "TYPE" + std::to_string(type);
    ASSERT_EQ(Perfograph("dxf " + name + ".DXF").exitCode, 0);
    std::filesystem::copy_file(layout::kLayoutFileName, name + ".TMP");
    drawings.emplace_back(dir / (name + ".TMP"), dir / (name + ".DXF"));

    r = Perfograph("sort");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto after = listed();
    EXPECT_EQ(after.size(), before.size());
    std::size_t same = 0;
    for (std::size_t i = 0; i < std::min(after.size(), before.size()); ++i) {
      same += std::fabs(after[i].first - before[i].first) < 1e-5 &&
              std::fabs(after[i].second - before[i].second) < 1e-5;
    }
    EXPECT_EQ(same, before.size()) << "the sorted listing holds other holes";
    ASSERT_EQ(Perfograph("dxf " + name + "_SORTED.DXF").exitCode, 0);
    std::filesystem::copy_file(layout::kLayoutFileName, name + "_SORTED.TMP");
    drawings.emplace_back(dir / (name + "_SORTED.TMP"), dir / (name + "_SORTED.DXF"));

    r = Perfograph("report JOB.PFG");
    EXPECT_NE(r.out.find("\r\n( " + std::to_string(tubes) + " ) .75 \" Diameter Tubes on a "),
              std::string::npos)
        << r.out;
    std::filesystem::remove(layout::kLayoutFileName);
  }
  std::string report;
  EXPECT_EQ(output::test::CheckWithEzdxf(drawings, report), 0) << report;
}

}  // namespace
}  // namespace perfo::cli
