// The ncurses terminal on a pseudo-terminal whose other side is read and
// thrown away: a full-screen redraw, and short text writes with the output
// coalesced (1,000,000 of them, the count a long calculation writes) beside
// the same writes with the terminal brought up to date after each one
// (10,000). Prints microseconds per redraw and per write, and the ratio per
// write, which is what coalescing buys. Goal: the coalesced million well
// under one second.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/kit/screen.hpp"
#include "platform/term/ncurses_terminal.hpp"

namespace {

using perfo::kit::Screen;
using perfo::term::NcursesTerminal;
using Clock = std::chrono::steady_clock;

// A pseudo-terminal at 80 x 25 with a thread that drains what is written.
class DrainedPty {
 public:
  DrainedPty() {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    reader_ = std::thread([this] {
      char buf[65536];
      while (!stop_) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(master_, buf, sizeof buf) <= 0) break;
      }
    });
    in_ = fdopen(dup(slave_), "r");
    out_ = fdopen(dup(slave_), "w");
    perfo::term::TerminalOptions options;
    options.in = in_;
    options.out = out_;
    options.type = "xterm-256color";
    options.installGuards = false;
    std::string problem;
    terminal_ = NcursesTerminal::Open(options, problem);
    if (!terminal_) std::fprintf(stderr, "term_bench: %s\n", problem.c_str());
  }
  ~DrainedPty() {
    terminal_.reset();
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (in_ != nullptr) std::fclose(in_);
    if (out_ != nullptr) std::fclose(out_);
    close(slave_);
    close(master_);
  }
  NcursesTerminal* terminal() { return terminal_.get(); }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread reader_;
  std::unique_ptr<NcursesTerminal> terminal_;
};

DrainedPty& Pty() {
  static DrainedPty pty;
  return pty;
}

std::vector<double> gRedrawUs, gCoalescedUs, gFlushedUs;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A tube count as a calculation writes it into its progress window.
void WriteCount(Screen& screen, int n) {
  char text[32];
  const int len = std::snprintf(text, sizeof text, "Tubes: %7d", n);
  screen.PutText(12, 34, std::string_view(text, static_cast<std::size_t>(len)), 112);
}

void BM_FullRedraw(benchmark::State& state) {
  NcursesTerminal* terminal = Pty().terminal();
  if (terminal == nullptr) return state.SkipWithError("no terminal");
  Screen a, b;
  a.Fill(1, 1, 25, 80, U'\u2550', 0x1F);
  b.Fill(1, 1, 25, 80, U'x', 0x70);
  constexpr int kRedraws = 500;
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 0; i < kRedraws; ++i) {
      terminal->Present(i % 2 == 0 ? a : b);
      terminal->Flush();
    }
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    gRedrawUs.push_back(us / kRedraws);
    state.counters["us_per_redraw"] = us / kRedraws;
  }
}
BENCHMARK(BM_FullRedraw)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void Writes(benchmark::State& state, int count, bool flushEach, std::vector<double>& figures) {
  NcursesTerminal* terminal = Pty().terminal();
  if (terminal == nullptr) return state.SkipWithError("no terminal");
  Screen screen;
  screen.Fill(1, 1, 25, 80, U' ', 0x17);
  for (auto _ : state) {
    const auto start = Clock::now();
    for (int i = 1; i <= count; ++i) {
      WriteCount(screen, i);
      terminal->Present(screen);
      if (flushEach) terminal->Flush();
    }
    terminal->Flush();
    const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    figures.push_back(us / count);
    state.counters["us_per_write"] = us / count;
    state.counters["total_ms"] = us / 1000;
  }
}

void BM_WritesCoalesced(benchmark::State& state) { Writes(state, 1000000, false, gCoalescedUs); }
BENCHMARK(BM_WritesCoalesced)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

void BM_WritesFlushedEach(benchmark::State& state) { Writes(state, 10000, true, gFlushedUs); }
BENCHMARK(BM_WritesFlushedEach)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const double redraw = Median(gRedrawUs);
  const double coalesced = Median(gCoalescedUs);
  const double flushed = Median(gFlushedUs);
  std::printf(
      "\nmedians: full redraw %.1f us; write coalesced %.3f us (1,000,000 in %.0f ms); "
      "write flushed each %.2f us; flushed / coalesced per write %.0fx\n",
      redraw, coalesced, coalesced * 1000, flushed, coalesced > 0 ? flushed / coalesced : 0.0);
  return 0;
}
