// The batch commands dxf, xy, sort and report, run as the built program in a
// fresh current directory.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "design/data_file.hpp"
#include "design/number_text.hpp"
#include "layout/geometry_record.hpp"
#include "output_fixtures.hpp"
#include "platform/sys/text_channel.hpp"
#include "support/designs.hpp"
#include "support/private_cups.hpp"
#include "support/program_run.hpp"
#include "support/temp_dir.hpp"

namespace perfo::cli {
namespace {

using perfo::test::ReadFile;
using perfo::test::TempDir;
using perfo::test::WriteFile;

using Outcome = test::ProgramRun;

// Runs the program with `args` (shell words) in the current directory.
Outcome Perfograph(const std::string& args) { return test::RunProgram(PERFO_PROGRAM, args); }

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
    for (const char* text :
         {"perfograph sort", "serpentine", "default 1 in. / 25 mm", "default 80 / 25",
          "default 0.008 in. / 0.2 mm", "default 0.1 in. / 2.5 mm", "default 200 in. / 5000 mm"}) {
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
                       Case{"csv --units mm", "kind,x_mm,y_mm,diameter_mm,order,id,state\r\n"},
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

// A number that would print as zero or as a power of ten is refused with
// its range, and so is an empty value of any option, as if it were no
// value at all.
TEST(OutputCommands, EmptyAndUnprintableValuesAreRefused) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(3));
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", test::TwentyInchShell()));
  struct Case {
    const char* args;
    const char* message;
  };
  const Case cases[] = {
      {"drill OUT --feed ''", "--feed: Value is empty"},
      {"drill OUT --thickness ''", "--thickness: Value is empty"},
      {"estimate --rapid ''", "--rapid: Value is empty"},
      {"estimate --units ''", "--units"},
      {"estimate --rapid 1e-100", "the rapid rate must be from"},
      {"drill OUT --feed 1e-7", "the feed per revolution must be from"},
      {"table JOB.PFG --no --shells ''", "--shells: Value is empty"},
      {"table JOB.PFG --no --shells 1e-100", "from 1 to 1000 in."},
      {"table JOB.PFG --no --shells 8,1e300", "from 1 to 1000 in."},
      {"size JOB.PFG --no --tubes ''", "--tubes"},
      {"maxcount JOB.PFG --no --threads ''", "--threads"},
      {"view --png ''", "--png: Value is empty"},
      {"dxf ''", "OUT: Value is empty"},
      {"calc ''", "JOB: Value is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome r = Perfograph(c.args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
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
  // Four tube holes 0.5 in. apart in a row, and one tie rod: 3/4 in. tubes
  // in TEMA's 0.760 in. holes, the 3/8 in. tie rod tap-drilled 5/16 in.
  // and tapped 3/8-16 UNC.
  for (const char* line :
       {"T1 19.304 mm drill: 4 tube holes\n", "T2 7.938 mm tap drill: 1 tie rod\n",
        "T3 3/8-16 UNC tap: 1 tie rod\n", "   S301 F477.838 G84,", "Tool changes: 3, 0.5 min\n",
        "Holes: 5\n", "Rapid travel, file order: 38.100 mm\n",
        "Rapid travel, generation order: 38.100 mm\n",
        "Lower bound, (holes - 1) x nearest spacing: 38.100 mm\n"}) {
    EXPECT_NE(estimate.out.find(line), std::string::npos) << line << " in\n" << estimate.out;
  }
}

// The cycle time an estimate prints, minutes.
double CycleMinutes(const std::string& estimate) {
  const std::size_t at = estimate.find("Cycle time: ");
  return at == std::string::npos ? -1 : std::stod(estimate.substr(at + 12));
}

TEST(ShopCommands, OutOfRangeValuesAreRefusedWithTheirRangeBeforeAnythingIsWritten) {
  struct Case {
    const char* options;
    const char* message;
  };
  const Case cases[] = {
      {"--thickness 0.1", "the thickness must be from 0.125 to 24 in."},
      {"--depth 30", "the thickness must be from 0.125 to 24 in."},
      {"--speed 99999999", "the cutting speed must be from 5 to 1000 ft/min"},
      {"--units mm --speed 400", "the cutting speed must be from 1.5 to 300 m/min"},
      {"--feed 0.1", "the feed per revolution must be from 0.0005 to 0.05 in."},
      {"--retract 0", "the retract height must be from 0.01 to 4 in."},
      {"--clearance 0.05", "the clearance height must be at least the retract height"},
      {"--rapid 5", "the rapid rate must be from 10 to 2000 in./min"},
      {"--units mm --rapid 60000", "the rapid rate must be from 250 to 50000 mm/min"},
      {"--breakthrough 1", "the breakthrough must be from 0 to 0.5 in."},
      {"--thread-depth 0.5", "the thread depth must be from 1 to 3 tie-rod diameters"},
      {"--tap-speed 500", "the tapping speed must be from 3 to 200 ft/min"},
      {"--max-rpm 50", "the spindle maximum must be from 100 to 60000 rpm"},
      {"--tool-change 700", "the tool-change time must be from 0 to 600 s"},
      // Within their ranges, but not for this layout.
      {"--max-rpm 300",
       "T1 (0.7600 in drill) would turn at 402 rpm, more than the spindle maximum of 300 rpm: a "
       "cutting speed of at most 59.6 ft/min"},
      {"--thickness 0.9",
       "the tapped tie-rod holes (3/8-16 UNC, tap drill 0.9063 in deep) do "
       "not fit in a tubesheet 0.9000 in thick"},
  };
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(4));
  for (const Case& c : cases) {
    for (const char* command : {"drill OUT.NGC ", "estimate "}) {
      SCOPED_TRACE(std::string(command) + c.options);
      const Outcome r = Perfograph(std::string(command) + c.options);
      EXPECT_EQ(r.exitCode, 2);
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_FALSE(std::filesystem::exists("OUT.NGC"));
    }
  }
  // A tube size the table does not hold is refused, not guessed; a table
  // in the current directory takes the place of the installed one.
  WriteFile("PFGDRILL.TXT", "tube 1.0 1.012 0.004 1.010 0.002 0.002\n");
  const Outcome r = Perfograph("drill OUT.NGC");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("no tube-hole size for 0.7500 in. tubes in PFGDRILL.TXT"), std::string::npos)
      << r.err;
  EXPECT_FALSE(std::filesystem::exists("OUT.NGC"));
  WriteFile("PFGDRILL.TXT", "tube 0.75 0.76 0.004 0.758 0.002 0.002\ntap 3/8 16tpi 0.3125 x\n");
  EXPECT_NE(Perfograph("estimate").err.find("PFGDRILL.TXT: line 2: not a tube or tap size"),
            std::string::npos);
}

TEST(ShopCommands, TheCycleTimeGrowsByTheToolChanges) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(4));
  const Outcome none = Perfograph("estimate --tool-change 0");
  const Outcome minute = Perfograph("estimate --tool-change 60");
  ASSERT_EQ(none.exitCode, 0) << none.err;
  ASSERT_EQ(minute.exitCode, 0) << minute.err;
  // Tube holes, the tie rod's tap drill and its tap: three tool changes.
  EXPECT_NE(none.out.find("Tool changes: 3, 0.0 min\n"), std::string::npos) << none.out;
  EXPECT_NE(minute.out.find("Tool changes: 3, 3.0 min\n"), std::string::npos) << minute.out;
  EXPECT_NEAR(CycleMinutes(minute.out) - CycleMinutes(none.out), 3.0, 0.1 + 1e-9);
  // The default is 10 s a change.
  EXPECT_NEAR(CycleMinutes(Perfograph("estimate").out) - CycleMinutes(none.out), 0.5, 0.1 + 1e-9);
}

