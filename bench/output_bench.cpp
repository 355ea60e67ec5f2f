// Speed of the outputs on large layouts, beside floors measured in the same
// run: DXF export against ezdxf writing the same circles and against a bare
// read-and-format pass; the pattern sort against one read and one write of
// its scratch file, with its peak memory and the tool travel it saves; the
// shop outputs (drilling programs, hole table) beside the DXF, per hole and
// with their peak memory.
//
// The layouts are made by the layout engine. Run by hand:
// output_bench [--keep] [work directory]. Prints medians and ratios.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "bench_designs.hpp"
#include "layout/geometry_record.hpp"
#include "layout/hole_sizes.hpp"
#include "layout/tube_pattern.hpp"
#include "output/drill_program.hpp"
#include "output/dxf_writer.hpp"
#include "output/hole_table.hpp"
#include "output/pattern_sort.hpp"
#include "platform/sys/files.hpp"

// Heap use, for the sort's peak memory.
namespace {
std::atomic<long long> gHeapNow{0};
std::atomic<long long> gHeapPeak{0};
}  // namespace

void* operator new(std::size_t n) {
  void* p = std::malloc(n + 16);
  if (p == nullptr) throw std::bad_alloc();
  *static_cast<std::size_t*>(p) = n;
  const long long now = gHeapNow += static_cast<long long>(n);
  long long peak = gHeapPeak.load();
  while (now > peak && !gHeapPeak.compare_exchange_weak(peak, now)) {
  }
  return static_cast<char*>(p) + 16;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  char* base = static_cast<char*>(p) - 16;
  gHeapNow -= static_cast<long long>(*reinterpret_cast<std::size_t*>(base));
  std::free(base);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void* operator new[](std::size_t n) { return operator new(n); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace perfo::bench {
namespace {

using layout::GeometryRecord;
using Clock = std::chrono::steady_clock;

double Seconds(const std::function<void()>& f) {
  const auto start = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Medians of two measurements taken in turn, so that the load of the
// machine weighs on both alike.
std::pair<double, double> MediansInTurn(int runs, const std::function<void()>& f,
                                        const std::function<void()>& g) {
  std::vector<double> a, b;
  for (int i = 0; i < runs; ++i) {
    a.push_back(Seconds(f));
    b.push_back(Seconds(g));
  }
  return {Median(a), Median(b)};
}

std::string ReadAll(const std::string& path) {
  std::string s;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return s;
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
  std::fclose(f);
  return s;
}

// Calculates a design with a small tube on a fine triangular pitch inside a
// shell of `shell` inches (42: about 100,000 tube holes, 132: about a
// million) and keeps its layout file as `path`.
void CalculateLayout(const std::string& path, double shell) {
  design::Design d{bench::BenchShell(shell), std::nullopt};
  layout::FixedAnswer answers(false);
  layout::NoProgress progress;
  const layout::PatternResult r = layout::CalculatePattern(d, answers, progress);
  if (r.outcome != layout::PatternOutcome::Done) {
    std::fprintf(stderr, "the calculation of the %g in. design did not complete: %s\n", shell,
                 r.message.c_str());
    std::exit(1);
  }
  std::filesystem::rename(layout::kLayoutFileName, path);
}

long CountTubeHoles(const std::string& path, double* travel) {
  auto in = sys::OpenForReading(path).value();
  layout::GeometryReader reader(*in);
  GeometryRecord r;
  long n = 0;
  double x0 = 0, y0 = 0, sum = 0;
  while (*reader.Next(r)) {
    if (r.kind != layout::RecordKind::TubeHole) continue;
    if (n > 0) sum += std::sqrt((r.x - x0) * (r.x - x0) + (r.y - y0) * (r.y - y0));
    x0 = r.x;
    y0 = r.y;
    ++n;
  }
  if (travel != nullptr) *travel = sum;
  return n;
}

// The numbers of a scratch file read with from_chars: the least any reader
// of it must do. Returns how many numbers, and the circles in `circles`
// (x, y, diameter) when given.
long ReadNumbersFloor(const std::string& text, std::vector<double>* values) {
  long count = 0;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    while (p < end && (*p == ' ' || *p == ',' || *p == '\r' || *p == '\n')) ++p;
    if (p == end) break;
    if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '.') {
      double v;
      const auto r = std::from_chars(p, end, v);
      if (r.ec == std::errc()) {
        ++count;
        if (values != nullptr) values->push_back(v);
        p = r.ptr;
        continue;
      }
    }
    while (p < end && *p != ',' && *p != ' ' && *p != '\r') ++p;  // a keyword
  }
  return count;
}

// Writes numbers with to_chars (16 significant digits) into one buffer,
// each on a line with its blanks, and writes it with one write. With
// `circles`, each three numbers (x, y, radius) are framed by a circle's
// group-code lines as in the drawing.
void WriteNumbersFloor(const std::vector<double>& values, const std::string& path, bool circles) {
  static constexpr std::string_view kStart = "0\r\nCIRCLE\r\n8\r\nTube_Holes\r\n10\r\n";
  static constexpr std::string_view kY = "20\r\n";
  static constexpr std::string_view kRadius = "30\r\n0.0\r\n40\r\n";
  std::string buf;
  buf.resize(values.size() * (28 + (circles ? 20 : 0)) + 16);
  char* p = buf.data();
  const auto text = [&p](std::string_view t) {
    std::memcpy(p, t.data(), t.size());
    p += t.size();
  };
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (circles) text(i % 3 == 0 ? kStart : i % 3 == 1 ? kY : kRadius);
    *p++ = ' ';
    p = std::to_chars(p, p + 24, values[i], std::chars_format::general, 16).ptr;
    text(" \r\n");
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const ssize_t n = ::write(fd, buf.data(), static_cast<std::size_t>(p - buf.data()));
  (void)n;
  ::close(fd);
}

// The DXF floor: every number of the scratch file read with from_chars, and
// the drawing's numbers (x, y, radius of each circle) formatted with
// to_chars into one buffer framed by the circles' group-code lines, and
// written at once.
void DxfFloor(const char* scratch, const char* out) {
  const std::string text = ReadAll(scratch);
  std::vector<double> v;
  v.reserve(text.size() / 8);
  ReadNumbersFloor(text, &v);
  std::vector<double> dxfValues;
  dxfValues.reserve(v.size());
  for (std::size_t i = 0; i + 3 < v.size(); i += 4) {
    dxfValues.push_back(v[i]);
    dxfValues.push_back(v[i + 1]);
    dxfValues.push_back(v[i + 2] / 2);
  }
  WriteNumbersFloor(dxfValues, out, true);
}

void Report(const char* what, double seconds, double baseline, const char* baselineName,
            const char* goal) {
  std::printf("  %-44s %9.3f s   %-28s %9.3f s   ratio %7.2f   (goal %s)\n", what, seconds,
              baselineName, baseline, seconds / baseline, *goal ? goal : "none");
}

// The shop outputs of a layout beside its DXF export, measured in turn:
// time a hole (medians of `runs`) and the peak heap of each.
void ShopOutputsBesideDxf(const char* scratch, long holes, int runs) {
  struct Output {
    const char* name;
    std::function<void()> write;
    std::vector<double> times = {};
    long long peak = 0;
  };
  output::DrillSettings gcode = output::DefaultDrillSettings(output::LengthUnit::Inch);
  output::DrillSettings excellon = output::DefaultDrillSettings(output::LengthUnit::Millimetre);
  excellon.format = output::DrillFormat::Excellon;
  // The shipped sizes and one for the benchmark's 0.1 in. tubes; a plate
  // thick enough for the tie rods' tapped holes.
  const layout::HoleSizeTable sizes = [] {
    layout::HoleSizeTable table = layout::ReadHoleSizeTable(PERFO_HOLE_SIZES).table;
    table.tubes.push_back({0.1, 0.104, 0.002, 0.103, 0.001, 0.001});
    return table;
  }();
  gcode.thickness = 2;
  excellon.thickness = 50;
  {
    const output::DrillResult check = output::EstimateDrillingOf(scratch, gcode, sizes);
    if (!check.refusal.empty() || !check.status) {
      std::fprintf(stderr, "the drilling estimate was refused: %s\n", check.refusal.c_str());
      std::exit(1);
    }
  }
  const auto dxf = [&] { (void)output::MakeDxfFile(scratch, "SHOP.DXF"); };
  const auto drillGcode = [&] {
    (void)output::MakeDrillProgramFile(scratch, "SHOP.NGC", gcode, sizes);
  };
  const auto drillExcellon = [&] {
    (void)output::MakeDrillProgramFile(scratch, "SHOP.DRL", excellon, sizes);
  };
  const auto csv = [&] {
    (void)output::MakeHoleTableFile(scratch, "SHOP.CSV", output::LengthUnit::Inch);
  };
  const auto estimate = [&] { (void)output::EstimateDrillingOf(scratch, gcode, sizes); };
  std::vector<Output> outputs = {{"DXF (the baseline)", dxf},
                                 {"drill, G-code, in., with the estimate", drillGcode},
                                 {"drill, Excellon, mm, with the estimate", drillExcellon},
                                 {"csv, in.", csv},
                                 {"estimate alone", estimate}};
  for (int run = 0; run < runs; ++run) {
    for (Output& o : outputs) {
      const long long base = gHeapNow.load();
      gHeapPeak = base;
      o.times.push_back(Seconds(o.write));
      o.peak = std::max(o.peak, gHeapPeak.load() - base);
    }
  }
  const double baseline = Median(outputs.front().times);
  std::printf("Shop outputs beside the DXF, %ld tube holes (medians of %d, in turn):\n", holes,
              runs);
  for (const Output& o : outputs) {
    const double t = Median(o.times);
    std::printf(
        "  %-40s %7.1f ns a hole   ratio to DXF %5.2f   peak heap %8.2f MB (%5.2f bytes a "
        "hole)\n",
        o.name, 1e9 * t / static_cast<double>(holes), t / baseline,
        static_cast<double>(o.peak) / 1e6,
        static_cast<double>(o.peak) / static_cast<double>(holes));
  }
  // The drilling estimate's nearest-spacing measure beside the whole
  // drilling program it is part of, in turn.
  std::vector<double> drillTimes, spacingTimes;
  for (int run = 0; run < runs; ++run) {
    drillTimes.push_back(Seconds(drillGcode));
    auto in = sys::OpenForReading(scratch).value();
    output::DrillPlan plan = output::PlanDrilling(*in, gcode.units).value();
    spacingTimes.push_back(Seconds([&] { output::MeasureSpacing(plan); }));
  }
  std::printf(
      "  %-40s %7.1f ns a hole   share of the G-code drill's time %4.1f %% (goal at most 5 %%)\n",
      "nearest-spacing measure", 1e9 * Median(spacingTimes) / static_cast<double>(holes),
      100 * Median(spacingTimes) / Median(drillTimes));
  for (const char* f : {"SHOP.DXF", "SHOP.NGC", "SHOP.DRL", "SHOP.CSV"}) std::filesystem::remove(f);
}

int Main(int argc, char** argv) {
  // output_bench [--keep] [work directory]; --keep leaves the layouts and
  // drawings for a look.
  const bool keep = argc > 1 && std::string(argv[1]) == "--keep";
  if (keep) --argc, ++argv;
  const std::string work =
      argc > 1 ? argv[1] : (std::filesystem::temp_directory_path() / "perfo-output-bench").string();
  std::filesystem::create_directories(work);
  std::filesystem::current_path(work);
  std::printf("Output benchmarks in %s\n", work.c_str());

  // 100,000 holes: the program's DXF beside ezdxf writing the same drawing.
  {
    CalculateLayout("L100K.TMP", 42);
    const long holes = CountTubeHoles("L100K.TMP", nullptr);
    const auto [ours, floor] = MediansInTurn(
        9, [] { (void)output::MakeDxfFile("L100K.TMP", "L100K.DXF"); },
        [] { DxfFloor("L100K.TMP", "FLOOR.DXF"); });
    // ezdxf's time swings with the machine's load more than anything, so it
    // is measured in pairs: each ezdxf run beside the median of three of the
    // program's runs right after it.
    const std::string command =
        std::string("/usr/bin/python3 '") + PERFO_EZDXF_WRITE + "' L100K.TMP EZ100K.DXF";
    constexpr int kEzdxfPairs = 3;
    std::vector<double> ezdxfRuns, speedUps;
    for (int i = 0; i < kEzdxfPairs; ++i) {
      double ezdxf = -1;
      if (FILE* p = ::popen(command.c_str(), "r")) {
        char line[64] = {0};
        if (std::fgets(line, sizeof line, p) != nullptr) ezdxf = std::atof(line);
        ::pclose(p);
      }
      if (ezdxf <= 0) break;
      std::vector<double> beside;
      for (int k = 0; k < 3; ++k)
        beside.push_back(Seconds([] { (void)output::MakeDxfFile("L100K.TMP", "L100K.DXF"); }));
      ezdxfRuns.push_back(ezdxf);
      speedUps.push_back(ezdxf / Median(beside));
    }
    std::printf("DXF export, %ld tube holes:\n", holes);
    Report("perfograph DXF (median of 9)", ours, floor, "from_chars + to_chars floor", "");
    ShopOutputsBesideDxf("L100K.TMP", holes, 7);
    if (!speedUps.empty()) {
      std::sort(speedUps.begin(), speedUps.end());
      std::printf(
          "  %-44s %9.3f s   speed-up %.0fx (%.0f-%.0f) (goal at least 150x); the floor's own "
          "speed-up %.0fx\n",
          "ezdxf writing the same entities (median)", Median(ezdxfRuns),
          speedUps[speedUps.size() / 2], speedUps.front(), speedUps.back(),
          Median(ezdxfRuns) / floor);
    } else {
      std::printf("  ezdxf could not be run (%s)\n", command.c_str());
    }
  }

  // 1,000,000 holes.
  CalculateLayout("L1M.TMP", 132);
  const std::string layoutText = ReadAll("L1M.TMP");
  const long holes = CountTubeHoles("L1M.TMP", nullptr);
  std::printf("Layout of the 132 in. design: %ld tube holes, scratch file %.1f MB\n", holes,
              static_cast<double>(layoutText.size()) / 1e6);
  {
    const auto [ours, floor] = MediansInTurn(
        5, [] { (void)output::MakeDxfFile("L1M.TMP", "L1M.DXF"); },
        [] { DxfFloor("L1M.TMP", "FLOOR.DXF"); });
    std::printf("DXF export, %ld holes:\n", holes);
    Report("perfograph DXF (median of 5)", ours, floor, "from_chars + to_chars floor",
           "at most 0.3");
    ShopOutputsBesideDxf("L1M.TMP", holes, 5);
  }
  {
    double before = 0, after = 0;
    CountTubeHoles("L1M.TMP", &before);
    std::vector<double> sortTimes, floorTimes;
    long long peak = 0;
    for (int run = 0; run < 5; ++run) {
      std::filesystem::copy_file("L1M.TMP", layout::kLayoutFileName,
                                 std::filesystem::copy_options::overwrite_existing);
      const long long base = gHeapNow.load();
      gHeapPeak = base;
      sortTimes.push_back(Seconds([] { (void)output::SortPattern(); }));
      peak = std::max(peak, gHeapPeak.load() - base);
      // Floor: one read of the scratch file's numbers and one write of them.
      floorTimes.push_back(Seconds([&] {
        const std::string text = ReadAll("L1M.TMP");
        std::vector<double> v;
        v.reserve(4 * static_cast<std::size_t>(holes) + 64);
        ReadNumbersFloor(text, &v);
        WriteNumbersFloor(v, "FLOOR.TMP", false);
      }));
    }
    CountTubeHoles(layout::kLayoutFileName, &after);
    const double floor = Median(floorTimes);
    std::printf("Pattern sort, %ld holes:\n", holes);
    Report("perfograph sort (median of 5)", Median(sortTimes), floor, "one read + one write floor",
           "at most 0.6");
    std::printf(
        "  %-44s %9.1f MB   %.2f bytes a hole   (goal at most 8 bytes a hole plus one row)\n",
        "peak heap during the sort", static_cast<double>(peak) / 1e6,
        static_cast<double>(peak) / static_cast<double>(holes));
    std::printf("  %-44s %9.0f in before, %.0f in after: %.1f%% of the generation order's travel\n",
                "tool travel between consecutive holes", before, after, 100 * after / before);
  }
  if (keep) return 0;
  for (const char* f : {"L100K.TMP", "L100K.DXF", "EZ100K.DXF", "L1M.TMP", "L1M.DXF", "FLOOR.DXF",
                        "FLOOR.TMP", layout::kLayoutFileName}) {
    std::filesystem::remove(f);
  }
  return 0;
}

}  // namespace
}  // namespace perfo::bench

int main(int argc, char** argv) { return perfo::bench::Main(argc, argv); }
