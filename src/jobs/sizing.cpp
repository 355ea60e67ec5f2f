#include "jobs/sizing.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

#include "design/number_text.hpp"
#include "design/single.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/prepared_pattern.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/sys/files.hpp"

namespace perfo::jobs {
namespace {

using design::Design;
using design::DesignData;
using design::OffsetMethod;
using design::PatternStart;

// Counts of trial layouts run so far, for the monitor.
struct Tally {
  std::int64_t done = 0;
  std::int64_t total = 0;
};

// Counts trials 0 to n - 1 on worker threads into `counts`; the calling
// thread watches and asks the monitor (at least once) whether to go on.
// False when the monitor cancelled.
bool RunTrials(std::size_t n, const std::function<std::int32_t(std::size_t)>& trial,
               std::vector<std::int32_t>& counts, const SearchSettings& settings, Tally& tally) {
  counts.assign(n, -1);
  unsigned threads = settings.threads > 0 ? static_cast<unsigned>(settings.threads)
                                          : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(n, 1)));
  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> finished{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ended;
  unsigned running = threads;
  auto work = [&] {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) break;
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= n) break;
      counts[i] = trial(i);
      finished.fetch_add(1, std::memory_order_relaxed);
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      --running;
    }
    ended.notify_all();
  };
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  bool cancelled = false;
  {
    std::unique_lock<std::mutex> lock(mutex);
    bool asked = false;
    while (running > 0 || !asked) {
      ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; });
      asked = true;
      if (settings.monitor != nullptr && !cancelled) {
        lock.unlock();
        const bool go = settings.monitor->Continue(tally.done + finished.load(), tally.total);
        lock.lock();
        if (!go) {
          cancelled = true;
          stop = true;
        }
      }
    }
  }
  for (std::thread& t : pool) t.join();
  tally.done += finished.load();
  return !cancelled;
}

// The outcome of a single calculation of `d` by the counting mode, with its
// refusal text.
layout::PatternResult ProbeDesign(const Design& d, layout::PatternQuestions& answers) {
  Design after = d;
  layout::NoField field;
  return layout::CountPattern(after, answers, field);
}

SearchOutcome OutcomeOf(const layout::PatternResult& r, std::string& message) {
  switch (r.outcome) {
    case layout::PatternOutcome::Done:
      return SearchOutcome::Done;
    case layout::PatternOutcome::InsufficientData:
      message = "Insufficient Data To Complete Selected Option.";
      return SearchOutcome::InsufficientData;
    case layout::PatternOutcome::Refused:
      message = r.message;
      return SearchOutcome::Refused;
    case layout::PatternOutcome::Failed:
      message = sys::ErrorText(r.error);
      return SearchOutcome::Refused;
  }
  return SearchOutcome::Refused;
}


// Every hole and rod position the counting mode reaches.
class Positions final : public layout::FieldSink {
 public:
  void TubeHole(double x, double y) override { points.push_back({x, y}); }
  void TieRod(double x, double y) override { points.push_back({x, y}); }
  struct Point {
    double x, y;
  };
  std::vector<Point> points;
};

// The positions of `d` (offsets as they are) inside a limit circle of
// radius `radius`, tube radius included; empty when refused. The lanes of
// the passes and the zone under the inlet take positions out: they are left
// out here, so that every position the layout can hold is among these.
std::vector<Positions::Point> PositionsWithin(Design d, double radius, float tubeOD,
                                              layout::PatternQuestions& answers) {
  d.record.OuterTubeLimit = 2 * radius + static_cast<double>(tubeOD);
  if (d.side) {
    d.side->passes = {};
    d.side->inlet.reset();
  }
  Positions field;
  const layout::PatternResult r = layout::CountPattern(d, answers, field);
  if (r.outcome != layout::PatternOutcome::Done) return {};
  return std::move(field.points);
}

double Rounded(double v, int digits) {
  const double scale = std::pow(10.0, digits);
  double r = std::round(v * scale) / scale;
  // The value its own text form reads back as.
  bool overflow = false;
  char buf[design::kMaxNumberText];
  std::string_view text(buf, design::FormatNumberTo(buf, r, design::NumberKind::Double));
  if (!text.empty() && text.front() == ' ') text.remove_prefix(1);  // the sign position
  r = design::ConvertNumberItem(text, &overflow);
  return r == 0 ? 0.0 : r;  // no negative zero
}

