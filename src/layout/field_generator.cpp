#include "layout/field_generator.hpp"

#include <algorithm>

#include "design/number_text.hpp"
#include "design/single.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using design::NumberKind;
using design::PatternStart;
using design::PatternType;
using design::ToSingle;

// A count far beyond any accepted estimate means the estimate was wrong;
// the field stops there rather than fill the disk.
constexpr std::int32_t kHoleCountLimit = 2 * static_cast<std::int32_t>(kMaxEstimatedHoles) + 1000;

double Wide(float f) { return static_cast<double>(f); }

bool Finite(double v) { return std::isfinite(v); }

}  // namespace

FieldGenerator::FieldGenerator(FieldSink& sink, OrdinateSource& ordinates, const DesignData& d,
                               const Lattice& lattice, PatternProgress& progress,
                               const PassPlan& plan)
    : sink_(sink), ordinates_(ordinates), d_(d), progress_(progress), plan_(plan) {
  removes_ = plan.RemovesLines();
  lanesSplit_ = plan.split || !plan.strips.empty();
  passTubes_.assign(static_cast<std::size_t>(plan.passes), 0);
  spans_.assign(plan.strips.size() + 1, Span{});
  h_ = lattice.h;
  v_ = lattice.v;
  tube_ = Wide(d.TubeOD);
  r_ = Wide(ToSingle(tube_ / 2));
  R_ = d.OuterTubeLimit / 2;
  ox_ = d.OffsetX;
  oy_ = d.OffsetY;
  square_ = d.Pattern() == PatternType::Square;
  if (d.Start() == PatternStart::PassPartitionLanes) {
    if (d.VerticalLane != 0) gv_ = (tube_ + d.VerticalLane) / 2;
    if (d.HorizontalLane != 0) gh_ = (tube_ + d.HorizontalLane) / 2;
  }
  laneEnd_ = LaneEndDistance(d.ShellID, d.BaffleClearance, d.TieRodDia);
}

void FieldGenerator::SetLimits(double xr, double xl, double yt, double yb) {
  xr_ = xr;
  xl_ = xl;
  yt_ = yt;
  yb_ = yb;
}

