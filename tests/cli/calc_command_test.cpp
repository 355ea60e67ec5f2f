// perfograph calc, run as a child process in a fresh directory.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "design/data_file.hpp"
#include "layout/geometry_record.hpp"
#include "layout/tube_pattern.hpp"
#include "support/designs.hpp"
#include "support/temp_dir.hpp"

namespace perfo::cli {
namespace {

using design::DesignData;
using test::ReadFile;
using test::TempDir;

struct ChildRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

ChildRun Perfograph(const std::vector<std::string>& args,
                    const char* standardOutput = "child.out") {
  std::vector<std::string> all{PERFOGRAPH_BIN};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    FILE* out = std::freopen(standardOutput, "w", stdout);
    FILE* err = std::freopen("child.err", "w", stderr);
    (void)out;
    (void)err;
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ChildRun run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = std::filesystem::exists("child.out") ? ReadFile("child.out") : "";
  run.err = ReadFile("child.err");
  std::filesystem::remove("child.out");
  std::filesystem::remove("child.err");
  return run;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The shared 20 in. shell without its bolting.
DesignData Triangular() {
  DesignData d = test::TwentyInchShell();
  d.BoltCircleDia = 0;
  d.BoltHoleCount = 0;
  d.BoltHoleDia = 0;
  return d;
}

void WriteDesign(const DesignData& d, const std::string& path = "JOB.PFG") {
  ASSERT_TRUE(design::WriteDataFile(path, d).has_value());
}

std::vector<std::string> Names() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator("."))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(CalcCommand, PrintsTheResultsAndWritesTheLayout) {
  TempDir dir;
  WriteDesign(Triangular());
  const std::string before = ReadFile("JOB.PFG");
  const ChildRun run = Perfograph({"calc", "JOB.PFG"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 7u);
  const std::string layout = ReadFile(layout::kLayoutFileName);
  std::size_t holes = 0;
  for (std::size_t at = 0; (at = layout.find("TubeHole , ", at)) != std::string::npos; ++at)
    ++holes;
  EXPECT_EQ(lines[0], "Tube Count: " + std::to_string(holes));
  // The reached limit, as the layout file's last record has it.
  const std::string otl = layout.substr(layout.rfind("OTL, 0, 0, ") + 11);
  EXPECT_EQ(lines[1], "O.T.L.:" + otl.substr(0, otl.find("  8 \r\n")));
  EXPECT_EQ(lines[2], "Tube OutSide Diameter: .75");
  EXPECT_EQ(lines[3], "Tube Pitch: 1");
  EXPECT_EQ(lines[4], "Tube Pattern Type: Triangular");
  EXPECT_EQ(lines[5], "Number of Tie Rods: 6");
  EXPECT_EQ(lines[6], "Diameter of Tie Rods: .375");
  EXPECT_EQ(ReadFile("JOB.PFG"), before);
  EXPECT_EQ(Names(), (std::vector<std::string>{"JOB.PFG", "PERFOGRA.TMP"}));
}

TEST(CalcCommand, SaveWritesTheRecordAsCalculated) {
  TempDir dir;
  WriteDesign(Triangular());
  const ChildRun run = Perfograph({"calc", "JOB.PFG", "--save"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  DesignData saved;
  ASSERT_TRUE(design::ReadDataFile("JOB.PFG", saved).Complete());
  EXPECT_EQ(saved.BaffleClearance, 0.1875);
  EXPECT_EQ(saved.TieRodCount, 6);
  EXPECT_EQ(saved.TieRodDia, 0.375f);
  EXPECT_GT(saved.OuterTubeLimit, 18);
  EXPECT_LT(saved.OuterTubeLimit, 19.4375);
  EXPECT_EQ(Lines(run.out)[1],
            "O.T.L.:" + *design::FormatNumber(saved.OuterTubeLimit, design::NumberKind::Double));
}

TEST(CalcCommand, SavedDesignCalculatesAgainToTheSameResults) {
  TempDir dir;
  DesignData d = Triangular();
  d.TubesheetOD = 30;
  d.ShellID = 24;
  WriteDesign(d);
  const ChildRun first = Perfograph({"calc", "JOB.PFG", "--yes", "--save"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string savedFirst = ReadFile("JOB.PFG");
  const ChildRun second = Perfograph({"calc", "JOB.PFG", "--yes", "--save"});
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(Lines(first.out)[0], "Tube Count: 457");
  EXPECT_EQ(second.out, first.out);
  EXPECT_EQ(ReadFile("JOB.PFG"), savedFirst);
}

TEST(CalcCommand, PitchQuestionIsAnsweredByTheOptions) {
  struct Case {
    std::vector<std::string> options;
    int exitCode;
    const char* pitchLine;
  };
  const Case cases[] = {{{}, 2, nullptr},
                        {{"--yes"}, 0, "Tube Pitch: 1.1875"},
                        {{"--no"}, 0, "Tube Pitch: .9375"},
                        {{"--yes", "--no"}, 2, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "none" : c.options.back());
    TempDir dir;
    DesignData d = Triangular();
    d.PatternType = 3;  // class R square: the cleaning question
    d.TubePitch = 0;
    WriteDesign(d);
    std::vector<std::string> args{"calc", "JOB.PFG"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ChildRun run = Perfograph(args);
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    if (c.pitchLine) {
      ASSERT_EQ(Lines(run.out).size(), 7u);
      EXPECT_EQ(Lines(run.out)[3], c.pitchLine);
    } else {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(Names(), std::vector<std::string>{"JOB.PFG"});
    }
    if (c.options.empty()) {
      EXPECT_NE(run.err.find("Tube Pitch will be calculated according\nto TEMA Section R-2.5\n"
                             "Will a mechanical cleaning device be used?\n"),
                std::string::npos)
          << run.err;
    }
  }
}

TEST(CalcCommand, RefusalsAndFileErrors) {
  struct Case {
    const char* name;
    void (*change)(DesignData&);
    int exitCode;
    const char* inError;
  };
  const Case cases[] = {
      {"insufficient data", [](DesignData& d) { d.TubeOD = 0; }, 2,
       "JOB.PFG: Insufficient Data To Complete"},
      {"pattern type 99", [](DesignData& d) { d.PatternType = 99; }, 2,
       "Type of Tube Pattern must be 1 to 4"},
      {"pattern start 7", [](DesignData& d) { d.PatternStart = 7; }, 2,
       "Pattern Start must be 1 to 3"},
      {"too large",
       [](DesignData& d) {
         d.TubeOD = 0.001f;
         d.TubePitch = 0.002;
       },
       2, "Pattern too large: about "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DesignData d = Triangular();
    c.change(d);
    WriteDesign(d);
    const ChildRun run = Perfograph({"calc", "JOB.PFG"});
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_NE(run.err.find(c.inError), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Names(), std::vector<std::string>{"JOB.PFG"});
  }
  {
    SCOPED_TRACE("missing design file");
    TempDir dir;
    const ChildRun run = Perfograph({"calc", "NONE.PFG"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("NONE.PFG: ERROR (53): File Not Found"), std::string::npos) << run.err;
    EXPECT_TRUE(Names().empty());
  }
  {
    SCOPED_TRACE("design file cut short");
    TempDir dir;
    WriteDesign(Triangular());
    std::string text = ReadFile("JOB.PFG");
    text.resize(text.size() / 2);
    test::WriteFile("JOB.PFG", text);
    const ChildRun run = Perfograph({"calc", "JOB.PFG", "--save"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("JOB.PFG: ERROR (62): Input Past End"), std::string::npos) << run.err;
    EXPECT_EQ(ReadFile("JOB.PFG"), text);
    EXPECT_EQ(Names(), std::vector<std::string>{"JOB.PFG"});
  }
  {
    SCOPED_TRACE("layout file cannot be written");
    TempDir dir;
    WriteDesign(Triangular());
    std::filesystem::create_directory(layout::kLayoutFileName);
    const ChildRun run = Perfograph({"calc", "JOB.PFG", "--save"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("PERFOGRA.TMP: ERROR ("), std::string::npos) << run.err;
    EXPECT_EQ(Names(), (std::vector<std::string>{"JOB.PFG", "PERFOGRA.TMP"}));
    DesignData unchanged;
    ASSERT_TRUE(design::ReadDataFile("JOB.PFG", unchanged).Complete());
    EXPECT_EQ(unchanged, Triangular());
  }
  {
    SCOPED_TRACE("standard output cannot be written");
    TempDir dir;
    WriteDesign(Triangular());
    const ChildRun run = Perfograph({"calc", "JOB.PFG"}, "/dev/full");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("standard output: "), std::string::npos) << run.err;
  }
  {
    SCOPED_TRACE("usage");
    TempDir dir;
    EXPECT_EQ(Perfograph({"calc"}).exitCode, 2);
    EXPECT_EQ(Perfograph({"calc", "A.PFG", "--bogus"}).exitCode, 2);
  }
}

// A file name in a message cannot send an escape sequence to the terminal.
TEST(CalcCommand, NamesInMessagesAreShownSafely) {
  TempDir dir;
  const ChildRun run = Perfograph({"calc", "\x1b]0;owned\x07.pfg"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("\\x1b]0;owned\\x07.pfg"), std::string::npos) << run.err;
}

TEST(CalcCommand, LoadsAsGetInputDataDoes) {
  TempDir dir;
  DesignData d = Triangular();
  d.TemaClass = 0;
  d.PatternType = 0;
  d.PatternStart = 0;  // becomes lanes, and without lanes a start on the centre lines
  d.OffsetMethod = 3;
  d.WindowArea = 2.5f;  // area 2
  d.WindowSize = 4;
  WriteDesign(d);
  const ChildRun run = Perfograph({"calc", "JOB.PFG", "--save"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  DesignData saved;
  ASSERT_TRUE(design::ReadDataFile("JOB.PFG", saved).Complete());
  EXPECT_EQ(saved.TemaClass, 1);
  EXPECT_EQ(saved.PatternType, 1);
  EXPECT_EQ(saved.PatternStart, 2);
  EXPECT_EQ(saved.WindowArea, 2.0f);
  EXPECT_LT(saved.OffsetX, 0);  // the window on the left shifts the field left
}

TEST(CalcCommand, HelpDescribesTheCommands) {
  TempDir dir;
  const ChildRun top = Perfograph({"--help"});
  EXPECT_EQ(top.exitCode, 0);
  EXPECT_NE(top.out.find("calc"), std::string::npos);
  const ChildRun calc = Perfograph({"calc", "--help"});
  EXPECT_EQ(calc.exitCode, 0);
  for (const char* word : {"--yes", "--no", "--save", "PERFOGRA.TMP"})
    EXPECT_NE(calc.out.find(word), std::string::npos) << word;
}

TEST(CommandLine, VersionNamesTheProgramAndExits) {
  TempDir dir;
  const ChildRun version = Perfograph({"--version"});
  EXPECT_EQ(version.exitCode, 0) << version.err;
  EXPECT_EQ(version.out, "perfograph " PERFO_VERSION "\n");
  EXPECT_EQ(version.err, "");
  EXPECT_EQ(Names(), std::vector<std::string>{}) << "nothing is written";
  EXPECT_NE(Perfograph({"--help"}).out.find("--version"), std::string::npos);
}

}  // namespace
}  // namespace perfo::cli

namespace perfo::cli {
namespace {

DesignData TwoLanes() {
  DesignData d = Triangular();
  d.PatternStart = 1;
  d.HorizontalLane = 0.5;
  d.VerticalLane = 0.5;
  return d;
}

TEST(CalcCommand, SideFilePassesAddTheTableAndKeepTheLayout) {
  TempDir dir;
  WriteDesign(TwoLanes());
  const ChildRun plain = Perfograph({"calc", "JOB.PFG"});
  ASSERT_EQ(plain.exitCode, 0) << plain.err;
  const std::string layout = ReadFile("PERFOGRA.TMP");
  EXPECT_EQ(Lines(plain.out).size(), 7u);
  EXPECT_FALSE(std::filesystem::exists("PERFOGRA.PAS"));

  test::WriteFile("JOB.TOML", "[tube_passes]\npasses = 4\n");
  const ChildRun four = Perfograph({"calc", "JOB.PFG"});
  ASSERT_EQ(four.exitCode, 0) << four.err;
  EXPECT_EQ(ReadFile("PERFOGRA.TMP"), layout);
  const std::vector<std::string> lines = Lines(four.out);
  ASSERT_EQ(lines.size(), 7u + 6u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7), Lines(plain.out));
  EXPECT_EQ(lines[7], "Tubes per pass");
  EXPECT_EQ(lines[8].rfind("Pass 1: ", 0), 0u);
  EXPECT_EQ(lines[12].rfind("Unbalance (max - min) / mean: ", 0), 0u);
  int sum = 0;
  for (int i = 8; i < 12; ++i) sum += std::stoi(lines[i].substr(8));
  EXPECT_EQ(lines[0], "Tube Count: " + std::to_string(sum));

  // perfograph passes repeats the table of the last layout.
  const ChildRun passes = Perfograph({"passes"});
  ASSERT_EQ(passes.exitCode, 0) << passes.err;
  EXPECT_EQ(Lines(passes.out), std::vector<std::string>(lines.begin() + 7, lines.end()));

  // Six passes take lines out; the table follows the new layout.
  test::WriteFile("JOB.TOML", "[tube_passes]\npasses = 6\n");
  const ChildRun six = Perfograph({"calc", "JOB.PFG"});
  ASSERT_EQ(six.exitCode, 0) << six.err;
  EXPECT_NE(ReadFile("PERFOGRA.TMP"), layout);
  const std::vector<std::string> sixLines = Lines(six.out);
  ASSERT_GE(sixLines.size(), 7u + 8u);
  EXPECT_EQ(sixLines[13], "Pass 6:" + sixLines[13].substr(7));
  EXPECT_EQ(sixLines[14].rfind("Unbalance (max - min) / mean: ", 0), 0u);

  // Without the side file the layout is one pass again.
  std::filesystem::remove("JOB.TOML");
  ASSERT_EQ(Perfograph({"calc", "JOB.PFG"}).exitCode, 0);
  EXPECT_EQ(ReadFile("PERFOGRA.TMP"), layout);
  const ChildRun one = Perfograph({"passes"});
  ASSERT_EQ(one.exitCode, 0) << one.err;
  EXPECT_EQ(Lines(one.out)[1], "Pass 1:" + Lines(plain.out)[0].substr(11));
}

// A pass file planted beside the layout whose lanes do not make its pass
// count is ignored by every command that reads it, with a message: the
// layout is one pass, nothing is read or written out of bounds.
TEST(CalcCommand, PlantedPassFileIsIgnoredByEveryReader) {
  TempDir dir;
  WriteDesign(TwoLanes());
  test::WriteFile("JOB.TOML", "[tube_passes]\npasses = 2\n");
  const ChildRun calc = Perfograph({"calc", "JOB.PFG"});
  ASSERT_EQ(calc.exitCode, 0) << calc.err;
  const std::string count = Lines(calc.out)[0].substr(11);
  const std::string strip = "Strip, Vertical, 1 , .625 , 0 \r\n";
  test::WriteFile("PERFOGRA.PAS", "Passes, 2 \r\nArrangement, Ribbon\r\nTubeCount," + count +
                                      " \r\n" + strip + strip + strip);
  const std::vector<std::vector<std::string>> readers = {{"passes"},
                                                         {"csv", "OUT.CSV"},
                                                         {"svg", "OUT.SVG"},
                                                         {"dxf", "OUT.DXF"},
                                                         {"view", "--png", "OUT.PNG"}};
  for (const std::vector<std::string>& args : readers) {
    SCOPED_TRACE(args.front());
    const ChildRun r = Perfograph(args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("PERFOGRA.PAS: does not hold together (3 lanes where 2 passes have 1 "
                         "lane); ignored"),
              std::string::npos)
        << r.err;
    if (args.front() == "passes") {
      EXPECT_EQ(Lines(r.out)[1], "Pass 1:" + count);
    }
  }
  const ChildRun layers = Perfograph({"dxf", "LAYERS.DXF", "--pass-layers"});
  EXPECT_EQ(layers.exitCode, 2) << layers.err;
  EXPECT_NE(layers.err.find("does not hold together"), std::string::npos) << layers.err;
}

TEST(CalcCommand, BadSideFileIsRefusedWithKeyAndLine) {
  TempDir dir;
  WriteDesign(TwoLanes());
  test::WriteFile("JOB.TOML",
                  "# passes of HX-1\n[tube_passes]\npasses = 5\narrangement = \"ring\"\n");
  const ChildRun run = Perfograph({"calc", "JOB.PFG"});
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "perfograph calc: JOB.TOML: line 3: tube_passes.passes: must be 1, 2, 4, 6 or 8\n"
            "perfograph calc: JOB.TOML: line 4: tube_passes.arrangement: must be \"quadrant\" or "
            "\"ribbon\"\n");
  EXPECT_FALSE(std::filesystem::exists("PERFOGRA.TMP"));
}

}  // namespace
}  // namespace perfo::cli

namespace perfo::cli {
namespace {

TEST(BundleCommand, ReportsTheSetPartsAndWritesNothing) {
  TempDir dir;
  WriteDesign(Triangular());
  test::WriteFile("JOB.TOML",
                  "[bundle]\nrear_head = \"U\"\nstraight_length = 100\n"
                  "[baffles]\ncut_percent = 25\n");
  const ChildRun run = Perfograph({"bundle", "JOB.PFG"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[0], "Bundle report");
  EXPECT_NE(run.out.find("Rear head: U (U-tube bundle)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("(holes without a mirror partner: 0)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Crossflow fraction Fc: counted "), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("Shell inlet"), std::string::npos) << run.out;
  EXPECT_EQ(Names(), (std::vector<std::string>{"JOB.PFG", "JOB.TOML"}));

  std::filesystem::remove("JOB.TOML");
  const ChildRun none = Perfograph({"bundle", "JOB.PFG"});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.err.find("perfograph bundle: JOB.TOML: no side file"), std::string::npos)
      << none.err;

  // Failures to read the design or its side file name the bundle command too.
  test::WriteFile("JOB.TOML", "[baffles]\ncut_percent = \"x\"\n");
  const ChildRun bad = Perfograph({"bundle", "JOB.PFG"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err.rfind("perfograph bundle: JOB.TOML: line 2: ", 0), 0u) << bad.err;
  const ChildRun missing = Perfograph({"bundle", "NONE.PFG"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.err.rfind("perfograph bundle: NONE.PFG: ", 0), 0u) << missing.err;
}

// The layout the engine itself writes for a design, in a directory of its own.
std::string EngineLayout(const DesignData& d) {
  TempDir elsewhere;
  design::Design whole{d, std::nullopt};
  layout::FixedAnswer no(false);
  layout::NoProgress progress;
  EXPECT_EQ(layout::CalculatePattern(whole, no, progress).outcome, layout::PatternOutcome::Done);
  return ReadFile(layout::kLayoutFileName);
}

TEST(CalcCommand, ImplausibleDesignsAreWarnedAndLaidOutAsEntered) {
  struct Case {
    const char* name;
    void (*change)(DesignData&);
    const char* warning;  // the start of the warning line
  };
  const Case cases[] = {
      {"negative tube", [](DesignData& d) { d.TubeOD = -0.75f; },
       "warning: Outside Diameter of Tubes -.75: not above 0"},
      {"overlapping holes", [](DesignData& d) { d.TubePitch = 0.7; },
       "warning: Tube Pitch .7: the holes overlap"},
      {"shell larger than the tubesheet", [](DesignData& d) { d.ShellID = 26; },
       "warning: Shell Inside Diameter 26: not inside the tubesheet outside diameter 25"},
      {"bolt circle inside the shell",
       [](DesignData& d) {
         d.BoltCircleDia = 19;
         d.BoltHoleCount = 16;
         d.BoltHoleDia = 0.75f;
       },
       "warning: Diameter of Bolt Circle 19: bolt holes of .75 cut into the shell"},
      {"limit above the shell", [](DesignData& d) { d.OuterTubeLimit = 22; },
       "warning: Outer Tube Limit Diameter 22: above the shell inside diameter 20"},
      {"offset beyond the bundle",
       [](DesignData& d) {
         d.SetOffset(design::OffsetMethod::Coordinates);
         d.OffsetY = -11;
       },
       "warning: Pattern Offset X-Axis 0, Y-Axis -11: larger than the bundle"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DesignData d = Triangular();
    c.change(d);
    WriteDesign(d);
    const ChildRun strict = Perfograph({"calc", "JOB.PFG", "--strict"});
    EXPECT_EQ(strict.exitCode, 3);
    EXPECT_EQ(strict.err.rfind(c.warning, 0), 0u) << strict.err;
    EXPECT_NE(strict.err.find("perfograph calc: JOB.PFG: not laid out: the design has 1 warning "
                              "(--strict)\n"),
              std::string::npos)
        << strict.err;
    EXPECT_EQ(Names(), std::vector<std::string>{"JOB.PFG"});

    const ChildRun run = Perfograph({"calc", "JOB.PFG"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err.rfind(c.warning, 0), 0u) << run.err;
    EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    ASSERT_EQ(Lines(run.out).size(), 7u);
    EXPECT_EQ(ReadFile(layout::kLayoutFileName), EngineLayout(d));
  }
}

TEST(CalcCommand, SamplesHaveNoWarning) {
  struct Case {
    const char* sample;
    const char* err;
  };
  // LANES.PFG is class B square: its entered pitch gives way to the rule.
  const Case cases[] = {{"TRIANGLE.PFG", ""},
                        {"LANES.PFG", "Tube Pitch: entered 1, set to .9375 by the class B rule\n"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sample);
    TempDir dir;
    const ChildRun run = Perfograph(
        {"calc", std::string(PERFO_SOURCE_DIR) + "/examples/" + c.sample, "--strict", "--no"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CalcCommand, EnteredValuesTheRulesChangedAreNamed) {
  struct Case {
    const char* name;
    void (*change)(DesignData&);
    const char* option;
    const char* lines;
  };
  const Case cases[] = {
      {"class C", [](DesignData& d) { d.SetTema(design::TemaClass::C); }, "--no",
       "Tube Pitch: entered 1, set to .9375 by the class C rule\n"},
      {"class B square, cleaning",
       [](DesignData& d) {
         d.SetTema(design::TemaClass::B);
         d.SetPattern(design::PatternType::Square);
       },
       "--yes", "Tube Pitch: entered 1, set to 1.1875 by the class B rule\n"},
      {"no tie rods",
       [](DesignData& d) {
         d.TieRodCount = -1;
         d.TieRodDia = 0.5f;
       },
       "--no", "Diameter of Tie-Rods: entered .5, set to 0 as the number of tie-rods is -1\n"},
      {"class R keeps its pitch", [](DesignData&) {}, "--no", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    DesignData d = Triangular();
    c.change(d);
    WriteDesign(d);
    const ChildRun run = Perfograph({"calc", "JOB.PFG", c.option});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, c.lines);
    EXPECT_EQ(Lines(run.out).size(), 7u);
  }
}

TEST(CalcCommand, FreshTakesTheDefaultsAgainAndLeavesTheFile) {
  TempDir dir;
  DesignData d = Triangular();
  d.TubePitch = 0;
  WriteDesign(d);
  const ChildRun first = Perfograph({"calc", "JOB.PFG", "--save"});
  ASSERT_EQ(first.exitCode, 0) << first.err;
  // The saved design holds what the calculation filled in: a larger shell
  // alone changes nothing.
  DesignData saved;
  ASSERT_TRUE(design::ReadDataFile("JOB.PFG", saved).Complete());
  saved.ShellID = 25;
  saved.TubesheetOD = 30;
  WriteDesign(saved);
  const std::string file = ReadFile("JOB.PFG");
  const ChildRun stale = Perfograph({"calc", "JOB.PFG"});
  ASSERT_EQ(stale.exitCode, 0) << stale.err;
  EXPECT_EQ(Lines(stale.out)[0], Lines(first.out)[0]);

  const ChildRun fresh = Perfograph({"calc", "JOB.PFG", "--fresh"});
  ASSERT_EQ(fresh.exitCode, 0) << fresh.err;
  EXPECT_EQ(ReadFile("JOB.PFG"), file);
  DesignData wider = d;
  wider.ShellID = 25;
  wider.TubesheetOD = 30;
  EXPECT_EQ(ReadFile(layout::kLayoutFileName), EngineLayout(wider));
  EXPECT_NE(Lines(fresh.out)[0], Lines(first.out)[0]);
}

}  // namespace
}  // namespace perfo::cli

namespace perfo::cli {
namespace {

TEST(TubesheetCommand, PrintsTheDataAndOneJsonObjectWritingNothing) {
  TempDir dir;
  WriteDesign(Triangular());
  test::WriteFile("JOB.TOML",
                  "[tube_passes]\npasses = 4\n[tubesheet]\ntube_wall_thickness = 0.065\n"
                  "expansion_depth = 1.5\nthickness = 1.75\ndesign_pressure = 150\n"
                  "allowable_stress = 17500\n");
  const ChildRun run = Perfograph({"tubesheet", "JOB.PFG"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_GE(lines.size(), 20u);
  EXPECT_EQ(lines[0], "Tubesheet data (lengths in inches)");
  for (const char* text : {"TEMA RCB-7.133, shear", "  DL = 4 A / C: ", "ASME VIII-1 UHX-11.5.1",
                           "  mu* = (p* - d*) / p*: ", "EN 13445-3 clause 13", "  applies: ",
                           "  bending, T = F G / 3 sqrt(P / (eta S)): ", "    lane along x = "}) {
    EXPECT_NE(run.out.find(text), std::string::npos) << text << "\n" << run.out;
  }
  EXPECT_EQ(Names(), (std::vector<std::string>{"JOB.PFG", "JOB.TOML"}));

  // The JSON object read by a real JSON reader; its numbers agree with each
  // other as the rules say.
  const ChildRun json = Perfograph({"tubesheet", "JOB.PFG", "--json"}, "tubesheet.json");
  ASSERT_EQ(json.exitCode, 0) << json.err;
  const std::string check =
      "/usr/bin/python3 -c \"import json, math; d = json.load(open('tubesheet.json')); "
      "keys = 'tubes pitch tube_od C A DL eta ro Do AL mu p_star d_star mu_star rim_ratio_max "
      "rim_ratio_min en13445_applies bending_thickness shear_thickness'.split(); "
      "assert all(k in d for k in keys), [k for k in keys if k not in d]; "
      "assert abs(d['DL'] - 4 * d['A'] / d['C']) < 1e-9; "
      "assert abs(d['Do'] - 2 * d['ro'] - d['tube_od']) < 1e-9; "
      "assert d['AL'] > 0 and d['p_star'] > d['pitch']; "
      "assert abs(d['mu_star'] - (d['p_star'] - d['d_star']) / d['p_star']) < 1e-12; "
      "assert d['en13445_applies'] is True; "
      "assert d['tubes'] > 200\"";
  EXPECT_EQ(std::system(check.c_str()), 0) << ReadFile("tubesheet.json");

  // Without pressure and stress there are no thicknesses; a bad value is
  // refused with its key and line.
  test::WriteFile("JOB.TOML", "[tubesheet]\nthickness = 1.75\n");
  EXPECT_EQ(Perfograph({"tubesheet", "JOB.PFG", "--json"}).out.find("thickness\""),
            std::string::npos);
  test::WriteFile("JOB.TOML", "[tubesheet]\n\nallowable_stress = -1\n");
  const ChildRun bad = Perfograph({"tubesheet", "JOB.PFG"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(
      bad.err.rfind("perfograph tubesheet: JOB.TOML: line 3: tubesheet.allowable_stress: ", 0), 0u)
      << bad.err;
}

TEST(CalcCommand, LettersInNumbersAreNamedAndReadAsBefore) {
  TempDir dir;
  DesignData d = Triangular();
  std::string text = test::DesignText(d);
  const std::size_t shell = text.find(" 20 \r\n");
  ASSERT_NE(shell, std::string::npos);
  text.replace(shell, 6, " 2O \r\n");
  test::WriteFile("JOB.PFG", text);
  const ChildRun run = Perfograph({"calc", "JOB.PFG"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.err.rfind("warning: design value 6 of 21, ShellID: '2O' read as 2\n", 0), 0u)
      << run.err;
  d.ShellID = 2;
  EXPECT_EQ(ReadFile(layout::kLayoutFileName), EngineLayout(d));
  EXPECT_EQ(ReadFile("JOB.PFG"), text);

  std::filesystem::remove(layout::kLayoutFileName);
  const ChildRun strict = Perfograph({"calc", "JOB.PFG", "--strict"});
  EXPECT_EQ(strict.exitCode, 3);
  EXPECT_EQ(Names(), std::vector<std::string>{"JOB.PFG"});
}

}  // namespace
}  // namespace perfo::cli
