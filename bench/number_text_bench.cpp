// Number text forms beside std::to_chars and snprintf on the same values:
// FormatNumber for doubles and singles, and ReadNumber beside from_chars.
// Goals: at most 1.3x to_chars (doubles), 1.6x (singles), 2x from_chars.

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "design/number_text.hpp"

namespace {

using perfo::design::NumberKind;

// Built once, on the first call, and shared by all the benchmarks here. The fixed seed gives each
// of them the same values in the same order, so their times can be compared. The size must stay
// 4096, a power of two, because the callers wrap their index with `& 4095`.
const std::vector<double>& Values() {
  static const std::vector<double> values = [] {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> coord(-66, 66);
    std::vector<double> v(4096);
    for (double& x : v) x = coord(rng);
    return v;
  }();
  return values;
}

void BM_FormatNumberDouble(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask cycles through the values without a division: index 4095 is followed by 4096 & 4095
    // = 0.
    benchmark::DoNotOptimize(perfo::design::FormatNumberTo(buf, Values()[i++ & 4095], NumberKind::Double));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatNumberDouble);

void BM_ToCharsDouble16(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    // In scientific form the precision counts digits after the point, so 15 gives 16 significant
    // digits.
    benchmark::DoNotOptimize(
        std::to_chars(buf, buf + 64, Values()[i++ & 4095], std::chars_format::scientific, 15).ptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ToCharsDouble16);

void BM_SnprintfDouble16(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    // With %g the precision counts significant digits, so 16 here matches the 15 of the to_chars
    // run.
    benchmark::DoNotOptimize(std::snprintf(buf, sizeof buf, "%.16g", Values()[i++ & 4095]));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SnprintfDouble16);

void BM_FormatNumberSingle(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(perfo::design::FormatNumberTo(buf, Values()[i++ & 4095], NumberKind::Single));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FormatNumberSingle);

void BM_ToCharsSingle7(benchmark::State& state) {
  char buf[64];
  std::size_t i = 0;
  for (auto _ : state) {
    // The narrowing to float is part of the timed work; precision 6 gives 7 significant digits.
    benchmark::DoNotOptimize(std::to_chars(buf, buf + 64, static_cast<float>(Values()[i++ & 4095]),
                                           std::chars_format::scientific, 6)
                                 .ptr);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ToCharsSingle7);

// A text of number items, as a scratch or data file holds them.
const std::string& ItemText() {
  static const std::string text = [] {
    perfo::sys::StringOutput out;
    for (double v : Values()) perfo::design::PrintNumber(out, v, NumberKind::Double);
    return out.Text();
  }();
  return text;
}

void BM_ReadNumber(benchmark::State& state) {
  for (auto _ : state) {
    // A new input for each pass starts again at the first item, and the inner loop takes as many
    // numbers as ItemText printed.
    perfo::sys::StringInput in(ItemText());
    double sum = 0;
    for (std::size_t k = 0; k < Values().size(); ++k) sum += *perfo::design::ReadNumber(in, NumberKind::Double);
    benchmark::DoNotOptimize(sum);
  }
  // Counts numbers, not passes: 4096 a pass, as in BM_FromChars, so the two item rates compare
  // directly.
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Values().size()));
}
BENCHMARK(BM_ReadNumber);

void BM_FromChars(benchmark::State& state) {
  // from_chars knows no D exponent: the same text with E.
  std::string text = ItemText();
  // Done on a copy and before the timed loop, so the shared text keeps its form and the
  // replacement costs the measurement nothing.
  for (char& c : text)
    if (c == 'D') c = 'e';
  for (auto _ : state) {
    const char* p = text.data();
    const char* end = p + text.size();
    double sum = 0;
    while (p < end) {
      while (p < end && (*p == ' ' || *p == '\r' || *p == '\n')) ++p;
      // Blanks after the last number end here; from_chars on an empty range would consume nothing
      // and run into the abort below.
      if (p == end) break;
      double v = 0;
      const char* next = std::from_chars(p, end, v).ptr;
      // Without progress the loop would never end, so text that does not parse stops the program.
      if (next == p) {
        std::fprintf(stderr, "from_chars stopped at '%.10s'\n", p);
        std::abort();
      }
      p = next;
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * Values().size()));
}
BENCHMARK(BM_FromChars);

}  // namespace

BENCHMARK_MAIN();