// A number's text form without its sign position's blank.
std::string NumberText(double v) {
  char buf[design::kMaxNumberText];
  const std::size_t n = design::FormatNumberTo(buf, v, design::NumberKind::Double);
  std::string s(buf, n);
  if (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

// A trial layout choice of the offset search.
struct Trial {
  PatternStart start = PatternStart::OnCentreLines;
  double ox = 0, oy = 0;
  int axes = 0;           // 0 no offset, 1 along one axis, 2 both
  double dx = 0, dy = 0;  // the direction into the region of this count
};

// Simpler first: fewer axes, smaller offset, the design's own start.
bool Simpler(const Trial& a, const Trial& b, PatternStart own) {
  if (a.axes != b.axes) return a.axes < b.axes;
  const double la = std::fabs(a.ox) + std::fabs(a.oy);
  const double lb = std::fabs(b.ox) + std::fabs(b.oy);
  if (la != lb) return la < lb;
  return (a.start == own) > (b.start == own);
}

}  // namespace

Design WithChoice(const Design& design, const LayoutChoice& choice) {
  Design out = design;
  DesignData& d = out.record;
  // A U-tube bundle's bend lane sets the pattern start itself.
  const bool bendLane = design.side && design.side->bundle &&
                        design.side->bundle->Head == design::RearHead::U;
  if (!bendLane) d.SetStart(choice.start);
  if (choice.method != OffsetMethod::NoTubeWindow) {
    const bool any = choice.offsetX != 0 || choice.offsetY != 0;
    d.SetOffset(any ? OffsetMethod::Coordinates : OffsetMethod::None);
    d.OffsetX = any ? choice.offsetX : 0;
    d.OffsetY = any ? choice.offsetY : 0;
  }
  return out;
}

std::string ChoiceText(const LayoutChoice& choice) {
  std::string text;
  switch (choice.start) {
    case PatternStart::PassPartitionLanes:
      text = "Pass Partition Plate";
      break;
    case PatternStart::OffCentreLines:
      text = "1st Tube off C/L";
      break;
    default:
      text = "1st Tube on C/L";
      break;
  }
  if (choice.method == OffsetMethod::NoTubeWindow) return text + ", no-tube window";
  if (choice.offsetX == 0 && choice.offsetY == 0) return text + ", no offset";
  return text + ", offset X " + NumberText(choice.offsetX) + " Y " + NumberText(choice.offsetY);
}

MaxCountResult MaximizeTubeCount(const Design& whole, const SearchSettings& settings) {
  MaxCountResult result;
  layout::FixedAnswer answers(settings.yes);
  const layout::PatternResult entered = ProbeDesign(whole, answers);
  result.outcome = OutcomeOf(entered, result.message);
  if (result.outcome != SearchOutcome::Done) return result;
  // The search geometry is the design as the engine lays it out (the
  // defaults, a floating head's limit, a U-tube bundle's bend lane).
  const layout::PreparedPattern prepared = layout::Prepare(whole, answers);
  const DesignData& design = whole.record;
  const DesignData& filled = prepared.record;
  const PatternStart own = filled.Start();
  result.entered.start = own;
  result.entered.method = design.Offset();
  const bool coordinates = design.Offset() == OffsetMethod::Coordinates;
  result.entered.offsetX = coordinates ? design.OffsetX : 0;
  result.entered.offsetY = coordinates ? design.OffsetY : 0;
  result.entered.tubeCount = entered.tubeCount;

  // Which choices keep the design's intent.
  std::vector<PatternStart> starts;
  bool alongX = false, alongY = false, both = false;
  // Tube passes keep their partition lanes where they are: no offsets.
  const bool passes = whole.side && whole.side->passes.Passes > 1;
  const bool window = design.Offset() == OffsetMethod::NoTubeWindow || passes;
  if (own == PatternStart::PassPartitionLanes) {
    starts = {own};
    const bool h = filled.HorizontalLane != 0, v = filled.VerticalLane != 0;
    alongX = !window && h && !v;
    alongY = !window && v && !h;
    result.how = h && v ? "lanes both ways: the layout as entered"
                        : (h ? "a horizontal lane: offsets along X" : "a vertical lane: offsets along Y");
    if (window) result.how = "pass-partition lanes and a no-tube window: the layout as entered";
    // A U-tube bundle's bend lane is the horizontal lane.
    if (design.Start() != PatternStart::PassPartitionLanes && !window && h && !v)
      result.how = "a U-tube bundle's bend lane: offsets along X";
  } else {
    starts = {own, own == PatternStart::OnCentreLines ? PatternStart::OffCentreLines
                                                       : PatternStart::OnCentreLines};
    alongX = alongY = both = !window;
    result.how = window ? (design.Offset() == OffsetMethod::NoTubeWindow
                               ? "a no-tube window: the first tube on or off the centre lines"
                               : "tube passes: the first tube on or off the centre lines")
                        : "the first tube on or off the centre lines, offsets within one cell";
  }

  const layout::Lattice& lattice = prepared.lattice;
  const double tube = static_cast<double>(filled.TubeOD);
  const double r = static_cast<double>(design::ToSingle(tube / 2));
  const double rho = filled.OuterTubeLimit / 2 - r;  // the circle the hole centres stay in
  std::vector<Trial> trials;
  for (PatternStart s : starts) trials.push_back({s, 0, 0, 0, 0, 0});
  if (prepared.Ready() && (alongX || alongY) && std::isfinite(rho) && rho > 0) {
    const double h = lattice.h, v = lattice.v;
    // The offsets worth trying lie within one lattice cell: half a step
    // each way along X; along Y half a row for the full search (a staggered
    // row further is the same lattice shifted by half a step in X), a whole
    // staggered row along Y alone or beside a vertical lane.
    const double cx = h / 2;
    const double cy = both ? v / 2 : (lattice.staggered ? v : v / 2);
    const double reach = std::hypot(cx, cy) + 1e-9;
    // The count changes only where a lattice position crosses the limit
    // circle, and the reach test counts a position on it as inside: the
    // best count of a region is the count at its corners. Each offset that
    // puts a position exactly on the circle (along an axis) or two of them
    // at once (anywhere in the cell) is tried a hair into the region of
    // both.
    constexpr double kInto = 1e-9;
    for (PatternStart s : starts) {
      Design base = WithChoice(whole, {s, OffsetMethod::None, 0, 0, 0});
      if (window) base.record.SetOffset(OffsetMethod::None);
      std::vector<Positions::Point> all = PositionsWithin(base, rho + reach + h, filled.TubeOD, answers);
      std::vector<Positions::Point> band;
      for (const auto& p : all) {
        const double q = std::hypot(p.x, p.y);
        if (std::fabs(q - rho) <= reach) band.push_back(p);
      }
      const double rr = rho * rho;
      for (const auto& p : band) {
        if (alongX && rr >= p.y * p.y) {
          const double c = std::sqrt(rr - p.y * p.y);
          for (double t : {-p.x + c, -p.x - c}) {
            if (std::fabs(t) > cx) continue;
            for (double side : {-1.0, 1.0})
              trials.push_back({s, t + side * kInto, 0, 1, side, 0});
          }
        }
        if (alongY && rr >= p.x * p.x) {
          const double c = std::sqrt(rr - p.x * p.x);
          for (double t : {-p.y + c, -p.y - c}) {
            if (std::fabs(t) > cy) continue;
            for (double side : {-1.0, 1.0})
              trials.push_back({s, 0, t + side * kInto, 1, 0, side});
          }
        }
      }
      if (!both) continue;
      // Offsets o with |p + o| = rho for two positions a and b: where the
      // circles of radius rho about -a and -b cross.
      for (std::size_t i = 0; i < band.size(); ++i) {
        for (std::size_t j = i + 1; j < band.size(); ++j) {
          const double ax = -band[i].x, ay = -band[i].y, bx = -band[j].x, by = -band[j].y;
          const double ex = bx - ax, ey = by - ay;
          const double dd = ex * ex + ey * ey;
          if (dd == 0 || dd > 4 * rr) continue;
          const double half = std::sqrt(rr - dd / 4);
          const double dist = std::sqrt(dd);
          const double mx = (ax + bx) / 2, my = (ay + by) / 2;
          const double ux = -ey / dist, uy = ex / dist;
          for (double sign : {-1.0, 1.0}) {
            const double ox = mx + sign * half * ux, oy = my + sign * half * uy;
            if (std::fabs(ox) > cx || std::fabs(oy) > cy) continue;
            // Into both circles: along the sum of the inward normals.
            double nx = (ax - ox) + (bx - ox), ny = (ay - oy) + (by - oy);
            const double nn = std::hypot(nx, ny);
            if (!(nn > 0)) continue;
            nx /= nn;
            ny /= nn;
            trials.push_back({s, ox + kInto * nx, oy + kInto * ny, 2, nx, ny});
          }
        }
      }
    }
  }

  auto designOf = [&](const Trial& t) {
    return WithChoice(
        whole,
        {t.start, window ? OffsetMethod::NoTubeWindow : OffsetMethod::Coordinates, t.ox, t.oy, 0});
  };
  std::vector<std::int32_t> counts;
  Tally tally;
  tally.total = static_cast<std::int64_t>(trials.size());
  const bool finished = RunTrials(
      trials.size(), [&](std::size_t i) { return layout::CountTubes(designOf(trials[i]), answers); },
      counts, settings, tally);
  result.trials = tally.done;
  if (!finished) {
    result.outcome = SearchOutcome::Cancelled;
    return result;
  }

  // The best trial of each kind of setting (pattern start, axes), simplest
  // first among equal counts.
  std::vector<std::size_t> order(trials.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    if (counts[a] != counts[b]) return counts[a] > counts[b];
    return Simpler(trials[a], trials[b], own);
  });
  std::vector<std::pair<Trial, std::int32_t>> kinds;
  for (std::size_t i : order) {
    const Trial& t = trials[i];
    if (counts[i] < 0) continue;
    bool seen = false;
    for (const auto& k : kinds) seen = seen || (k.first.start == t.start && k.first.axes == t.axes);
    if (seen) continue;
    // A short decimal offset in the same region: stepped into it and rounded
    // to 3, then more, decimals, until the count is the same.
    Trial chosen = t;
    std::int32_t count = counts[i];
    bool found = t.axes == 0;
    for (int digits = 3; digits <= 12 && !found; ++digits) {
      for (double m : {1.0, 2.0, 5.0}) {
        const double step = m * std::pow(10.0, -digits);
        Trial q = t;
        q.ox = t.dx == 0 && t.ox == 0 ? 0 : Rounded(t.ox + step * t.dx, digits);
        q.oy = t.dy == 0 && t.oy == 0 ? 0 : Rounded(t.oy + step * t.dy, digits);
        const std::int32_t c = layout::CountTubes(designOf(q), answers);
        ++result.trials;
        if (c >= count) {
          chosen = q;
          count = c;
          found = true;
          break;
        }
      }
    }
    if (!found) {
      // Keep the offset as found, in the form it reads back as.
      chosen.ox = Rounded(t.ox, 15);
      chosen.oy = Rounded(t.oy, 15);
      count = layout::CountTubes(designOf(chosen), answers);
      ++result.trials;
    }
    // A choice that rounded to one already listed, or to its mirror image,
    // is not listed twice.
    bool same = false;
    for (const auto& k : kinds)
      same = same || (k.first.start == chosen.start && std::fabs(k.first.ox) == std::fabs(chosen.ox) &&
                      std::fabs(k.first.oy) == std::fabs(chosen.oy));
    if (!same) kinds.push_back({chosen, count});
  }
  std::stable_sort(kinds.begin(), kinds.end(), [&](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return Simpler(a.first, b.first, own);
  });
  for (const auto& [t, count] : kinds) {
    LayoutChoice c;
    c.start = t.start;
    c.method = window ? OffsetMethod::NoTubeWindow
                      : (t.ox != 0 || t.oy != 0 ? OffsetMethod::Coordinates : OffsetMethod::None);
    c.offsetX = t.ox;
    c.offsetY = t.oy;
    if (window && design.Offset() != OffsetMethod::NoTubeWindow) {
      // Tube passes: the offset as entered.
      c.method = result.entered.method;
      c.offsetX = result.entered.offsetX;
      c.offsetY = result.entered.offsetY;
    }
    c.tubeCount = count;
    result.best.push_back(c);
  }
  return result;
}

