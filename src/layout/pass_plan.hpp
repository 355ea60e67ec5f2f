#pragma once
// Tube passes: where the pass-partition lanes of 1, 2, 4, 6 or 8 passes lie,
// which lattice lines each lane takes out of the tube field, and which pass
// every tube hole belongs to, in flow order.
//
// Quadrant arrangement: 2 passes divide the field by one centre lane; 4 by a
// cross of a horizontal and a vertical lane; 6 by a centre lane and two
// lanes across it at +-0.265 R'; 8 by the cross and two lanes parallel to
// the vertical one at +-0.404 R', R' = (outer tube limit - tube OD) / 2, the
// radius of the circle of tube centres (each pass then gets the same share
// of that circle). Ribbon arrangement: n - 1 parallel lanes placed so that
// the n strips of the circle have equal areas.
//
// A centre lane that the design's own lane start provides (pass-partition
// lanes with a width in that direction) is the engine's lane: the field
// beside it starts half a lane off the centre line, as always. Every other
// lane takes lattice lines out of the field: at 30 and 90 degrees the line
// nearest to the lane, at 45 and 60 degrees, whose lines lie closer than a
// pitch, the lines on both sides of it; and any line whose tubes would reach
// into the lane's width. Every such lane is at least as wide as its clear
// width between the tube walls: the side file's lane width, else the
// design's in that direction, else 5/8 in.
//
// Pass numbers, as the fluid goes: with a lane that halves the field, the
// first half (top, or left for a vertical one) is numbered along the lanes
// across it (left to right, or top to bottom), the second half back the other
// way; ribbons are numbered top to bottom, or left to right.
//
//   2 quadrant   4 quadrant   6 quadrant      8 quadrant
//   +-----+      +--+--+      +--+--+--+      +-+-+-+-+
//   |  1  |      |1 | 2|      |1 |2 | 3|      |1|2|3|4|
//   |-----|      |--+--|      |--+--+--|      |-+-+-+-|
//   |  2  |      |4 | 3|      |6 |5 | 4|      |8|7|6|5|
//   +-----+      +--+--+      +--+--+--+      +-+-+-+-+
//
// Lengths are inches, from the tubesheet centre.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "layout/layout_binding.hpp"
#include "platform/sys/result.hpp"

namespace perfo::layout {

struct Lattice;

// A horizontal lane runs along X at height `at`; a vertical one along Y.
enum class LaneAxis : std::uint8_t { Horizontal, Vertical };

struct PartitionLane {
  LaneAxis axis = LaneAxis::Horizontal;
  double at = 0;     // y of a horizontal lane, x of a vertical one
  double width = 0;  // between the tube walls
  // The engine's own centre lane (the field starts beside it); otherwise the
  // lane takes lattice lines out.
  bool engineLane = false;
  // Of a lane that takes lines out: the spacing of the lattice lines along
  // it, and whether only the nearest line goes (else all within a spacing).
  double lineSpacing = 0;
  bool nearestLineOnly = true;
  // A lane beyond the centre lanes, whose position the balancing of the
  // passes may move to a nearby lattice position (not kept in the pass file).
  bool further = false;
};

// The clear width of a pass-partition lane that neither the side file nor
// the design gives: a 3/8 in. partition plate and its gasket rib.
constexpr double kDefaultLaneWidth = 0.625;

struct PassPlan {
  std::int16_t passes = 1;
  design::PassArrangement arrangement = design::PassArrangement::Quadrant;
  // The lane that halves the field (quadrant arrangement), if any.
  std::optional<PartitionLane> split;
  // The lanes across the split or, for ribbons, the parallel lanes; sorted
  // by position.
  std::vector<PartitionLane> strips;

