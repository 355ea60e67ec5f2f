// The batch commands dxf, xy, sort and report, run as the built program in a
// fresh current directory.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "layout/geometry_record.hpp"
#include "platform/sys/text_channel.hpp"
#include "shell/data_file.hpp"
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
  const std::string command =
      std::string("'") + PERFO_PROGRAM + "' " + args + " >'" + base + ".out' 2>'" + base + ".err' </dev/null";
  const int status = std::system(command.c_str());
  Outcome r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(base + ".out"), ReadFile(base + ".err")};
  std::filesystem::remove(base + ".out");
  std::filesystem::remove(base + ".err");
  return r;
}

std::string Scratch(int holes) {
  sys::StringOutput out;
  layout::WriteRecord(out, layout::TubesheetRecord(30));
  layout::WriteRecord(out, layout::CenterLineRecord(0, -15.75, 0, 15.75));
  for (int i = 0; i < holes; ++i) layout::WriteRecord(out, layout::TubeHoleRecord(i * 0.5, -1.25, 0.75f));
  layout::WriteRecord(out, layout::TieRodRecord(7, 7, 0.375f));
  layout::WriteRecord(out, layout::OtlRecord(26));
  return out.Text();
}

TEST(OutputCommands, HelpForEveryCommand) {
  for (const char* command : {"dxf", "xy", "sort", "report"}) {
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
  for (const char* command : {"dxf OUT.DXF", "xy OUT.TXT", "xy -", "sort"}) {
    SCOPED_TRACE(command);
    TempDir dir;
    const Outcome r = Perfograph(command);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("PERFOGRA.TMP"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("File Not Found"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  }
}

TEST(OutputCommands, ListingToStandardOutput) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(2));
  const Outcome r = Perfograph("xy -");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, " 0 ,-1.25 \r\n .5 ,-1.25 \r\n");
  EXPECT_EQ(r.err, "");
}

TEST(OutputCommands, SortRewritesTheLayout) {
  TempDir dir;
  WriteFile(layout::kLayoutFileName, Scratch(3));
  Outcome r = Perfograph("sort");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(Perfograph("xy -").out, " 0 ,-1.25 \r\n .5 ,-1.25 \r\n 1 ,-1.25 \r\n");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()), 1);

  const std::string empty = Scratch(0);
  WriteFile(layout::kLayoutFileName, empty);
  r = Perfograph("sort");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.err.find("no tube holes"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(layout::kLayoutFileName), empty);
}

TEST(OutputCommands, ReportOfADataFile) {
  TempDir dir;
  shell::DesignData d = shell::ClearedDesignData();
  d.TubesheetOD = 30.5;
  d.BoltHoleCount = 16;
  d.BoltHoleDia = 0.75f;
  d.BoltCircleDia = 30;
  ASSERT_TRUE(shell::WriteDataFile("JOB.PFG", d));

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

TEST(OutputCommands, BadCommandLinesAreRefused) {
  TempDir dir;
  for (const char* args : {"dxf", "xy", "report", "sort extra", "dxf A B", "report JOB.PFG -o"}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(Perfograph(args).exitCode, 2);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace perfo::cli