Design AtShell(const Design& whole, double shellID) {
  Design out = whole;
  const DesignData& design = whole.record;
  DesignData& d = out.record;
  if (design.ShellID > 0) {
    const double moved = shellID - design.ShellID;
    if (d.TubesheetOD != 0) d.TubesheetOD = Rounded(design.TubesheetOD + moved, 15);
    if (d.BoltCircleDia != 0) d.BoltCircleDia = Rounded(design.BoltCircleDia + moved, 15);
  }
  d.ShellID = shellID;
  d.OuterTubeLimit = 0;
  return out;
}

namespace {

// The shell diameter of grid step k.
double ShellOfStep(std::int64_t k) { return static_cast<double>(k) / 1000.0; }

// The first grid step below which no shell can hold `tubes`: the positions
// of the layout do not depend on the shell (the offsets are fixed), except
// for the pitch (class B square patterns widen it at 12 in.) and the
// no-tube window's offset (at most half a row or a whole column); a tube
// needs its position within the limit circle, whose radius is at most
// (shell - 3 x least clearance) / 2.
std::int64_t LowerBoundStep(const Design& whole, std::int32_t tubes,
                            layout::PatternQuestions& answers) {
  const DesignData& design = whole.record;
  const double leastClearance = design.BaffleClearance != 0 ? design.BaffleClearance : 0.125;
  // The least shell-to-limit clearance on diameter: three baffle
  // clearances, or a rear head's own (taken at no shell at all, where the
  // floating heads' clearances are least).
  double clearance = 3 * leastClearance;
  if (whole.side && whole.side->bundle && whole.side->bundle->Head) {
    const design::BundleSettings& bundle = *whole.side->bundle;
    if (const std::optional<double> c =
            layout::ShellClearance(*bundle.Head, 0, leastClearance, bundle.ShellClearance))
      clearance = std::min(clearance, *c);
  }
  const bool window = design.Offset() == OffsetMethod::NoTubeWindow;
  const double r = static_cast<double>(design::ToSingle(static_cast<double>(design.TubeOD) / 2));
  // The pitch of shells up to 12 in. and of larger ones, each probed at a
  // shell of its own (first grid step, last grid step).
  struct Regime {
    double probe;
    std::int64_t first, last;
  };
  const Regime regimes[] = {{12, 1, 12'000}, {12 + kShellStep, 12'001, std::numeric_limits<std::int64_t>::max()}};
  double pitch = -1;
  std::int64_t bound = 1;
  for (const Regime& g : regimes) {
    Design probe = AtShell(whole, g.probe);
    const layout::PreparedPattern prepared = layout::Prepare(probe, answers);
    if (!prepared.Ready()) return 1;
    const DesignData& filled = prepared.record;
    const layout::Lattice* lattice = &prepared.lattice;
    if (filled.TubePitch != pitch) {
      pitch = filled.TubePitch;
      const double shift =
          window ? (design.WindowArea == 2 || design.WindowArea == 4 ? lattice->h : lattice->v / 2)
                 : 0;
      if (window) probe.record.SetOffset(OffsetMethod::None);
      double radius =
          std::sqrt((1.2 * tubes + 200) * lattice->h * lattice->v / 3.141592653589793) +
          2 * lattice->h + shift;
      std::vector<double> q;
      for (int attempt = 0; attempt < 8; ++attempt, radius *= 2) {
        q.clear();
        for (const auto& p : PositionsWithin(probe, radius, design.TubeOD, answers))
          q.push_back(std::hypot(p.x, p.y));
        if (q.size() > static_cast<std::size_t>(tubes)) break;
      }
      if (q.size() < static_cast<std::size_t>(tubes)) return 1;
      std::nth_element(q.begin(), q.begin() + (tubes - 1), q.end());
      const double nearest = q[static_cast<std::size_t>(tubes - 1)];
      // The N-th nearest position must be inside: R >= nearest - shift + r.
      const double tolerance = 1e-9 * (1 + nearest);
      const double shell = 2 * (nearest - shift + r - tolerance) + clearance;
      bound = std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(shell / kShellStep)) - 1, 1);
    }
    // No shell of an earlier regime holds the tubes.
    const std::int64_t k = std::max(bound, g.first);
    if (k <= g.last) return k;
  }
  return bound;
}

}  // namespace

