#include "jobs/sizing.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "design/number_text.hpp"
#include "design/single.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/prepared_pattern.hpp"
#include "layout/search_geometry.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/sys/files.hpp"

namespace perfo::jobs {
namespace {

using design::Design;
using design::DesignData;
using design::OffsetMethod;
using design::PatternStart;

// The outcome of a single calculation of `d` by the counting mode, with its
// refusal text.
layout::PatternResult ProbeDesign(const Design& d, layout::PatternQuestions& answers) {
  Design after = d;
  layout::NoField field;
  return layout::CountPattern(after, answers, field);
}

// A search's result for a design the counting mode did not lay out.
void SetOutcome(JobResult& result, const layout::PatternResult& r) {
  switch (r.outcome) {
    case layout::PatternOutcome::Done:
      result.outcome = Outcome::Done;
      return;
    case layout::PatternOutcome::InsufficientData:
      result.outcome = Outcome::InsufficientData;
      result.message = "Insufficient Data To Complete Selected Option.";
      return;
    case layout::PatternOutcome::Refused:
      result.outcome = Outcome::Refused;
      result.message = r.message;
      return;
    case layout::PatternOutcome::Failed:
      result.outcome = Outcome::Refused;
      result.message = sys::ErrorText(r.error);
      return;
  }
}

// Every hole and rod position the counting mode reaches.
class Positions final : public layout::FieldSink {
 public:
  void TubeHole(double x, double y) override { points.push_back({x, y}); }
  void TieRod(double x, double y) override { points.push_back({x, y}); }
  std::vector<layout::Point> points;
};

// The positions of `d` (offsets as they are) inside a limit circle of
// radius `radius`, tube radius included; empty when refused. The lanes of
// the passes and the zone under the inlet take positions out: they are left
// out here, so that every position the layout can hold is among these.
std::vector<layout::Point> PositionsWithin(Design d, double radius, float tubeOD,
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

// A trial layout choice of the offset search.
struct Trial {
  PatternStart start = PatternStart::OnCentreLines;
  layout::OffsetProbe offset;
};

// Simpler first: fewer axes, smaller offset, the design's own start.
bool Simpler(const Trial& a, const Trial& b, PatternStart own) {
  if (a.offset.axes != b.offset.axes) return a.offset.axes < b.offset.axes;
  const double la = std::fabs(a.offset.ox) + std::fabs(a.offset.oy);
  const double lb = std::fabs(b.offset.ox) + std::fabs(b.offset.oy);
  if (la != lb) return la < lb;
  return (a.start == own) > (b.start == own);
}

// Which choices keep the design's intent, and how the report names them.
struct SearchPlan {
  std::vector<PatternStart> starts;
  layout::OffsetFreedom freedom;
  // The offset stays as the design has it: a no-tube window sets its own,
  // tube passes keep their partition lanes where they are.
  bool keepOffset = false;
  std::string how;
};

SearchPlan PlanSearch(const Design& whole, const DesignData& laidOut) {
  const DesignData& design = whole.record;
  SearchPlan plan;
  const bool passes = whole.side && whole.side->passes.Passes > 1;
  const bool window = design.Offset() == OffsetMethod::NoTubeWindow || passes;
  plan.keepOffset = window;
  const PatternStart own = laidOut.Start();
  if (own == PatternStart::PassPartitionLanes) {
    plan.starts = {own};
    const bool h = laidOut.HorizontalLane != 0, v = laidOut.VerticalLane != 0;
    plan.freedom.alongX = !window && h && !v;
    plan.freedom.alongY = !window && v && !h;
    plan.how =
        h && v ? "lanes both ways: the layout as entered"
               : (h ? "a horizontal lane: offsets along X" : "a vertical lane: offsets along Y");
    if (window) plan.how = "pass-partition lanes and a no-tube window: the layout as entered";
    // A U-tube bundle's bend lane is the horizontal lane.
    if (design.Start() != PatternStart::PassPartitionLanes && !window && h && !v)
      plan.how = "a U-tube bundle's bend lane: offsets along X";
    return plan;
  }
  plan.starts = {own, own == PatternStart::OnCentreLines ? PatternStart::OffCentreLines
                                                         : PatternStart::OnCentreLines};
  plan.freedom = {!window, !window, !window};
  plan.how = window ? (design.Offset() == OffsetMethod::NoTubeWindow
                           ? "a no-tube window: the first tube on or off the centre lines"
                           : "tube passes: the first tube on or off the centre lines")
                    : "the first tube on or off the centre lines, offsets within one cell";
  return plan;
}

// The trials of the plan: each start without an offset, then each start
// with every offset at which its count can change.
std::vector<Trial> TrialsOf(const Design& whole, const layout::PreparedPattern& prepared,
                            const SearchPlan& plan, layout::PatternQuestions& answers) {
  const DesignData& laidOut = prepared.record;
  const double r = static_cast<double>(design::ToSingle(static_cast<double>(laidOut.TubeOD) / 2));
  const double rho = laidOut.OuterTubeLimit / 2 - r;  // the circle the hole centres stay in
  std::vector<Trial> trials;
  for (PatternStart s : plan.starts) trials.push_back({s, {}});
  const bool offsets = plan.freedom.alongX || plan.freedom.alongY;
  if (!prepared.Ready() || !offsets || !std::isfinite(rho) || !(rho > 0)) return trials;
  const layout::OffsetCell cell = layout::OffsetCellOf(prepared.lattice, plan.freedom.both);
  for (PatternStart s : plan.starts) {
    Design base = WithChoice(whole, {s, OffsetMethod::None, 0, 0, 0});
    if (plan.keepOffset) base.record.SetOffset(OffsetMethod::None);
    const std::vector<layout::Point> all =
        PositionsWithin(base, rho + cell.reach + prepared.lattice.h, laidOut.TubeOD, answers);
    for (const layout::OffsetProbe& p :
         layout::OffsetsWhereCountChanges(all, rho, cell, plan.freedom))
      trials.push_back({s, p});
  }
  return trials;
}

// The best trial of each kind of setting (pattern start, axes), simplest
// first among equal counts, each at a short decimal offset of the same
// count; a choice that rounded to one already listed, or to its mirror
// image, is not listed twice. Best first.
std::vector<std::pair<Trial, std::int32_t>> BestOfEachKind(
    const std::vector<Trial>& trials, const std::vector<std::int32_t>& counts, PatternStart own,
    const std::function<std::int32_t(const Trial&)>& countOf, std::int64_t& trialCount) {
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
    for (const auto& k : kinds)
      seen = seen || (k.first.start == t.start && k.first.offset.axes == t.offset.axes);
    if (seen) continue;
    const layout::ShortOffset shortOffset =
        layout::ShortOffsetIn(t.offset, counts[i], [&](double ox, double oy) {
          Trial q = t;
          q.offset.ox = ox;
          q.offset.oy = oy;
          return countOf(q);
        });
    trialCount += shortOffset.trials;
    Trial chosen = t;
    chosen.offset.ox = shortOffset.ox;
    chosen.offset.oy = shortOffset.oy;
    bool same = false;
    for (const auto& k : kinds)
      same = same || (k.first.start == chosen.start &&
                      std::fabs(k.first.offset.ox) == std::fabs(chosen.offset.ox) &&
                      std::fabs(k.first.offset.oy) == std::fabs(chosen.offset.oy));
    if (!same) kinds.push_back({chosen, shortOffset.count});
  }
  std::stable_sort(kinds.begin(), kinds.end(), [&](const auto& a, const auto& b) {
    if (a.second != b.second) return a.second > b.second;
    return Simpler(a.first, b.first, own);
  });
  return kinds;
}

}  // namespace

Design WithChoice(const Design& design, const LayoutChoice& choice) {
  Design out = design;
  DesignData& d = out.record;
  // A U-tube bundle's bend lane sets the pattern start itself.
  const bool bendLane =
      design.side && design.side->bundle && design.side->bundle->Head == design::RearHead::U;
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
  return text + ", offset X " + design::TrimmedNumberText(choice.offsetX) + " Y " +
         design::TrimmedNumberText(choice.offsetY);
}

MaxCountResult MaximizeTubeCount(const Design& whole, const SearchSettings& settings) {
  MaxCountResult result;
  layout::FixedAnswer answers(settings.yes);
  const layout::PatternResult entered = ProbeDesign(whole, answers);
  SetOutcome(result, entered);
  if (!result) return result;
  // The search geometry is the design as the engine lays it out (the
  // defaults, a floating head's limit, a U-tube bundle's bend lane).
  const layout::PreparedPattern prepared = layout::Prepare(whole, answers);
  const DesignData& design = whole.record;
  const PatternStart own = prepared.record.Start();
  result.entered.start = own;
  result.entered.method = design.Offset();
  const bool coordinates = design.Offset() == OffsetMethod::Coordinates;
  result.entered.offsetX = coordinates ? design.OffsetX : 0;
  result.entered.offsetY = coordinates ? design.OffsetY : 0;
  result.entered.tubeCount = entered.tubeCount;

  const SearchPlan plan = PlanSearch(whole, prepared.record);
  result.how = plan.how;
  const std::vector<Trial> trials = TrialsOf(whole, prepared, plan, answers);
  const OffsetMethod method =
      plan.keepOffset ? OffsetMethod::NoTubeWindow : OffsetMethod::Coordinates;
  auto countOf = [&](const Trial& t) {
    return layout::CountTubes(WithChoice(whole, {t.start, method, t.offset.ox, t.offset.oy, 0}),
                              answers);
  };
  std::vector<std::int32_t> counts;
  Tally tally;
  tally.total = static_cast<std::int64_t>(trials.size());
  const bool finished = RunTrials(
      trials.size(), [&](std::size_t i) { return countOf(trials[i]); }, counts, settings.threads,
      settings.monitor, tally);
  result.trials = tally.done;
  if (!finished) {
    result.outcome = Outcome::Cancelled;
    return result;
  }

  for (const auto& [t, count] : BestOfEachKind(trials, counts, own, countOf, result.trials)) {
    LayoutChoice c;
    c.start = t.start;
    c.method = plan.keepOffset ? OffsetMethod::NoTubeWindow
                               : (t.offset.ox != 0 || t.offset.oy != 0 ? OffsetMethod::Coordinates
                                                                       : OffsetMethod::None);
    c.offsetX = t.offset.ox;
    c.offsetY = t.offset.oy;
    if (plan.keepOffset && design.Offset() != OffsetMethod::NoTubeWindow) {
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
    if (d.TubesheetOD != 0) d.TubesheetOD = layout::ShortDecimal(design.TubesheetOD + moved, 15);
    if (d.BoltCircleDia != 0)
      d.BoltCircleDia = layout::ShortDecimal(design.BoltCircleDia + moved, 15);
  }
  d.ShellID = shellID;
  d.OuterTubeLimit = 0;
  return out;
}

namespace {

// The shell diameter of grid step k.
double ShellOfStep(std::int64_t k) { return static_cast<double>(k) / 1000.0; }

// The least shell-to-limit clearance on diameter: three baffle clearances,
// or a rear head's own (taken at no shell at all, where the floating heads'
// clearances are least).
double LeastClearance(const Design& whole) {
  const DesignData& design = whole.record;
  const double baffle = design.BaffleClearance != 0 ? design.BaffleClearance : 0.125;
  double clearance = 3 * baffle;
  if (whole.side && whole.side->bundle && whole.side->bundle->Head) {
    const design::BundleSettings& bundle = *whole.side->bundle;
    if (const std::optional<double> c =
            layout::ShellClearance(*bundle.Head, 0, baffle, bundle.ShellClearance))
      clearance = std::min(clearance, *c);
  }
  return clearance;
}

// The first grid step below which no shell can hold `tubes`: the positions
// of the layout do not depend on the shell (the offsets are fixed), except
// for the pitch (class B square patterns widen it at 12 in.) and the
// no-tube window's offset (at most half a row or a whole column); a tube
// needs its position within the limit circle, whose radius is at most
// (shell - least clearance) / 2.
std::int64_t LowerBoundStep(const Design& whole, std::int32_t tubes,
                            layout::PatternQuestions& answers) {
  const DesignData& design = whole.record;
  const double clearance = LeastClearance(whole);
  const bool window = design.Offset() == OffsetMethod::NoTubeWindow;
  const double r = static_cast<double>(design::ToSingle(static_cast<double>(design.TubeOD) / 2));
  // The pitch of shells up to 12 in. and of larger ones, each probed at a
  // shell of its own (first grid step, last grid step).
  struct Regime {
    double probe;
    std::int64_t first, last;
  };
  const Regime regimes[] = {{12, 1, 12'000},
                            {12 + kShellStep, 12'001, std::numeric_limits<std::int64_t>::max()}};
  double pitch = -1;
  std::int64_t bound = 1;
  for (const Regime& g : regimes) {
    Design probe = AtShell(whole, g.probe);
    const layout::PreparedPattern prepared = layout::Prepare(probe, answers);
    if (!prepared.Ready()) return 1;
    const layout::Lattice& lattice = prepared.lattice;
    if (prepared.record.TubePitch != pitch) {
      pitch = prepared.record.TubePitch;
      const double shift =
          window ? (design.WindowArea == 2 || design.WindowArea == 4 ? lattice.h : lattice.v / 2)
                 : 0;
      if (window) probe.record.SetOffset(OffsetMethod::None);
      double radius = std::sqrt((1.2 * tubes + 200) * lattice.h * lattice.v / 3.141592653589793) +
                      2 * lattice.h + shift;
      std::vector<double> q;
      for (int attempt = 0; attempt < 8; ++attempt, radius *= 2) {
        q.clear();
        for (const layout::Point& p : PositionsWithin(probe, radius, design.TubeOD, answers))
          q.push_back(std::hypot(p.x, p.y));
        if (q.size() > static_cast<std::size_t>(tubes)) break;
      }
      if (q.size() < static_cast<std::size_t>(tubes)) return 1;
      const double shell = layout::ShellLowerBound(std::move(q), tubes, shift, r, clearance);
      bound =
          std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(shell / kShellStep)) - 1, 1);
    }
    // No shell of an earlier regime holds the tubes.
    const std::int64_t k = std::max(bound, g.first);
    if (k <= g.last) return k;
  }
  return bound;
}

// The smallest standard size that holds the tubes, among those not below
// the bound (or not below the exact shell).
bool SmallestStandard(const Design& design, std::int32_t tubes,
                      const std::vector<double>& standardSizes, double bound,
                      const SearchSettings& settings, layout::PatternQuestions& answers,
                      Tally& tally, ShellSizeResult& result) {
  std::vector<double> sizes;
  for (double s : standardSizes)
    if (s >= bound || s >= result.exactShell) sizes.push_back(s);
  std::vector<std::int32_t> counts;
  if (!RunTrials(
          sizes.size(),
          [&](std::size_t i) { return layout::CountTubes(AtShell(design, sizes[i]), answers); },
          counts, settings.threads, settings.monitor, tally))
    return false;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    if (counts[i] >= tubes) {
      result.standardShell = sizes[i];
      result.standardCount = counts[i];
      break;
    }
  }
  return true;
}

}  // namespace

ShellSizeResult SmallestShell(const Design& design, std::int32_t tubes,
                              const std::vector<double>& standardSizes,
                              const SearchSettings& settings) {
  ShellSizeResult result;
  if (tubes < 1 || tubes > kMaxRequestedTubes) {
    result.outcome = Outcome::Refused;
    result.message = "Tube count must be 1 to " + std::to_string(kMaxRequestedTubes);
    return result;
  }
  layout::FixedAnswer answers(settings.yes);
  // The design must lay out at some shell: tried at its own (or 10 in.).
  const double own = design.record.ShellID;
  SetOutcome(result, ProbeDesign(AtShell(design, own > 0 ? own : 10), answers));
  if (!result) return result;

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
    if (!RunTrials(
            static_cast<std::size_t>(n),
            [&](std::size_t i) { return countAt(k0 + static_cast<std::int64_t>(i)); }, counts,
            settings.threads, settings.monitor, tally)) {
      result.trials = tally.done;
      result.outcome = Outcome::Cancelled;
      return result;
    }
    for (std::int64_t i = 0; i < n && !found; ++i) {
      const std::int32_t count = counts[static_cast<std::size_t>(i)];
      if (count < tubes) continue;
      result.exactShell = ShellOfStep(k0 + i);
      result.exactCount = count;
      result.countBelow = i > 0 ? counts[static_cast<std::size_t>(i - 1)] : below;
      if (i == 0 && k0 == first) {
        result.countBelow = countAt(first - 1);
        ++tally.done;
      }
      found = true;
    }
    below = counts.empty() ? below : counts.back();
  }
  result.trials = tally.done;
  if (!found) {
    result.outcome = Outcome::Refused;
    char buf[design::kMaxNumberText];
    const std::size_t len =
        design::FormatNumberTo(buf, ShellOfStep(last), design::NumberKind::Double);
    result.message =
        "No shell up to" + std::string(buf, len) + " in. holds " + std::to_string(tubes) + " tubes";
    return result;
  }
  if (!standardSizes.empty() && !SmallestStandard(design, tubes, standardSizes, ShellOfStep(first),
                                                  settings, answers, tally, result)) {
    result.trials = tally.done;
    result.outcome = Outcome::Cancelled;
    return result;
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
      SetOutcome(table, probe);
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
      counts, settings.threads, settings.monitor, tally);
  if (!finished) {
    table.outcome = Outcome::Cancelled;
    return table;
  }
  table.counts.resize(shells.size());
  for (std::size_t i = 0; i < counts.size(); ++i) table.counts[i / 4][i % 4] = counts[i];
  return table;
}

JobResult WriteTable(const std::string& path, const output::TubeCounts& table) {
  auto out = sys::CreateForWriting(path, sys::WriteMode::Replace);
  if (!out) return JobResult::Failure(out.error(), design::FailedStep::Write, path);
  (void)output::WriteTableText(**out, table);
  if (sys::Status s = (*out)->Close(); !s)
    return JobResult::Failure(s.error(), design::FailedStep::Write, path);
  return {};
}

}  // namespace perfo::jobs
