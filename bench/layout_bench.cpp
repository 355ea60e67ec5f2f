// Calculate Pattern on a tubesheet of about a million tube holes, beside the
// output floor measured in the same run: the same coordinates formatted with
// std::to_chars (16 significant digits) into one buffer, written with one
// write and made as durable as the layout file is (a temporary file beside
// the target, flushed to the disk, renamed into place, the directory
// flushed). Calculation and floor are timed pair by pair; the ratio of each
// pair is taken, and the median and the spread of the ratios are printed,
// with the floor without flushing beside it for reference. Also printed: the
// peak memory and the number of allocations of a calculation, for a small and
// the large design, to show that neither grows with the number of holes.

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "bench_designs.hpp"
#include "layout/geometry_record.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/sys/files.hpp"

namespace {

std::atomic<long> gAllocations{0};

}  // namespace

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using perfo::design::DesignData;
using Clock = std::chrono::steady_clock;

// Counts as the progress window would be told.
class Progress final : public perfo::layout::PatternProgress {
 public:
  void TubeCount(std::int32_t n) override { last = n; }
  std::int32_t last = 0;
};

long MaxRssKb() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

struct CalcFigures {
  double seconds = 0;
  std::int32_t holes = 0;
  long allocations = 0;
};

CalcFigures Calculate(const DesignData& design) {
  perfo::design::Design d{design, std::nullopt};
  perfo::layout::FixedAnswer questions(false);
  Progress progress;
  const long before = gAllocations.load();
  const auto t0 = Clock::now();
  const perfo::layout::PatternResult r = perfo::layout::CalculatePattern(d, questions, progress);
  const auto t1 = Clock::now();
  if (r.outcome != perfo::layout::PatternOutcome::Done) {
    std::fprintf(stderr, "calculation did not complete: %s\n", r.message.c_str());
    std::exit(1);
  }
  return {std::chrono::duration<double>(t1 - t0).count(), r.tubeCount,
          gAllocations.load() - before};
}

// The floor: the coordinates of the layout's tube holes, formatted into one
// buffer in the same line shape and written with one write; when `durable`,
// with the same flushes and rename as the layout file.
double Floor(const std::vector<std::pair<double, double>>& holes, bool durable) {
  const auto t0 = Clock::now();
  std::string buffer;
  buffer.resize(holes.size() * 64 + 64);
  char* p = buffer.data();
  for (const auto& [x, y] : holes) {
    std::memcpy(p, "TubeHole , ", 11);
    p += 11;
    p = std::to_chars(p, p + 32, x, std::chars_format::general, 16).ptr;
    std::memcpy(p, "  ,  ", 5);
    p += 5;
    p = std::to_chars(p, p + 32, y, std::chars_format::general, 16).ptr;
    std::memcpy(p, "  ,  .1  5 \r\n", 13);
    p += 13;
  }
  const char* name = durable ? "FLOOR.TMP.new" : "FLOOR.TMP";
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const std::size_t size = static_cast<std::size_t>(p - buffer.data());
  if (fd < 0 || ::write(fd, buffer.data(), size) != static_cast<ssize_t>(size)) std::exit(1);
  if (durable && ::fsync(fd) != 0) std::exit(1);
  ::close(fd);
  if (durable) {
    if (::rename(name, "FLOOR.TMP") != 0) std::exit(1);
    const int dir = ::open(".", O_RDONLY | O_DIRECTORY);
    if (dir < 0 || ::fsync(dir) != 0) std::exit(1);
    ::close(dir);
  }
  const auto t1 = Clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

std::vector<std::pair<double, double>> ReadHoles() {
  std::vector<std::pair<double, double>> holes;
  auto in = perfo::sys::OpenForReading(perfo::layout::kLayoutFileName);
  if (!in) std::exit(1);
  perfo::layout::GeometryReader reader(**in);
  perfo::layout::GeometryRecord r;
  for (;;) {
    auto next = reader.Next(r);
    if (!next || !*next) break;
    if (r.kind == perfo::layout::RecordKind::TubeHole) holes.emplace_back(r.x, r.y);
  }
  return holes;
}

}  // namespace

int main() {
  const std::string dir = (std::filesystem::temp_directory_path() / "perfo-bench-XXXXXX").string();
  std::string path = dir;
  if (::mkdtemp(path.data()) == nullptr) return 1;
  std::filesystem::current_path(path);

  // 132 in. shell, .1 in. tubes at .125 in. triangular pitch.
  const DesignData large = perfo::bench::BenchShell(132);
  const DesignData small = perfo::bench::BenchShell(42);

  const long rss0 = MaxRssKb();
  const CalcFigures smallRun = Calculate(small);
  const long rssSmall = MaxRssKb();
  CalcFigures largeRun = Calculate(large);
  const long rssLarge = MaxRssKb();

  std::vector<double> readPerHole;
  std::vector<std::pair<double, double>> holes;
  for (int i = 0; i < 3; ++i) {
    const auto t0 = Clock::now();
    holes = ReadHoles();
    readPerHole.push_back(std::chrono::duration<double>(Clock::now() - t0).count() /
                          static_cast<double>(holes.size()));
  }
  // Pairs: a calculation, the durable floor, the floor without flushing.
  constexpr int kPairs = 9;
  std::vector<double> perHole, floorPerHole, bareFloorPerHole, ratios, bareRatios;
  for (int i = 0; i < kPairs; ++i) {
    largeRun = Calculate(large);
    const double calcHole = largeRun.seconds / largeRun.holes;
    const double floorHole = Floor(holes, true) / static_cast<double>(holes.size());
    const double bareHole = Floor(holes, false) / static_cast<double>(holes.size());
    perHole.push_back(calcHole);
    floorPerHole.push_back(floorHole);
    bareFloorPerHole.push_back(bareHole);
    ratios.push_back(calcHole / floorHole);
    bareRatios.push_back(calcHole / bareHole);
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(bareRatios.begin(), bareRatios.end());

  const double calc = Median(perHole) * 1e6;
  std::printf("Calculate Pattern, 132 in. shell, .1 in. tubes, .125 in. triangular pitch\n");
  std::printf("  tube holes                      %d\n", largeRun.holes);
  std::printf("  whole calculation, median of %d  %.3f us a hole (%.3f s)\n", kPairs, calc,
              calc * largeRun.holes / 1e6);
  std::printf("  floor, flushed as the layout file  %.3f us a hole\n", Median(floorPerHole) * 1e6);
  std::printf("  floor, not flushed                 %.3f us a hole\n",
              Median(bareFloorPerHole) * 1e6);
  std::printf("  ratio to the flushed floor      %.2fx (%.2f-%.2f) (goal <= 0.6x)\n",
              ratios[ratios.size() / 2], ratios.front(), ratios.back());
  std::printf("  ratio to the floor not flushed  %.2fx (%.2f-%.2f)\n",
              bareRatios[bareRatios.size() / 2], bareRatios.front(), bareRatios.back());
  std::printf("  reading it back (GeometryReader) %.3f us a hole\n", Median(readPerHole) * 1e6);
  std::printf("Memory and allocations of one calculation\n");
  std::printf("  %7d holes: %ld allocations, peak RSS %ld kB -> %ld kB\n", smallRun.holes,
              smallRun.allocations, rss0, rssSmall);
  std::printf("  %7d holes: %ld allocations, peak RSS %ld kB -> %ld kB\n", largeRun.holes,
              largeRun.allocations, rssSmall, rssLarge);

  std::filesystem::current_path("/");
  std::filesystem::remove_all(path);
  return 0;
}
