// Interactive Calculate Pattern of about a million tube holes, the program run
// under a pseudo-terminal of 80 x 25 and watched through libvterm, beside
// the batch `perfograph calc` of the same design, measured pair by pair in
// one run. The interactive time runs from the key that starts the
// calculation to the last byte of the results window; the batch time is the
// whole process.
// Also printed: how many different counts the window showed while the
// tube field grew, to show the count climbing.
//
// interactive_calc_bench PROGRAM [pairs]

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "bench_designs.hpp"
#include "design/data_file.hpp"
#include "design/design_data.hpp"
#include "support/vterm_session.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using perfo::test::VtermSession;

constexpr const char* kDesignName = "BIG.PFG";

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct Interactive {
  double seconds = 0;
  std::size_t countsShown = 0;
};

bool Fail(const VtermSession& s, const char* what) {
  std::fprintf(stderr, "interactive run: %s\n%s\n", what, s.ScreenText().c_str());
  std::exit(1);
}

Interactive RunInteractive(const std::string& program, const std::string& dir) {
  VtermSession s;
  if (!s.Start({program}, {}, dir)) Fail(s, "no pseudo-terminal");
  if (!s.WaitForText("*NoName*", 20000)) Fail(s, "no start-up screen");
  s.Alt('f');
  if (!s.WaitForText("Get Input Data")) Fail(s, "no Files menu");
  s.TypeText("g");
  if (!s.WaitForText("Get Data File")) Fail(s, "no file dialog");
  s.TypeText(kDesignName);
  s.PressKey(VTERM_KEY_ENTER);
  if (!s.WaitForText(kDesignName)) Fail(s, "design not loaded");
  s.Alt('l');
  if (!s.WaitForText("Calculate Pattern")) Fail(s, "no Layout menu");
  s.WaitForQuiet(50);
  std::set<std::string> counts;
  const auto t0 = Clock::now();
  s.TypeText("c");
  const bool done = s.WaitUntil(
      [&] {
        const auto [row, col] = s.FindText("Tube Count:");
        if (row > 0) counts.insert(s.RowText(row).substr(static_cast<std::size_t>(col)));
        return s.ScreenContains("Diameter of Tie Rods:");
      },
      120000);
  // The wait settles until the output has paused for a while, so that the
  // window is whole; the pause is the session's, not the program's, and the
  // time ends with the last byte of the results window.
  const auto t1 = s.LastOutputTime();
  if (!done) Fail(s, "no results window");
  s.PressKey(VTERM_KEY_ENTER);
  s.WaitUntil([&] { return !s.ScreenContains("Diameter of Tie Rods:"); });
  s.Alt('f');
  s.WaitForText("Exit");
  s.TypeText("x");
  s.WaitForExit(20000);
  return {Seconds(t0, t1), counts.size()};
}

double RunBatch(const std::string& program, const std::string& dir) {
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    std::freopen("/dev/null", "w", stdout);
    ::execl(program.c_str(), program.c_str(), "calc", kDesignName, "--no",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto t1 = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "perfograph calc failed (status %d)\n", status);
    std::exit(1);
  }
  return Seconds(t0, t1);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: interactive_calc_bench PROGRAM [pairs]\n");
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
  std::string dir = (std::filesystem::temp_directory_path() / "perfo-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) return 1;

  // 132 in. shell, .1 in. tubes at .125 in. triangular pitch: about a
  // million tube holes.
  const perfo::design::DesignData d = perfo::bench::BenchShell(132);
  if (!perfo::design::WriteDataFile(dir + "/" + kDesignName, d)) return 1;

  std::vector<double> interactive, batch, ratios;
  std::size_t fewestCounts = static_cast<std::size_t>(-1);
  for (int i = 0; i < pairs; ++i) {
    const Interactive run = RunInteractive(program, dir);
    const double b = RunBatch(program, dir);
    interactive.push_back(run.seconds);
    batch.push_back(b);
    ratios.push_back(run.seconds / b);
    fewestCounts = std::min(fewestCounts, run.countsShown);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("Calculate Pattern, 132 in. shell, .1 in. tubes, .125 in. triangular pitch\n");
  std::printf("  interactive, 80 x 25, median of %d  %.3f s\n", pairs, Median(interactive));
  std::printf("  batch calc, median of %d            %.3f s\n", pairs, Median(batch));
  std::printf("  ratio                              %.2fx (%.2f-%.2f) (goal <= 1.2x)\n",
              ratios[ratios.size() / 2], ratios.front(), ratios.back());
  std::printf("  counts shown while growing (fewest) %zu\n", fewestCounts);

  std::filesystem::remove_all(dir);
  return 0;
}