ShellSizeResult SmallestShell(const Design& design, std::int32_t tubes,
                              const std::vector<double>& standardSizes,
                              const SearchSettings& settings) {
  ShellSizeResult result;
  if (tubes < 1 || tubes > kMaxRequestedTubes) {
    result.outcome = SearchOutcome::Refused;
    result.message = "Tube count must be 1 to " + std::to_string(kMaxRequestedTubes);
    return result;
  }
  layout::FixedAnswer answers(settings.yes);
  // The design must lay out at some shell: tried at its own (or 10 in.).
  const double own = design.record.ShellID;
  const layout::PatternResult probe = ProbeDesign(AtShell(design, own > 0 ? own : 10), answers);
  result.outcome = OutcomeOf(probe, result.message);
  if (result.outcome != SearchOutcome::Done) return result;

  const std::int64_t first = LowerBoundStep(design, tubes, answers);
  auto countAt = [&](std::int64_t k) {
    return layout::CountTubes(AtShell(design, ShellOfStep(k)), answers);
  };
  // Every step from the bound upwards, a batch at a time, until one holds
  // the tubes; the search gives up at twice the bound and 20 in. more.
  const std::int64_t last = 2 * first + 20'000;
  const std::int64_t batch = 256;
  Tally tally;
  std::vector<std::int32_t> counts;
  std::int32_t below = -1;
  bool found = false;
  for (std::int64_t k0 = first; k0 <= last && !found; k0 += batch) {
    const std::int64_t n = std::min(batch, last - k0 + 1);
    tally.total = 0;
    if (!RunTrials(static_cast<std::size_t>(n), [&](std::size_t i) { return countAt(k0 + static_cast<std::int64_t>(i)); },
                   counts, settings, tally)) {
      result.trials = tally.done;
      result.outcome = SearchOutcome::Cancelled;
      return result;
    }
    for (std::int64_t i = 0; i < n; ++i) {
      if (counts[static_cast<std::size_t>(i)] >= tubes) {
        result.exactShell = ShellOfStep(k0 + i);
        result.exactCount = counts[static_cast<std::size_t>(i)];
        result.countBelow = i > 0 ? counts[static_cast<std::size_t>(i - 1)] : below;
        if (i == 0 && k0 == first) {
          result.countBelow = countAt(first - 1);
          ++tally.done;
        }
        found = true;
        break;
      }
    }
    below = counts.empty() ? below : counts.back();
  }
  result.trials = tally.done;
  if (!found) {
    result.outcome = SearchOutcome::Refused;
    char buf[design::kMaxNumberText];
    const std::size_t len = design::FormatNumberTo(buf, ShellOfStep(last), design::NumberKind::Double);
    result.message = "No shell up to" + std::string(buf, len) + " in. holds " +
                     std::to_string(tubes) + " tubes";
    return result;
  }
  if (!standardSizes.empty()) {
    // Sizes below the bound cannot hold the tubes; the rest are counted,
    // the smallest that holds them wins.
    std::vector<double> sizes;
    for (double s : standardSizes)
      if (s >= ShellOfStep(first) || s >= result.exactShell) sizes.push_back(s);
    if (!RunTrials(sizes.size(), [&](std::size_t i) {
          return layout::CountTubes(AtShell(design, sizes[i]), answers);
        }, counts, settings, tally)) {
      result.trials = tally.done;
      result.outcome = SearchOutcome::Cancelled;
      return result;
    }
    for (std::size_t i = 0; i < sizes.size(); ++i) {
      if (counts[i] >= tubes) {
        result.standardShell = sizes[i];
        result.standardCount = counts[i];
        break;
      }
    }
  }
  result.trials = tally.done;
  return result;
}

