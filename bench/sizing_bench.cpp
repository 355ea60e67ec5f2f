// Maximize Tube Count and Smallest Shell on two large designs, on one core
// and on all cores: wall time (median of three runs), trial layouts and
// trial layouts per second; beside them the time of one counted layout and of
// one Calculate Pattern that writes its file, measured in the same run.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "jobs/sizing.hpp"
#include "layout/tube_pattern.hpp"

namespace {

using perfo::design::Design;
using perfo::design::DesignData;
using Clock = std::chrono::steady_clock;

DesignData Shell(double shell, float tube, double pitch) {
  DesignData d = perfo::design::ClearedDesignData();
  d.TubesheetOD = shell + 6;
  d.BoltCircleDia = shell + 4;
  d.BoltHoleCount = 24;
  d.BoltHoleDia = 0.75f;
  d.ShellID = shell;
  d.TubeOD = tube;
  d.TubePitch = pitch;
  d.PatternStart = 2;
  return d;
}

double Seconds(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "perfo_sizing_bench";
  std::filesystem::create_directories(dir);
  std::filesystem::current_path(dir);
  const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  struct Case {
    const char* name;
    Design design;
  };
  const Case cases[] = {
      {"40 in. shell, .75 in. tubes, TEMA pitch", {Shell(40, 0.75f, 0), std::nullopt}},
      {"100 in. shell, 1 in. tubes, TEMA pitch", {Shell(100, 1.0f, 0), std::nullopt}},
      {"100 in. shell, 1 in. tubes, 1.0625 in. pitch", {Shell(100, 1.0f, 1.0625), std::nullopt}},
  };
  std::printf("cores: %d\n", cores);
  for (const Case& c : cases) {
    perfo::layout::FixedAnswer no(false);
    const std::int32_t tubes = perfo::layout::CountTubes(c.design, no);
    std::vector<double> one, calc;
    for (int i = 0; i < 9; ++i) {
      one.push_back(Seconds([&] { (void)perfo::layout::CountTubes(c.design, no); }));
      calc.push_back(Seconds([&] {
        Design d = c.design;
        perfo::layout::NoProgress progress;
        (void)perfo::layout::CalculatePattern(d, no, progress);
      }));
    }
    std::printf("\n%s: %d tubes\n", c.name, tubes);
    std::printf("  one counted layout %.1f us, one calc with its file %.1f us (ratio %.1f)\n",
                Median(one) * 1e6, Median(calc) * 1e6, Median(calc) / Median(one));
    for (int threads : {1, cores}) {
      std::vector<double> tMax, tSize;
      std::int64_t maxTrials = 0, sizeTrials = 0;
      std::int32_t best = 0;
      double shell = 0;
      for (int run = 0; run < 3; ++run) {
        perfo::jobs::SearchSettings s;
        s.threads = threads;
        tMax.push_back(Seconds([&] {
          const auto r = perfo::jobs::MaximizeTubeCount(c.design, s);
          maxTrials = r.trials;
          best = r.best.empty() ? 0 : r.best.front().tubeCount;
        }));
        tSize.push_back(Seconds([&] {
          const auto r = perfo::jobs::SmallestShell(c.design, tubes, {}, s);
          sizeTrials = r.trials;
          shell = r.exactShell;
        }));
      }
      std::printf("  %2d thread%s: maxcount %.3f s, %lld trials, %.0f trials/s (best %d)\n",
                  threads, threads == 1 ? " " : "s", Median(tMax),
                  static_cast<long long>(maxTrials), static_cast<double>(maxTrials) / Median(tMax),
                  best);
      std::printf("              size %.3f s, %lld trials, %.0f trials/s (shell %.3f for %d)\n",
                  Median(tSize), static_cast<long long>(sizeTrials),
                  static_cast<double>(sizeTrials) / Median(tSize), shell, tubes);
    }
  }
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  std::filesystem::remove_all(dir);
  return 0;
}
