// The pattern view's costs on a large layout (about 8,000 tube holes): the
// drawing beside only reading the scratch records (the baseline), the same
// drawing with a tubesheet of .0001 in. (every tube circle millions of pixels
// across: bounded by the viewport), and the three terminal picture forms.

#include <benchmark/benchmark.h>

#include <string>

#include "layout/geometry_record.hpp"
#include "output/pattern_viewer.hpp"
#include "platform/term/picture/kitty.hpp"
#include "platform/term/picture/picture.hpp"
#include "platform/term/picture/sixel.hpp"

namespace {

using perfo::gfx::Framebuffer;
using perfo::gfx::GraphicsMode;

std::string Layout(double tubesheet) {
  perfo::sys::StringOutput out;
  perfo::layout::WriteRecord(out, perfo::layout::TubesheetRecord(tubesheet));
  perfo::layout::WriteRecord(out, perfo::layout::CenterLineRecord(-45, 0, 45, 0));
  perfo::layout::WriteRecord(out, perfo::layout::CenterLineRecord(0, -45, 0, 45));
  const double pitch = 0.9375;
  for (int row = -48; row <= 48; ++row)
    for (int col = -48; col <= 48; ++col) {
      const double x = col * pitch + (row % 2 ? pitch / 2 : 0), y = row * pitch * 0.8660254;
      if (x * x + y * y <= 42.0 * 42.0)
        perfo::layout::WriteRecord(out, perfo::layout::TubeHoleRecord(x, y, 0.75f));
    }
  return out.Text();
}

const std::string& Normal() {
  static const std::string text = Layout(90);
  return text;
}
const std::string& Tiny() {
  static const std::string text = Layout(0.0001);
  return text;
}

const Framebuffer& Drawn() {
  static const Framebuffer fb = [] {
    Framebuffer f;
    perfo::sys::StringInput in(Normal());
    (void)perfo::output::DrawPatternView(in, perfo::design::DesignData{}, 0,
                                         GraphicsMode::Vga640x480, f);
    return f;
  }();
  return fb;
}

void BM_ReadRecordsOnly(benchmark::State& state) {
  for (auto _ : state) {
    perfo::sys::StringInput in(Normal());
    perfo::layout::GeometryReader reader(in);
    perfo::layout::GeometryRecord r;
    int n = 0;
    while (reader.Next(r).value_or(false)) ++n;
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_ReadRecordsOnly)->Unit(benchmark::kMillisecond);

void BM_DrawPatternView(benchmark::State& state) {
  for (auto _ : state) {
    Framebuffer fb;
    perfo::sys::StringInput in(state.range(0) ? Tiny() : Normal());
    benchmark::DoNotOptimize(perfo::output::DrawPatternView(in, perfo::design::DesignData{}, 0,
                                                            GraphicsMode::Vga640x480, fb)
                                 .has_value());
  }
}
BENCHMARK(BM_DrawPatternView)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("tiny_tubesheet")
    ->Unit(benchmark::kMillisecond);

void BM_EncodeSixel(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) bytes = perfo::term::EncodeSixel(Drawn().View()).size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeSixel)->Unit(benchmark::kMillisecond);

void BM_EncodeKitty(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) bytes = perfo::term::EncodeKitty(Drawn().View())->size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EncodeKitty)->Unit(benchmark::kMillisecond);

void BM_Braille(benchmark::State& state) {
  perfo::term::TerminalCapabilities caps;
  std::size_t bytes = 0;
  for (auto _ : state)
    bytes = perfo::term::PictureText(Drawn(), perfo::term::PictureForm::Braille, caps, {})->size();
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Braille)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