std::optional<layout::PitchQuestion> TablePitchQuestion(const DesignData& design) {
  for (std::int16_t type = 1; type <= 4; ++type) {
    DesignData d = design;
    d.PatternType = type;
    if (std::optional<layout::PitchQuestion> q = layout::PitchQuestionFor(d)) return q;
  }
  return std::nullopt;
}

TubeCountTable CountTable(const Design& design, const std::vector<double>& shells,
                          const SearchSettings& settings) {
  TubeCountTable table;
  table.shells = shells;
  layout::FixedAnswer answers(settings.yes);
  {
    Design d = AtShell(design, shells.empty() ? 10 : shells.front());
    if (d.record.PatternType < 1 || d.record.PatternType > 4) d.record.PatternType = 1;
    const layout::PatternResult probe = ProbeDesign(d, answers);
    if (probe.outcome == layout::PatternOutcome::InsufficientData) {
      table.outcome = OutcomeOf(probe, table.message);
      return table;
    }
  }
  std::vector<std::int32_t> counts;
  Tally tally;
  tally.total = static_cast<std::int64_t>(shells.size() * 4);
  const bool finished = RunTrials(
      shells.size() * 4,
      [&](std::size_t i) {
        Design d = AtShell(design, shells[i / 4]);
        d.record.PatternType = static_cast<std::int16_t>(i % 4 + 1);
        return layout::CountTubes(d, answers);
      },
      counts, settings, tally);
  if (!finished) {
    table.outcome = SearchOutcome::Cancelled;
    return table;
  }
  table.counts.resize(shells.size());
  for (std::size_t i = 0; i < counts.size(); ++i) table.counts[i / 4][i % 4] = counts[i];
  return table;
}