TEST(ShopCommands, SeparateTappingWritesATappingProgramBeside) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(4));
  WriteFile("PLATE-TAP.NGC", "keep\n");
  Outcome r = Perfograph("drill PLATE.NGC --tapping separate");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("PLATE-TAP.NGC"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists("PLATE.NGC"));
  EXPECT_EQ(ReadFile("PLATE-TAP.NGC"), "keep\n");
  r = Perfograph("drill PLATE.NGC --tapping separate --force");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Tapping program: PLATE-TAP.NGC\n"), std::string::npos) << r.out;
  const std::string drills = ReadFile("PLATE.NGC");
  const std::string taps = ReadFile("PLATE-TAP.NGC");
  EXPECT_EQ(drills.find("G84"), std::string::npos);
  EXPECT_NE(drills.find("(The tie rods are tapped by the tapping program PLATE-TAP.NGC)"),
            std::string::npos);
  EXPECT_EQ(taps.rfind("%\n(Perfograph tapping program, in)\n", 0), 0u) << taps;
  EXPECT_NE(taps.find("T3 M6\n"), std::string::npos);
  EXPECT_NE(taps.find("G43 H3 Z1.0000\nG99 G84 X7.0000 Y7.0000 Z-0.7500"), std::string::npos)
      << taps;
  EXPECT_EQ(taps.find("G81"), std::string::npos);
}

