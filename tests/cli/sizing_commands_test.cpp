// perfograph maxcount, size and table, run as child processes in a fresh
// directory: what --save writes calculates to the count printed.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "design/data_file.hpp"
#include "support/designs.hpp"
#include "support/temp_dir.hpp"

namespace perfo::cli {
namespace {

using design::DesignData;
using test::ReadFile;
using test::TempDir;

struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

// Runs the program with arguments that need no quoting.
Outcome Perfograph(const std::string& args) {
  const std::string line = std::string(PERFOGRAPH_BIN) + " " + args + " >out.txt 2>err.txt";
  const int status = std::system(line.c_str());
  Outcome r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile("out.txt");
  r.err = ReadFile("err.txt");
  return r;
}

// The number after `label` in the output.
long NumberAfter(const std::string& text, const std::string& label) {
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

void WriteDesign(double shell, float tube, double pitch, int type, int start) {
  const DesignData d = test::EightBoltShell(shell, tube, pitch, type, start);
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));
}

TEST(MaxCountCommand, SavedChoiceCalculatesToThePrintedCount) {
  struct Case {
    double shell;
    float tube;
    double pitch;
    int type, start;
  };
  for (const Case& c : {Case{11, 0.75f, 1, 4, 2}, Case{16, 0.75f, 0.9375, 1, 2},
                        Case{13.25, 1.0f, 1.25, 3, 3}}) {
    SCOPED_TRACE(c.shell);
    TempDir dir;
    WriteDesign(c.shell, c.tube, c.pitch, c.type, c.start);
    const Outcome calc0 = Perfograph("calc JOB.PFG");
    const Outcome max = Perfograph("maxcount JOB.PFG --save");
    ASSERT_EQ(max.exitCode, 0) << max.err;
    EXPECT_EQ(NumberAfter(max.out, "As entered: Tube Count:"), NumberAfter(calc0.out, "Tube Count:"));
    const long best = NumberAfter(max.out, "Best 1: Tube Count:");
    EXPECT_GE(best, NumberAfter(calc0.out, "Tube Count:"));
    const Outcome calc = Perfograph("calc JOB.PFG");
    ASSERT_EQ(calc.exitCode, 0) << calc.err;
    EXPECT_EQ(NumberAfter(calc.out, "Tube Count:"), best) << max.out;
  }
}

TEST(SizeCommand, SavedShellCalculatesToThePrintedCount) {
  for (bool standard : {false, true}) {
    SCOPED_TRACE(standard ? "standard" : "exact");
    TempDir dir;
    WriteDesign(20, 0.75f, 0, 1, 2);
    const Outcome size = Perfograph(std::string("size JOB.PFG --tubes 450 --save") +
                                (standard ? " --standard" : ""));
    ASSERT_EQ(size.exitCode, 0) << size.err;
    const long printed = NumberAfter(size.out, standard ? "Smallest standard shell: " : "Smallest shell: ");
    EXPECT_GT(printed, 0);
    const std::string label = " in. holds ";
    const std::size_t line = size.out.find(standard ? "Smallest standard shell" : "Smallest shell");
    const long count = NumberAfter(size.out.substr(line), label);
    EXPECT_GE(count, 450);
    const Outcome calc = Perfograph("calc JOB.PFG");
    ASSERT_EQ(calc.exitCode, 0) << calc.err;
    EXPECT_EQ(NumberAfter(calc.out, "Tube Count:"), count) << size.out;
    DesignData saved;
    ASSERT_EQ(design::ReadDataFile("JOB.PFG", saved).openError, sys::ErrorCode::None);
    EXPECT_EQ(saved.OuterTubeLimit, 0);
    EXPECT_EQ(saved.TubesheetOD - saved.ShellID, 6);
  }
}

TEST(SizingCommands, CountTheTubePassesOfTheSideFile) {
  TempDir dir;
  WriteDesign(20, 0.75f, 1, 3, 2);
  test::WriteFile("JOB.TOML", "[tube_passes]\npasses = 4\n");
  const Outcome calc0 = Perfograph("calc JOB.PFG");
  ASSERT_EQ(calc0.exitCode, 0) << calc0.err;
  const Outcome max = Perfograph("maxcount JOB.PFG --save");
  ASSERT_EQ(max.exitCode, 0) << max.err;
  EXPECT_EQ(NumberAfter(max.out, "As entered: Tube Count:"), NumberAfter(calc0.out, "Tube Count:"));
  EXPECT_NE(max.out.find("tube passes"), std::string::npos) << max.out;
  const long best = NumberAfter(max.out, "Best 1: Tube Count:");
  EXPECT_EQ(NumberAfter(Perfograph("calc JOB.PFG").out, "Tube Count:"), best);
  const Outcome size = Perfograph("size JOB.PFG --tubes 200 --save");
  ASSERT_EQ(size.exitCode, 0) << size.err;
  const long count = NumberAfter(size.out, " in. holds ");
  EXPECT_GE(count, 200);
  EXPECT_EQ(NumberAfter(Perfograph("calc JOB.PFG").out, "Tube Count:"), count) << size.out;
  test::WriteFile("JOB.TOML", "[tube_passes]\npasses = 5\n");
  EXPECT_EQ(Perfograph("maxcount JOB.PFG").exitCode, 2);
}

// Every part of the side file changes the count (a U-tube bundle's bend
// lane, a floating head's clearance, the tubes under the shell inlet, the
// partition lanes of the passes), and an entered offset stays with a design
// whose passes keep it: what the sizing commands print and save calculates
// to the same count.
TEST(SizingCommands, SavedResultsCalculateWithTheWholeSideFile) {
  struct Case {
    const char* name;
    const char* side;
    double offsetX;  // with the coordinate method when not 0
  };
  const Case cases[] = {
      {"U-tubes", "[bundle]\nrear_head = \"U\"\n", 0},
      {"pull-through floating head", "[bundle]\nrear_head = \"T\"\n", 0},
      {"split-ring floating head", "[bundle]\nrear_head = \"S\"\n", 0},
      {"shell inlet",
       "[shell_inlet]\nnozzle_diameter = 6.065\nimpingement_plate = true\nplate_width = 8\n"
       "plate_thickness = 0.25\n",
       0},
      {"2 passes, offset", "[tube_passes]\npasses = 2\n", 0.1},
      {"4 passes, offset", "[tube_passes]\npasses = 4\n", 0.1},
      {"6 passes, offset", "[tube_passes]\npasses = 6\n", -0.2},
      {"8 passes, offset", "[tube_passes]\npasses = 8\n", 0.15},
      {"U-tubes, 4 passes, offset", "[bundle]\nrear_head = \"U\"\n[tube_passes]\npasses = 4\n", 0.1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DesignData d = test::EightBoltShell(20, 0.75f, 0, 1, 2);
    if (c.offsetX != 0) {
      d.SetOffset(design::OffsetMethod::Coordinates);
      d.OffsetX = c.offsetX;
    }
    ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));
    test::WriteFile("JOB.TOML", c.side);
    const Outcome calc0 = Perfograph("calc JOB.PFG");
    ASSERT_EQ(calc0.exitCode, 0) << calc0.err;
    const long entered = NumberAfter(calc0.out, "Tube Count:");
    const Outcome max = Perfograph("maxcount JOB.PFG --save");
    ASSERT_EQ(max.exitCode, 0) << max.err;
    EXPECT_EQ(NumberAfter(max.out, "As entered: Tube Count:"), entered) << max.out;
    const long best = NumberAfter(max.out, "Best 1: Tube Count:");
    EXPECT_GE(best, entered) << max.out;
    EXPECT_EQ(NumberAfter(Perfograph("calc JOB.PFG").out, "Tube Count:"), best) << max.out;

    ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));
    const long wanted = entered + 25;
    const Outcome size = Perfograph("size JOB.PFG --save --tubes " + std::to_string(wanted));
    ASSERT_EQ(size.exitCode, 0) << size.err;
    const long count = NumberAfter(size.out, " in. holds ");
    EXPECT_GE(count, wanted) << size.out;
    EXPECT_EQ(NumberAfter(Perfograph("calc JOB.PFG").out, "Tube Count:"), count) << size.out;
  }
}