namespace {

constexpr const char* kTypeNames[] = {"Triangular", "Triangular Rotated", "Square",
                                      "Square Rotated"};

std::string ShellText(double shell) { return NumberText(shell); }

std::string CountText(std::int32_t count) { return count < 0 ? "-" : std::to_string(count); }

std::string PadLeft(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

std::string TableText(const TubeCountTable& table) {
  // Columns of 16: the pattern names over two lines.
  std::string text = PadLeft("Shell I.D.", kShellColumn);
  for (const char* name : {"Triangular", "Triangular", "Square", "Square"})
    text += PadLeft(name, kCountColumn);
  text += "\n" + std::string(kShellColumn, ' ');
  for (const char* name : {"", "Rotated", "", "Rotated"}) text += PadLeft(name, kCountColumn);
  text += "\n";
  for (std::size_t i = 0; i < table.shells.size(); ++i) {
    text += PadLeft(ShellText(table.shells[i]), kShellColumn);
    for (std::int32_t c : table.counts[i]) text += PadLeft(CountText(c), kCountColumn);
    text += "\n";
  }
  return text;
}

std::string TableCsv(const TubeCountTable& table) {
  std::string text = "Shell I.D.";
  for (const char* name : kTypeNames) text += std::string(",") + name;
  text += "\n";
  for (std::size_t i = 0; i < table.shells.size(); ++i) {
    text += ShellText(table.shells[i]);
    for (std::int32_t c : table.counts[i]) {
      text += ',';
      if (c >= 0) text += std::to_string(c);
    }
    text += "\n";
  }
  return text;
}

JobResult WriteTable(const std::string& path, const TubeCountTable& table) {
  auto out = sys::CreateForWriting(path, sys::WriteMode::Replace);
  if (!out) return JobResult::Failure(out.error(), design::FailedStep::Write, path);
  const std::string text = TableText(table);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    design::PrintText(**out, std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  if (sys::Status s = (*out)->Close(); !s)
    return JobResult::Failure(s.error(), design::FailedStep::Write, path);
  return {};
}

StandardShells ReadStandardShells(const std::string& path) {
  StandardShells shells;
  auto in = sys::OpenForReading(path, /*followLinks=*/true);
  if (!in) {
    shells.error = sys::ErrorText(in.error());
    return shells;
  }
  std::string line;
  int number = 0;
  auto flush = [&]() -> bool {
    ++number;
    const std::string whole = std::move(line);
    line.clear();
    std::string_view text(whole);
    if (const std::size_t hash = text.find('#'); hash != std::string_view::npos)
      text = text.substr(0, hash);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
      text.remove_suffix(1);
    if (text.empty()) return true;
    bool overflow = false;
    const double v = design::ConvertNumberItem(text, &overflow);
    if (overflow || !(v > 0) || !std::isfinite(v) ||
        text.find_first_not_of("0123456789.") != std::string_view::npos) {
      shells.error = "line " + std::to_string(number) + ": not a shell inside diameter";
      return false;
    }
    shells.sizes.push_back(v);
    return true;
  };
  for (;;) {
    const int c = (*in)->Get();
    if (c == sys::InputChannel::kEnd) break;
    if (c == '\n') {
      if (!flush()) return shells;
    } else {
      line += static_cast<char>(c);
    }
  }
  if ((*in)->error() != sys::ErrorCode::None) {
    shells.error = sys::ErrorText((*in)->error());
    return shells;
  }
  if (!line.empty() && !flush()) return shells;
  std::sort(shells.sizes.begin(), shells.sizes.end());
  shells.sizes.erase(std::unique(shells.sizes.begin(), shells.sizes.end()), shells.sizes.end());
  if (shells.sizes.empty()) shells.error = "no shell sizes";
  return shells;
}

std::string FindStandardShells(const std::vector<std::string>& directories) {
  if (sys::RegularFileExists(kStandardShellsFileName)) return kStandardShellsFileName;
  for (const std::string& dir : directories) {
    const std::string path = dir + "/" + kStandardShellsFileName;
    if (sys::RegularFileExists(path)) return path;
  }
  return {};
}

}  // namespace perfo::jobs
