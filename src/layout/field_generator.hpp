#pragma once
// The tube field of the layout engine: the runs along the centre row and
// column and the rows of the four quadrants, in generation order, each hole
// and tie rod given to a field sink as it is reached; the tubes of each
// pass counted, the positions under the shell inlet, in a partition lane or
// taken out for a reason of their own left out, and the limit the lattice
// reached. Used by the pattern run (tube_pattern.cpp); lengths are inches.

#include <cmath>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "design/design_data.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/pass_plan.hpp"
#include "layout/prepared_pattern.hpp"
#include "layout/removed_tubes.hpp"
#include "layout/tie_rods.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/sys/result.hpp"

namespace perfo::layout {

// The tube field: the runs along the centre row and column and the quadrant
// rows, writing every hole and tie rod as it is reached.
class FieldGenerator {
 public:
  FieldGenerator(FieldSink& sink, OrdinateSource& ordinates, const design::DesignData& d,
                 const Lattice& lattice, PatternProgress& progress, const PassPlan& plan);

  void SetLimits(double xr, double xl, double yt, double yb);

  // Runs the whole field. Fails on a read of the ordinates or a count
  // beyond all reason; a failed sink just stops the runs.
  sys::Status Generate();

  std::int32_t Count() const { return n_; }
  const std::vector<std::int32_t>& PassTubes() const { return passTubes_; }
  // Tubes that would reach into the zone under the shell inlet are left out.
  void SetInletZone(const InletZone& zone);
  std::int32_t InletRemoved() const { return inletRemoved_; }

  // Tube positions to leave out for another reason than the inlet, by
  // position on a grid of a millionth of an inch.
  using TakenOutSet = std::map<std::pair<long long, long long>, RemovedReason>;
  static std::pair<long long, long long> KeyOf(double x, double y);
  void SetTakenOut(const TakenOutSet& set);
  std::int32_t TakenOutFor(RemovedReason reason) const;
  // Tube positions that a hole edit makes tie rods.
  void SetRodEdits(const TakenOutSet& set) { rodEdits_ = &set; }
  // Tube holes off the lattice, after the field: counted in their passes,
  // bounding nothing.
  void AddHoles(const std::vector<Point>& holes);
  // Marks tube holes already written as plugged.
  void MarkPlugged(const std::vector<Point>& holes);

  // The plan with each lane that took lines out drawn midway between the
  // outermost lines it took.
  PassPlan DrawnPlan() const;

  // The outer tube limit to store: 0 when no run position was placed;
  // otherwise the diameter the lattice positions reached (tie rods in
  // place of positions too, so a layout of tie rods alone keeps its limit
  // instead of taking the shell's on the next calculation), raised to the next value whose
  // double number text reads back as itself (a limit written 16 digits long
  // must not read back a hair smaller and drop the outermost holes on the
  // next calculation), and so far that every kept position still passes the
  // reach test against it.
  double StoredLimit() const;

 private:
  static double Distance(double x, double y) { return std::sqrt(x * x + y * y); }
  bool OutsideAt(double distance) const { return !(distance + r_ <= R_); }
  bool Outside(double x, double y) const { return OutsideAt(Distance(x, y)); }
  bool Stop() const { return sink_.Failed() || overLimit_; }

  // Every inside position of a run bounds the lattice, whether it becomes
  // a tube hole or a tie rod: a tie rod at the end of a row can be the
  // outermost position, and the next calculation must reach it again.
  void Reached(double centreDistance);
  // Whether the shell inlet or a pass-partition lane takes this position
  // out; notes where a lane does.
  bool Removed(double x, double y);

  std::optional<RemovedReason> TakenOutReason(double x, double y) const;

  bool UnderInlet(double x, double y) const;
  void TakenOutUnderInlet(double x, double y);

  // A position a partition lane took, or one under the shell inlet, is no
  // hole and does not bound the lattice.
  // `distance` is the position's distance from the centre.
  void Hole(double x, double y, double distance);
  void CountedHole(double x, double y);
  // A tie rod in place of a run's position.
  void RunRod(double x, double y, double distance);
  // A tie rod at a lane end: off the lattice, it does not bound it.
  void Rod(double x, double y) { sink_.TieRod(x, y); }

  // A run along the centre row (alongX) or the centre column: ends at the
  // first position outside the limit circle or beyond the run's extent
  // limit. With `endRods`, the last inside position before the run would
  // leave (looking along the axis only) becomes a tie rod.
  void AxisRun(double x, double y, double step, bool alongX, double limit, bool endRods);

  // Where the first row of the quadrant (sx, sy) starts and how far odd
  // rows are shifted. A lane start with no positive lane width starts as on
  // the centre lines.
  struct FirstRow {
    double x = 0, y = 0, shift = 0;
  };
  FirstRow FirstRowOf(int sx, int sy) const;
  sys::Status Quadrant(int sx, int sy);

  FieldSink& sink_;
  OrdinateSource& ordinates_;
  const design::DesignData& d_;
  PatternProgress& progress_;
  const PassPlan& plan_;
  bool removes_ = false;
  bool lanesSplit_ = false;  // lanes between passes: PassOf tells the pass
  std::optional<InletZone> inlet_;
  std::int32_t inletRemoved_ = 0;
  const TakenOutSet* takenOut_ = nullptr;
  const TakenOutSet* rodEdits_ = nullptr;
  std::int32_t takenOutCounts_[4] = {0, 0, 0, 0};
  std::vector<std::int32_t> passTubes_;
  // Per lane (the strips, then the split): the lowest and highest line taken.
  struct Span {
    double low = 0, high = 0;
    bool any = false;
  };
  std::vector<Span> spans_;
  double h_ = 0, v_ = 0, tube_ = 0, r_ = 0, R_ = 0, ox_ = 0, oy_ = 0, gv_ = 0, gh_ = 0,
         laneEnd_ = 0;
  double xr_ = 0, xl_ = 0, yt_ = 0, yb_ = 0;
  bool square_ = false;
  std::int32_t n_ = 0;
  double lmax_ = 0;
  double farthest_ = 0;  // the largest centre distance of a run position
  bool overLimit_ = false;
};

}  // namespace perfo::layout