// Every line rs274 printed is "executing" or a canonical command: no
// warning, no error.
::testing::AssertionResult OnlyCanonicalCommands(const std::string& out) {
  std::size_t start = 0;
  while (start < out.size()) {
    std::size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    const std::string line = out.substr(start, end - start);
    start = end + 1;
    if (line == "executing" || line.find(" N..... ") != std::string::npos) continue;
    return ::testing::AssertionFailure() << "rs274 printed: " << line;
  }
  return ::testing::AssertionSuccess();
}

TEST(ShopCommands, TheExamplesDrillingProgramsRunInLinuxCncWithoutAWarning) {
  if (std::system("command -v rs274 >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "rs274 (Debian linuxcnc-uspace) is not installed";
  TempDir dir;
  std::string table;
  for (int n = 1; n <= 6; ++n)
    table += "T" + std::to_string(n) + " P" + std::to_string(n) + " Z1." + std::to_string(n) + "\n";
  WriteFile("tools.tbl", table);
  for (const char* example : {"TRIANGLE.PFG", "LANES.PFG --yes"}) {
    std::filesystem::copy_file(std::string(PERFO_SOURCE_DIR) + "/examples/" +
                                   std::string(example).substr(0, std::string(example).find(' ')),
                               std::string(example).substr(0, std::string(example).find(' ')),
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(Perfograph(std::string("calc ") + example).exitCode, 0) << example;
    for (const char* options : {"", "--units mm", "--tapping separate", "--thickness 3"}) {
      SCOPED_TRACE(std::string(example) + " " + options);
      const Outcome r = Perfograph(std::string("drill PLATE.NGC --force ") + options);
      ASSERT_EQ(r.exitCode, 0) << r.err;
      std::vector<std::string> programs = {"PLATE.NGC"};
      if (std::string(options) == "--tapping separate") programs.push_back("PLATE-TAP.NGC");
      for (const std::string& program : programs) {
        // rs274 keeps its tool table in $HOME/.tool.mmap: a home of this test's own.
        const std::string command = "HOME='" + dir.path() + "' rs274 -g -t tools.tbl " + program +
                                    " </dev/null >rs274.out 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << program;
        const std::string out = ReadFile("rs274.out");
        EXPECT_TRUE(OnlyCanonicalCommands(out)) << program;
        EXPECT_NE(out.find("CHANGE_TOOL("), std::string::npos) << program;
      }
    }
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
  for (const char* args :
       {"dxf", "xy", "report", "sort extra", "dxf A B", "report JOB.PFG -o", "xy --printer LPT3",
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

namespace perfo::cli {
namespace {

// report --tubesheet: the report, a form feed, then the tubesheet data as
// perfograph tubesheet prints them (with CR LF); without it, no second page.
TEST(OutputCommands, ReportWithTheTubesheetDataPage) {
  TempDir dir;
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", test::ModestDesign()));
  WriteFile("JOB.TOML", "[tubesheet]\ndesign_pressure = 150\nallowable_stress = 17500\n");
  ASSERT_EQ(Perfograph("calc JOB.PFG").exitCode, 0);
  const Outcome plain = Perfograph("report JOB.PFG");
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  EXPECT_EQ(plain.out.find('\f'), std::string::npos);
  const Outcome data = Perfograph("tubesheet JOB.PFG");
  ASSERT_EQ(data.exitCode, 0) << data.err;
  const Outcome r = Perfograph("report JOB.PFG --tubesheet");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string page;
  for (char c : data.out) page += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(WithoutClock(r.out), WithoutClock(plain.out) + "\f" + page);
  EXPECT_NE(page.find("  bending, T = F G / 3 sqrt(P / (eta S)): "), std::string::npos) << page;
  // A bad tubesheet value is refused as every command refuses it.
  WriteFile("JOB.TOML", "[tubesheet]\ntema_f = 0\n");
  const Outcome bad = Perfograph("report JOB.PFG --tubesheet");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("tubesheet.tema_f"), std::string::npos) << bad.err;
  EXPECT_EQ(bad.out, "");
}

// baffle and bom: the design and its side file's [baffles] table laid out in
// memory, the plate's file by its ending, the bill of materials as text or
// CSV.
TEST(BaffleCommands, PlateFilesAndTheBillOfMaterials) {
  TempDir dir;
  design::DesignData d = test::TwentyInchShell();
  d.TemaClass = 1;
  WriteFile("JOB.PFG", test::DesignText(d));
  const Outcome none = Perfograph("bom JOB.PFG");
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.err.find("no side file: the baffles need its [baffles] table"), std::string::npos)
      << none.err;
  WriteFile("JOB.TOML", "[baffles]\ncut_percent = 25\nspacing = 12\ncount = 5\n");
  const Outcome csv = Perfograph("bom JOB.PFG --csv");
  ASSERT_EQ(csv.exitCode, 0) << csv.err;
  EXPECT_EQ(csv.out.rfind("item,quantity,size_in,length_in\nbaffle,5,19.8125,", 0), 0u) << csv.out;
  const Outcome text = Perfograph("bom JOB.PFG");
  ASSERT_EQ(text.exitCode, 0) << text.err;
  EXPECT_EQ(text.out.rfind("Bill of materials\n", 0), 0u) << text.out;
  // The bundle report checks the stack with the rule and the row.
  const Outcome bundle = Perfograph("bundle JOB.PFG");
  ASSERT_EQ(bundle.exitCode, 0) << bundle.err;
  EXPECT_NE(bundle.out.find("Longest unsupported tube span: 24.000 in, limit 60 in: within\n"
                            "  TEMA RCB-4.52, 0.750 in. tubes, steel\n"),
            std::string::npos)
      << bundle.out;
  EXPECT_NE(bundle.out.find("  TEMA R-4.71, nominal shell 16 to 27 in.\n"), std::string::npos)
      << bundle.out;
  ASSERT_EQ(Perfograph("bom JOB.PFG -o BOM.CSV").exitCode, 0);
  EXPECT_EQ(ReadFile("BOM.CSV").rfind("item,quantity,size_in,length_in\r\n", 0), 0u);

  const Outcome dxf = Perfograph("baffle JOB.PFG B3.DXF --number 3");
  ASSERT_EQ(dxf.exitCode, 0) << dxf.err;
  EXPECT_NE(ReadFile("B3.DXF").find("TUBE_HOLES"), std::string::npos);
  EXPECT_EQ(Perfograph("baffle JOB.PFG B3.DXF --number 3").exitCode, 2);  // exists
  ASSERT_EQ(Perfograph("baffle JOB.PFG B3.ngc --units mm").exitCode, 0);
  EXPECT_NE(ReadFile("B3.ngc").find("G21"), std::string::npos);
  const Outcome beyond = Perfograph("baffle JOB.PFG B9.drl --number 9");
  EXPECT_EQ(beyond.exitCode, 2);
  EXPECT_NE(beyond.err.find("--number must be 1 to 5"), std::string::npos) << beyond.err;
  const Outcome ending = Perfograph("baffle JOB.PFG B1.txt");
  EXPECT_EQ(ending.exitCode, 2);
  EXPECT_NE(ending.err.find("the file must end in .dxf"), std::string::npos) << ending.err;
  WriteFile("JOB.TOML", "[baffles]\nspacing = -1\n");
  const Outcome bad = Perfograph("bom JOB.PFG");
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.err.find("line 2: baffles.spacing: must be"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace perfo::cli
