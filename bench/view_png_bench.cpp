// `perfograph view --png` of a layout of about a million tube holes beside
// reading the layout file's records alone, measured pair by pair in one run.
// Both are timed as whole processes (this program started again to do only
// the reading), so that starting a process and its first read of the file
// weigh on both sides alike; the reading timed inside this process, warm,
// is printed beside them. Prints the medians and the median and spread of
// the ratios.
//
// view_png_bench PROGRAM [pairs [--keep]]; --keep leaves the work directory
// (the design, its layout and the picture) for profiling.
// view_png_bench --read-records reads PERFOGRA.TMP of the current directory
// and exits.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_designs.hpp"
#include "design/data_file.hpp"
#include "design/design_data.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Run(const std::vector<std::string>& args) {
  const auto t0 = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::freopen("/dev/null", "w", stdout);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto t1 = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed (status %d)\n", args[0].c_str(), args[1].c_str(), status);
    std::exit(1);
  }
  return Seconds(t0, t1);
}

// Every record of the layout file read, as the picture reads them.
double ReadRecords(long& records) {
  const auto t0 = Clock::now();
  auto in = perfo::sys::OpenForReading(perfo::layout::kLayoutFileName);
  if (!in) std::exit(1);
  perfo::layout::GeometryReader reader(**in);
  perfo::layout::GeometryRecord r;
  records = 0;
  for (;;) {
    auto next = reader.Next(r);
    if (!next || !*next) break;
    ++records;
  }
  return Seconds(t0, Clock::now());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--read-records") {
    long records = 0;
    ReadRecords(records);
    return records > 0 ? 0 : 1;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: view_png_bench PROGRAM [pairs]\n");
    return 2;
  }
  const std::string program = std::filesystem::absolute(argv[1]).string();
  const int pairs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  std::string dir = (std::filesystem::temp_directory_path() / "perfo-bench-XXXXXX").string();
  if (::mkdtemp(dir.data()) == nullptr) return 1;
  std::filesystem::current_path(dir);

  // 132 in. shell, .1 in. tubes at .125 in. triangular pitch.
  const perfo::design::DesignData d = perfo::bench::BenchShell(132);
  if (!perfo::design::WriteDataFile("BIG.PFG", d)) return 1;
  Run({program, "calc", "BIG.PFG", "--no"});

  const std::string self = std::filesystem::canonical("/proc/self/exe").string();
  std::vector<double> view, read, warm, ratios;
  long records = 0;
  for (int i = 0; i < pairs; ++i) {
    const double v = Run({program, "view", "BIG.PFG", "--png", "PICTURE.PNG"});
    const double r = Run({self, "--read-records"});
    view.push_back(v);
    read.push_back(r);
    ratios.push_back(v / r);
    warm.push_back(ReadRecords(records));
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("view --png, 132 in. shell, .1 in. tubes, .125 in. triangular pitch\n");
  std::printf("  records                         %ld\n", records);
  std::printf("  view --png, median of %d         %.3f s\n", pairs, Median(view));
  std::printf("  reading the records, median     %.3f s (a process of its own)\n", Median(read));
  std::printf("  the same inside this process    %.3f s (warm, no start-up)\n", Median(warm));
  std::printf("  ratio                           %.2fx (%.2f-%.2f) (goal <= 1.2x)\n",
              ratios[ratios.size() / 2], ratios.front(), ratios.back());

  std::filesystem::current_path("/");
  if (argc > 3 && std::string(argv[3]) == "--keep") {
    std::printf("  work directory kept: %s\n", dir.c_str());
  } else {
    std::filesystem::remove_all(dir);
  }
  return 0;
}
