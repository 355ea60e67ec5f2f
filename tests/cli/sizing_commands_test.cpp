// perfograph maxcount, size and table, run as child processes in a fresh
// directory: what --save writes calculates to the count printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "design/data_file.hpp"
#include "support/designs.hpp"
#include "support/temp_dir.hpp"

namespace perfo::cli {
namespace {

using design::DesignData;
using test::ReadFile;
using test::TempDir;

// exitCode stays -1 when the run ended without an exit code of its own; out and err hold the whole
// text of the two streams.
struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

// Runs the program with arguments that need no quoting.
Outcome Perfograph(const std::string& args) {
  // The redirections go to the current directory, so a TempDir must be alive before the call. A
  // second run overwrites both files, which is why their text is copied into the Outcome.
  const std::string line = std::string(PERFOGRAPH_BIN) + " " + args + " >out.txt 2>err.txt";
  const int status = std::system(line.c_str());
  Outcome r;
  // std::system gives a wait status, not an exit code, so it has to be unpacked before a test can
  // compare it with 0, 1 or 2.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = ReadFile("out.txt");
  r.err = ReadFile("err.txt");
  return r;
}

// The number after `label` in the output.
long NumberAfter(const std::string& text, const std::string& label) {
  // The first place where the label stands counts, so labels carry enough text to pick one line. A
  // missing label gives -1. strtol skips blanks and stops at the first character that is no digit:
  // "23.25 in." gives 23.
  const std::size_t at = text.find(label);
  if (at == std::string::npos) return -1;
  return std::strtol(text.c_str() + at + label.size(), nullptr, 10);
}

// The fatal assertion needs a function returning void. It ends this helper, not the calling test.
void WriteDesign(double shell, float tube, double pitch, int type, int start) {
  const DesignData d = test::EightBoltShell(shell, tube, pitch, type, start);
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", d));
}

// Runs the program with its standard output a pipe filled to the brim, so
// that it stops at its first write of the results, after its search and
// before any save; `meanwhile` runs once it is held there. Standard error
// goes to err.txt.
Outcome HeldAtTheResults(const std::vector<std::string>& args,
                         const std::function<void()>& meanwhile) {
  int fds[2];
  Outcome r;
  if (::pipe2(fds, O_CLOEXEC) != 0) return r;
  (void)::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  const std::string block(4096, 'x');
  while (::write(fds[1], block.data(), block.size()) > 0) {
  }
  std::vector<std::string> all{PERFOGRAPH_BIN};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    (void)::fcntl(1, F_SETFL, 0);  // a blocking write
    if (std::freopen("err.txt", "w", stderr) == nullptr) ::_exit(126);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  // Held when the process waits in write(2) on standard output.
  const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
  bool held = false;
  for (int i = 0; i < 60000 && !held; ++i) {
    std::ifstream in(syscall);
    std::string number, fd;
    in >> number >> fd;
    held = number == "1" && fd == "0x1";
    if (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(held) << "the command never reached its results";
  meanwhile();
  char buf[65536];
  while (::read(fds[0], buf, sizeof buf) > 0) {
  }
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.err = ReadFile("err.txt");
  return r;
}

// An edit of the design made while a long search or a calculation ran is
// not overwritten by its --save: the command says so and writes nothing.
TEST(SizingCommands, SaveKeepsAnEditMadeMeanwhile) {
  const std::vector<std::vector<std::string>> commands = {
      {"maxcount", "JOB.PFG", "--save"},
      {"size", "JOB.PFG", "--tubes", "100", "--save"},
      {"calc", "JOB.PFG", "--save"}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args.front());
    TempDir dir;
    WriteDesign(16, 0.75f, 0.9375, 1, 2);
    const DesignData edited = test::EightBoltShell(20, 0.75f, 1, 3, 1);
    // An editor that saves aside and renames, or one that writes in place.
    const bool inPlace = args.front() == "size";
    const Outcome r = HeldAtTheResults(args, [&] {
      ASSERT_TRUE(design::WriteDataFile("EDIT.PFG", edited));
      if (inPlace) {
        std::ofstream("JOB.PFG", std::ios::binary | std::ios::trunc) << ReadFile("EDIT.PFG");
        std::filesystem::remove("EDIT.PFG");
      } else {
        ASSERT_EQ(::rename("EDIT.PFG", "JOB.PFG"), 0);
      }
    });
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_NE(r.err.find("JOB.PFG: changed since it was read"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(the design was not saved"), std::string::npos) << r.err;
    DesignData now;
    ASSERT_TRUE(design::ReadDataFile("JOB.PFG", now).failures.empty());
    EXPECT_EQ(now.ShellID, edited.ShellID);
    EXPECT_EQ(now.PatternType, edited.PatternType);

    // Left alone, the same command saves.
    const Outcome again = HeldAtTheResults(args, [] {});
    EXPECT_EQ(again.exitCode, 0) << again.err;
  }
}

// The searches show their progress on standard error when it is a terminal
// (script(1) gives them one), as the interactive search does, and clear it
// before the results; redirected, standard error stays quiet.
TEST(SizingCommands, ProgressOnATerminalOnly) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "no script(1)";
  for (const char* args :
       {"maxcount JOB.PFG", "size JOB.PFG --tubes 100", "table JOB.PFG --shells 8,10"}) {
    SCOPED_TRACE(args);
    TempDir dir;
    WriteDesign(16, 0.75f, 0.9375, 1, 2);
    const Outcome quiet = Perfograph(args);
    ASSERT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
    const std::string line = std::string("script -qec '") + PERFOGRAPH_BIN + " " + args +
                             "' /dev/null >tty.txt 2>&1 </dev/null";
    ASSERT_EQ(std::system(line.c_str()), 0);
    const std::string tty = ReadFile("tty.txt");
    const std::size_t progress = tty.find("\rTrial layouts: ");
    EXPECT_NE(progress, std::string::npos) << tty;
    // Cleared before the results, which follow as they are printed.
    const std::size_t cleared = tty.rfind("\r\x1b[K");
    EXPECT_NE(cleared, std::string::npos);
    EXPECT_LT(progress, cleared);
    std::string results = quiet.out;
    for (std::size_t at = results.find('\n'); at != std::string::npos;
         at = results.find('\n', at + 2))
      results.replace(at, 1, "\r\n");
    EXPECT_EQ(tty.substr(cleared + 4), results);
  }
}

TEST(MaxCountCommand, SavedChoiceCalculatesToThePrintedCount) {
  struct Case {
    double shell;
    float tube;
    double pitch;
    int type, start;
  };
  for (const Case& c :
       {Case{11, 0.75f, 1, 4, 2}, Case{16, 0.75f, 0.9375, 1, 2}, Case{13.25, 1.0f, 1.25, 3, 3}}) {
    SCOPED_TRACE(c.shell);
    TempDir dir;
    WriteDesign(c.shell, c.tube, c.pitch, c.type, c.start);
    const Outcome calc0 = Perfograph("calc JOB.PFG");
    const Outcome max = Perfograph("maxcount JOB.PFG --save");
    ASSERT_EQ(max.exitCode, 0) << max.err;
    EXPECT_EQ(NumberAfter(max.out, "As entered: Tube Count:"),
              NumberAfter(calc0.out, "Tube Count:"));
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
    const long printed =
        NumberAfter(size.out, standard ? "Smallest standard shell: " : "Smallest shell: ");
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
  // Equal counts here mean that maxcount and calc take the four passes into account in the same
  // way.
  EXPECT_EQ(NumberAfter(max.out, "As entered: Tube Count:"), NumberAfter(calc0.out, "Tube Count:"));
  EXPECT_NE(max.out.find("tube passes"), std::string::npos) << max.out;
  const long best = NumberAfter(max.out, "Best 1: Tube Count:");
  EXPECT_EQ(NumberAfter(Perfograph("calc JOB.PFG").out, "Tube Count:"), best);
  // This run starts from the job that maxcount has just saved, not from the one written at the
  // top.
  const Outcome size = Perfograph("size JOB.PFG --tubes 200 --save");
  ASSERT_EQ(size.exitCode, 0) << size.err;
  const long count = NumberAfter(size.out, " in. holds ");
  EXPECT_GE(count, 200);
  EXPECT_EQ(NumberAfter(Perfograph("calc JOB.PFG").out, "Tube Count:"), count) << size.out;
  // Five passes are refused with code 2, although four were accepted.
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
      {"U-tubes, 4 passes, offset", "[bundle]\nrear_head = \"U\"\n[tube_passes]\npasses = 4\n",
       0.1},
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
  // A request that cannot be answered gives 2, while a file that cannot be found gives 1.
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
  // The line feed ties the number to the start of a row, so a row for 18 could not match.
  EXPECT_NE(t.out.find("\n8,"), std::string::npos);
  EXPECT_NE(t.out.find("\n12.5,"), std::string::npos);
  const Outcome all = Perfograph("table JOB.PFG");
  ASSERT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find("Rotated"), std::string::npos);
  // Without --shells the table has its own list of shells, which includes 120, set to the right in
  // ten columns.
  EXPECT_NE(all.out.find("\n       120"), std::string::npos) << all.out;
  // One unreadable shell in the list refuses the whole command.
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
