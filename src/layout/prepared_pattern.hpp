#pragma once
// The preparation of a layout: the design as the layout engine lays it out.
// From the whole design (the record and its side data) it takes the pattern
// start (a lane start without lanes starts on the centre lines, a U-tube
// bundle keeps its bend lane), the offsets of the chosen method, a floating
// head's shell-to-bundle clearance, the TEMA defaults, the lattice, the
// no-tube window's offset and extent limit, the pass plan and the zone under
// the shell inlet; or it refuses the design. Calculate Pattern, the counting
// mode and every "record as calculated" the outputs and the sizing searches
// show come from this one step. Lengths are inches.

#include <cstdint>
#include <optional>
#include <string>

#include "design/design.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/pass_plan.hpp"
#include "layout/tema_defaults.hpp"
#include "platform/sys/error_code.hpp"

namespace perfo::layout {

// The lattice of a pattern type: h between neighbouring holes of a row, v
// between neighbouring rows, every second row shifted by h / 2 when
// staggered. The rotated square is the square turned by 45 degrees, with the
// pitch between neighbouring holes.
struct Lattice {
  double h = 0;
  double v = 0;
  bool staggered = false;
};
// Nothing for a pattern type outside 1 to 4.
std::optional<Lattice> LatticeFor(std::int16_t patternType, double pitch);

// About how many holes a limit radius holds: pi R^2 / (h v).
double EstimatedHoleCount(double radius, const Lattice& lattice);

// Above this estimate (or when it is not finite) a pattern is refused.
constexpr double kMaxEstimatedHoles = 10'000'000;

// The placing of a no-tube window: a band of the window size inside the
// shell on one side (area 1 top, 2 left, 3 bottom, 4 right), to which the
// field's outermost row or column is aligned. a, k and b are held in single
// precision.
struct NoTubeWindow {
  float a = 0;       // centre of the outermost row or column allowed
  float k = 0;       // whole half-rows (rows: 2a / v) or columns (a / h) to it
  float b = 0;       // the offset that puts a lattice line through a
  double limit = 0;  // the extent limit on that side
  double offsetX = 0;
  double offsetY = 0;
  int side = 0;  // 1 top, 2 left, 3 bottom, 4 right; 0 for another area
};
// `data` as normalised for the calculation (pattern start, lanes).
NoTubeWindow PlaceNoTubeWindow(const design::DesignData& data, const Lattice& lattice);

enum class PatternOutcome {
  Done,              // the layout file is written, the record updated
  InsufficientData,  // tubesheet, shell or tube diameter 0: nothing done
  Refused,           // the design has no pattern (message says why)
  Failed,            // a file or number error ended the command
};

// The refusal of a design whose choices name no pattern (pattern type, pattern
// start after the lane normalisation), or nothing.
std::optional<std::string> PatternChoiceRefusal(const design::DesignData& data);

// How far the runs of the field may reach from the centre lines on each
// side: the limit circle's radius, or on the no-tube window's side its limit.
struct FieldExtent {
  double right = 0, left = 0, top = 0, bottom = 0;
};

// The design as the engine lays it out, or why it lays out nothing.
struct PreparedPattern {
  // Done: ready to lay out. InsufficientData; Refused with `message`;
  // Failed with `error` (a number beyond what the layout file holds).
  PatternOutcome outcome = PatternOutcome::Done;
  std::string message;
  sys::ErrorCode error = sys::ErrorCode::None;
  // The record as laid out: the normalised choices, the offsets of the
  // method (the window's own offset), the floating head's limit, the TEMA
  // defaults filled in. The outer tube limit is the one the field is
  // generated against (the calculation then stores the one it reached).
  design::DesignData record;
  Lattice lattice;
  FieldExtent extent;
  // A design with a side file: its pass plan (one pass without lanes when
  // the side file names none).
  std::optional<PassPlan> passes;
  // The zone under the shell inlet whose tubes are left out.
  std::optional<InletZone> inlet;
  bool Ready() const { return outcome == PatternOutcome::Done; }
};

// Prepares `design` for a layout, asking the pitch question through
// `questions` when the TEMA rules have one.
PreparedPattern Prepare(const design::Design& design, PatternQuestions& questions);

}  // namespace perfo::layout