sys::Status FieldGenerator::Generate() {
  const PatternStart start = d_.Start();
  const std::int16_t rods = d_.TieRodCount;
  const bool rowEnds = CentreRowEndsHoldTieRods(rods);
  const bool columnEnds = CentreColumnEndsHoldTieRods(rods);
  // A square pattern off the centre lines has no hole on either line.
  if (!(square_ && start == PatternStart::OffCentreLines)) {
    // The centre row to the right; a horizontal lane replaces it, with a
    // tie rod at the lane's end.
    if (gh_ != 0) {
      if (gh_ > 0 && oy_ == 0 && rowEnds) Rod(laneEnd_, oy_);
    } else {
      double x = ox_;
      if (gv_ > 0) x = gv_ + ox_;
      if (start == PatternStart::OffCentreLines) x = h_ / 2 + ox_;
      AxisRun(x, oy_, h_, true, xr_, rowEnds);
    }
    // The centre row to the left.
    if (d_.HorizontalLane != 0) {
      if (gh_ > 0 && oy_ == 0 && rowEnds) Rod(-laneEnd_, oy_);
    } else {
      double x = -h_ + ox_;
      if (gv_ > 0) x = -gv_ + ox_;
      if (start == PatternStart::OffCentreLines) x = -h_ / 2 + ox_;
      AxisRun(x, oy_, -h_, true, xl_, rowEnds);
    }
    // A vertical lane replaces the centre column, with tie rods at its
    // ends (on the vertical centre line whatever the X offset).
    if (gv_ > 0 && oy_ == 0 && columnEnds) {
      Rod(0, laneEnd_);
      Rod(0, -laneEnd_);
    }
    if (gv_ == 0) {
      // Staggered lattices: the column supplies the on-axis hole of
      // every second row.
      const double t = square_ ? v_ : 2 * v_;
      double y = t + oy_;
      if (start == PatternStart::OffCentreLines) y = t / 2 + oy_;
      if (gh_ > 0) y = gh_ + oy_;
      AxisRun(ox_, y, t, false, yt_, columnEnds);
      y = -t + oy_;
      if (start == PatternStart::OffCentreLines) y = -t / 2 + oy_;
      if (gh_ > 0) y = -gh_ + oy_;
      AxisRun(ox_, y, -t, false, yb_, columnEnds);
    }
  }
  static constexpr int kSigns[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (const auto& s : kSigns) {
    if (sink_.Failed()) break;
    sys::Status st = Quadrant(s[0], s[1]);
    if (!st) return st;
    if (overLimit_) return sys::Unexpected(sys::ErrorCode::Overflow);
  }
  return {};
}

void FieldGenerator::SetInletZone(const InletZone& zone) {
  inlet_ = zone;
  removes_ = true;
}

std::pair<long long, long long> FieldGenerator::KeyOf(double x, double y) {
  return {std::llround(x * 1e6), std::llround(y * 1e6)};
}

void FieldGenerator::SetTakenOut(const TakenOutSet& set) {
  takenOut_ = &set;
  if (!set.empty()) removes_ = true;
}

std::int32_t FieldGenerator::TakenOutFor(RemovedReason reason) const {
  return takenOutCounts_[static_cast<std::size_t>(reason)];
}

void FieldGenerator::AddHoles(const std::vector<Point>& holes) {
  for (const Point& h : holes) {
    if (Stop()) return;
    CountedHole(h.x, h.y);
    sink_.Marked(h.x, h.y, RemovedReason::Added);
  }
}

void FieldGenerator::MarkPlugged(const std::vector<Point>& holes) {
  for (const Point& h : holes) sink_.Marked(h.x, h.y, RemovedReason::Plugged);
}

PassPlan FieldGenerator::DrawnPlan() const {
  PassPlan drawn = plan_;
  auto centre = [](PartitionLane& l, const Span& s) {
    if (!l.engineLane && s.any) l.at = (s.low + s.high) / 2;
  };
  if (drawn.split) centre(*drawn.split, spans_.back());
  for (std::size_t i = 0; i < drawn.strips.size(); ++i) centre(drawn.strips[i], spans_[i]);
  return drawn;
}

double FieldGenerator::StoredLimit() const {
  if (!(lmax_ > 0)) return 0;
  for (int units = 0; units < 64; ++units) {
    const double limit = design::DoubleDigitsCeiling(lmax_, units);
    if (!(farthest_ + r_ <= limit / 2)) continue;
    char text[design::kMaxNumberText];
    const std::size_t size = design::FormatNumberTo(text, limit, NumberKind::Double);
    bool overflow = false;
    // The text of a positive value starts with its blank sign position.
    if (size > 1 &&
        design::ConvertNumberItem(std::string_view(text + 1, size - 1), &overflow) == limit)
      return limit;
  }
  return lmax_;
}

void FieldGenerator::Reached(double centreDistance) {
  const double distance = std::fabs(centreDistance);
  const double reach = 2 * distance + tube_;
  if (reach > lmax_) lmax_ = reach;
  if (distance > farthest_) farthest_ = distance;
}

bool FieldGenerator::Removed(double x, double y) {
  if (!removes_) return false;
  bool removed = false;
  if (UnderInlet(x, y)) return true;
  auto note = [&](const PartitionLane& l, Span& s) {
    const double across = l.axis == LaneAxis::Horizontal ? y : x;
    if (!LaneRemoves(l, across, tube_)) return;
    removed = true;
    if (!s.any || across < s.low) s.low = across;
    if (!s.any || across > s.high) s.high = across;
    s.any = true;
  };
  if (plan_.split) note(*plan_.split, spans_.back());
  for (std::size_t i = 0; i < plan_.strips.size(); ++i) note(plan_.strips[i], spans_[i]);
  return removed || TakenOutReason(x, y);
}

std::optional<RemovedReason> FieldGenerator::TakenOutReason(double x, double y) const {
  if (!takenOut_ || takenOut_->empty()) return std::nullopt;
  const auto found = takenOut_->find(KeyOf(x, y));
  if (found == takenOut_->end()) return std::nullopt;
  return found->second;
}

bool FieldGenerator::UnderInlet(double x, double y) const {
  return inlet_ && TubeInZone(*inlet_, x, y, tube_);
}

void FieldGenerator::TakenOutUnderInlet(double x, double y) {
  ++inletRemoved_;
  sink_.TakenOut(x, y, RemovedReason::UnderInlet);
}

void FieldGenerator::Hole(double x, double y, double distance) {
  if (Removed(x, y)) {
    if (UnderInlet(x, y)) {
      TakenOutUnderInlet(x, y);
    } else if (const std::optional<RemovedReason> reason = TakenOutReason(x, y)) {
      ++takenOutCounts_[static_cast<std::size_t>(*reason)];
      sink_.TakenOut(x, y, *reason);
    }
    return;
  }
  if (rodEdits_ && !rodEdits_->empty() && rodEdits_->count(KeyOf(x, y))) {
    RunRod(x, y, distance);
    return;
  }
  CountedHole(x, y);
  Reached(distance);
}

void FieldGenerator::CountedHole(double x, double y) {
  if (!passTubes_.empty()) {
    // Without a lane between passes every tube is in the first.
    const int pass = lanesSplit_ ? PassOf(plan_, x, y) : 1;
    ++passTubes_[static_cast<std::size_t>(pass - 1)];
  }
  sink_.TubeHole(x, y);
  ++n_;
  if (n_ >= kHoleCountLimit) overLimit_ = true;
  progress_.TubeCount(n_);
}

void FieldGenerator::RunRod(double x, double y, double distance) {
  sink_.TieRod(x, y);
  Reached(distance);
}

void FieldGenerator::AxisRun(double x, double y, double step, bool alongX, double limit,
                             bool endRods) {
  if (step == 0 || !Finite(step)) return;
  for (;;) {
    const double c = alongX ? x : y;
    const double distance = Distance(x, y);
    if (OutsideAt(distance) || !(std::fabs(c) <= limit)) return;
    const double nextAbs = std::fabs(c + step);
    if (endRods && (nextAbs + r_ > R_ || nextAbs > limit)) {
      if (!Removed(x, y)) {
        RunRod(x, y, distance);
      } else if (UnderInlet(x, y)) {
        // No rod under the inlet nozzle either.
        TakenOutUnderInlet(x, y);
      } else if (oy_ == 0) {
        // A partition lane took the row or column: the rod goes to the
        // lane's end, as beside the design's own lanes.
        if (alongX) {
          Rod(step > 0 ? laneEnd_ : -laneEnd_, oy_);
        } else {
          Rod(0, step > 0 ? laneEnd_ : -laneEnd_);
        }
      }
    } else {
      Hole(x, y, distance);
    }
    if (Stop()) return;
    double& moving = alongX ? x : y;
    const double next = moving + step;
    if (next == moving) return;
    moving = next;
  }
}

FieldGenerator::FirstRow FieldGenerator::FirstRowOf(int sx, int sy) const {
  const double H = sx * h_;
  const double V = sy * v_;
  const double Gv = sx * gv_;
  const double Gh = sy * gh_;
  const PatternStart start = d_.Start();
  double x0 = square_ ? H + ox_ : H / 2 + ox_;
  double y0 = V + oy_;
  double s0 = H / 2;
  if (start == PatternStart::PassPartitionLanes) {
    if (d_.HorizontalLane > 0) {
      x0 = H + ox_;
      y0 = Gh + oy_;
      s0 = -H / 2;
    }
    if (d_.VerticalLane > 0) {
      x0 = square_ ? Gv + ox_ : H / 2 + Gv + ox_;
      y0 = V + oy_;
      s0 = -H / 2;
    }
    if (d_.HorizontalLane > 0 && d_.VerticalLane > 0) {
      x0 = Gv + ox_;
      y0 = Gh + oy_;
      s0 = H / 2;
    }
  }
  if (start == PatternStart::OffCentreLines) {
    x0 = square_ ? H / 2 + ox_ : H + ox_;
    y0 = square_ ? V / 2 + oy_ : V + oy_;
    s0 = -H / 2;
  }
  if (square_) s0 = 0;
  return {x0, y0, s0};
}

sys::Status FieldGenerator::Quadrant(int sx, int sy) {
  const double H = sx * h_;
  const double V = sy * v_;
  const double xLimit = sx > 0 ? xr_ : xl_;
  const double yLimit = sy > 0 ? yt_ : yb_;
  const FirstRow first = FirstRowOf(sx, sy);
  const double x0 = first.x, y0 = first.y, s0 = first.shift;

  // Each quadrant reads the ordinates afresh.
  OrdinateSource& ordinates = ordinates_;
  sys::Status st = ordinates.Open();
  if (!st) return st;
  sys::Result<std::optional<double>> e = ordinates.Next();
  if (!e) return sys::Unexpected(e.error());
  std::optional<double> E = *e;

  const bool rowsMove = V != 0 && Finite(V);
  int owedRods = 0;
  double previousY = 0;
  for (std::int64_t j = 0;; ++j) {
    const double y = y0 + static_cast<double>(j) * V;
    const double xs = j % 2 == 0 ? x0 : x0 + s0;
    if (Outside(xs, y) || !(std::fabs(y) <= yLimit)) break;
    if (j > 0 && (!rowsMove || y == previousY)) break;
    previousY = y;
    if (H == 0 || !Finite(H)) {
      if (!rowsMove) break;
      continue;
    }
    const double ay = std::fabs(y);
    // A row at a tie-rod ordinate ends in a tie rod.
    const auto rodOrdinate = [&] { return E && (std::fabs(*E - ay) < tube_ || ay == *E); };
    bool rodRow = rodOrdinate();
    for (double x = xs;;) {
      const double distance = Distance(x, y);
      if (OutsideAt(distance) || !(std::fabs(x) <= xLimit)) break;
      const double next = x + H;
      bool rod = false;
      if (rodRow) rod = Outside(next, y) || std::fabs(next) > xLimit;
      bool readNext = rod;
      if (removes_) {
        // A rod due in a line that a partition lane took goes to the
        // next row end.
        const bool rowEnd = Outside(next, y) || std::fabs(next) > xLimit;
        if (Removed(x, y)) {
          if (rod) ++owedRods;
          rod = false;
        } else if (rowEnd && !rod && owedRods > 0) {
          rod = true;
          --owedRods;
        }
      }
      if (rod) {
        RunRod(x, y, distance);
      } else {
        Hole(x, y, distance);
      }
      if (readNext) {
        e = ordinates.Next();
        if (!e) return sys::Unexpected(e.error());
        E = *e;
        rodRow = rodOrdinate();
      }
      if (Stop() || next == x) break;
      x = next;
    }
    if (Stop() || !rowsMove) break;
  }
  return ordinates.Close();
}

}  // namespace perfo::layout