  bool RemovesLines() const;
  // Whether drawings show the partition lines: when lanes took lines out.
  // The design's own lanes lie on the centre lines, which drawings show
  // already, and their layouts stay as they always were.
  bool DrawsPartitionLines() const { return passes > 1 && RemovesLines(); }
};

// A partition lane's line across the outer tube limit circle of diameter
// `otl`: its two ends, or nothing when it misses the circle.
struct PartitionLine {
  double x1, y1, x2, y2;
};
std::optional<PartitionLine> PartitionChord(const PartitionLane& lane, double otl);
// Every lane of the plan (the split first) as its chord.
std::vector<PartitionLine> PartitionLines(const PassPlan& plan, double otl);

// The lane positions of the quadrant arrangement, as fractions of R'.
constexpr double kSixPassLane = 0.265;
constexpr double kEightPassLane = 0.404;

// The positions of the n - 1 lanes that cut a circle of radius 1 into n
// strips of equal area, ascending (solved by bisection).
std::vector<double> EqualAreaChords(int strips);

// The plan for a calculated design: `data` as the calculation normalised it
// (lane start, lanes, offsets, TEMA defaults filled in), `lattice` its
// lattice.
PassPlan PlanPasses(const design::DesignData& data, const design::PassSettings& settings,
                    const Lattice& lattice);

// Whether a lane that takes lines out takes the line at coordinate `across`
// (y for a horizontal lane, x for a vertical one) of a field of tubes of
// diameter `tube`.
bool LaneRemoves(const PartitionLane& lane, double across, double tube);
// Whether the plan takes the hole at (x, y) out of the field.
bool PlanRemoves(const PassPlan& plan, double x, double y, double tube);

// The pass (1 to passes) of a hole at (x, y).
int PassOf(const PassPlan& plan, double x, double y);

// The counts of a layout per pass, and their balance.
struct PassTable {
  std::vector<std::int32_t> tubes;  // tubes[i] is pass i + 1
  std::int32_t Total() const;
  // (max - min) / mean, 0 for no tubes.
  double Unbalance() const;
};
// Above this unbalance the table carries a warning.
constexpr double kUnbalanceLimit = 0.05;

// The table's lines: "Tubes per pass", one line a pass ("Pass 1:" and the
// count), the unbalance in per cent, and the warning when above the limit;
// with a plan, then where each lane that took lines out lies ("Vertical
// lane at x = -3.2813 in", as drawn).
std::vector<std::string> PassTableLines(const PassTable& table, const PassPlan* plan = nullptr);

// The pass file "PERFOGRA.PAS" beside the layout file: the plan of the last
// calculation and its tube count, so that the outputs know the passes of
// the holes they read, bound to the exact layout it belongs to. Written only
// for a design with a side file. Lines, each ended by CR LF:
//   Passes, n                       1, 2, 4, 6 or 8
//   Arrangement, Quadrant|Ribbon
//   TubeCount, n                    the tube holes of its layout
//   Split, AXIS, at , width , own   the halving lane (quadrant)
//   Strip, AXIS, at , width , own   the lanes across it, or the ribbon's
//   Layout, size , digest           the layouts it belongs to (last)
inline constexpr const char* kPassFileName = "PERFOGRA.PAS";

struct PassFile {
  PassPlan plan;
  std::int32_t tubeCount = 0;
  std::vector<LayoutDigest> layouts;  // the layouts it belongs to
};
// Writes the pass file's lines, its layouts last.
void WritePassLines(sys::OutputChannel& out, const PassFile& file);
// Writes the pass file (replaced only when complete).
sys::Status WritePassFile(const PassFile& file);

// Why a plan read from a file does not hold together (its lanes do not
// make its pass count: a halving lane and passes / 2 - 1 lanes across it
// for the quadrant arrangement, passes - 1 parallel lanes for ribbons, in
// order of position), or empty when it does. Every hole of a plan that
// holds together has a pass from 1 to its pass count.
std::string PlanHoldsTogether(const PassPlan& plan);

// What reading the pass file gave: the file when it belongs to the layout,
// nothing when there is none or it belongs to another layout; a file that
// does not hold together is not taken and `ignored` says why.
struct PassFileRead {
  std::optional<PassFile> file;
  std::string ignored;
};
// Parses pass-file lines: the file when it holds together (whatever layout
// it names), else why not. Fails only as the channel fails.
sys::Result<PassFileRead> ParsePassLines(sys::InputChannel& in);
// Reads the pass file for the layout of digest `layout` and `tubeCount`
// tube holes. Fails only as reading the file fails.
sys::Result<PassFileRead> ReadPassFile(const LayoutDigest& layout, std::int32_t tubeCount);
// Binds the pass file of the layout `from` to the layout `to` as well (a
// sort that wrote the same holes in another order). Nothing when there is
// no pass file of `from`. Fails as reading or writing it fails.
sys::Status RebindPassFile(const LayoutDigest& from, const LayoutDigest& to);

// The passes of the last layout: its tube holes (read from the layout file)
// counted per pass of its pass file's plan, or all in one pass when there
// is no pass file that belongs to it (`ignored` says why a file that does
// not hold together was not taken). A read failure names the file.
struct LayoutPasses {
  PassPlan plan;
  PassTable table;
  bool fromPassFile = false;
  std::string ignored;
};
struct LayoutPassesFailure {
  sys::ErrorCode error = sys::ErrorCode::None;
  std::string path;
};
LayoutPasses ReadLayoutPasses(LayoutPassesFailure& failure);
// The plan of the last layout alone, for the outputs that draw or number
// the passes and need no table: its pass file when that names the layout
// file's exact bytes (which fix its holes and their count), else one pass.
// The table is left empty. A read failure names the file.
LayoutPasses ReadLayoutPassPlan(LayoutPassesFailure& failure);

}  // namespace perfo::layout