TEST(SizeCommand, RefusesWhatItCannotAnswer) {
  TempDir dir;
  WriteDesign(20, 0.75f, 0, 3, 2);
  EXPECT_EQ(Perfograph("size JOB.PFG --tubes 0").exitCode, 2);
  EXPECT_EQ(Perfograph("size MISSING.PFG --tubes 10").exitCode, 1);
  // Class R square with the pitch left to TEMA asks its question.
  const Outcome asked = Perfograph("size JOB.PFG --tubes 10");
  EXPECT_EQ(asked.exitCode, 2);
  EXPECT_NE(asked.err.find("answer it with --yes or --no"), std::string::npos);
}

TEST(TableCommand, ShellsDownPatternTypesAcross) {
  TempDir dir;
  WriteDesign(20, 0.75f, 1, 1, 2);
  const Outcome t = Perfograph("table JOB.PFG --shells 8,12.5 --csv");
  ASSERT_EQ(t.exitCode, 0) << t.err;
  EXPECT_EQ(t.out.substr(0, t.out.find('\n')),
            "Shell I.D.,Triangular,Triangular Rotated,Square,Square Rotated");
  EXPECT_NE(t.out.find("\n8,"), std::string::npos);
  EXPECT_NE(t.out.find("\n12.5,"), std::string::npos);
  const Outcome all = Perfograph("table JOB.PFG");
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find("Rotated"), std::string::npos);
  EXPECT_NE(all.out.find("\n       120"), std::string::npos) << all.out;
  EXPECT_EQ(Perfograph("table JOB.PFG --shells 8,x").exitCode, 2);
}

TEST(SizingCommands, HelpSaysHowTheOffsetsAreChosen) {
  TempDir dir;
  const Outcome help = Perfograph("maxcount --help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("lattice steps"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("limit circle"), std::string::npos);
}

}  // namespace
}  // namespace perfo::cli
