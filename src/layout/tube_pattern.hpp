#pragma once
// Calculate Pattern: from the design data, every tube hole of the tubesheet
// inside the outer tube limit, for the triangular, rotated triangular, square
// and rotated square lattices, on or off the centre lines or split by
// pass-partition lanes, shifted by coordinates or aligned to a no-tube
// window, with the tie rods in place of some holes. The whole geometry goes
// to the layout scratch file "PERFOGRA.TMP" in generation order: the centre
// row to the right and to the left, the centre column up and down, then the
// four quadrants row by row. Lengths are inches.
//
// The engine knows no screen: it asks its pitch question through
// PatternQuestions and reports the growing tube count through
// PatternProgress. The design data are changed only when the calculation
// completes; a refusal or a failure leaves them, and the last layout file, as
// they were.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "design/design_data.hpp"
#include "design/error_decision.hpp"
#include "layout/pass_plan.hpp"
#include "layout/prepared_pattern.hpp"
#include "layout/removed_tubes.hpp"
#include "layout/tema_defaults.hpp"
#include "platform/sys/error_code.hpp"

namespace perfo::layout {

// Told when the tube field begins (after the pitch question; the shell opens
// its progress window here) and the tube count after every tube hole (the
// count only grows, by one).
class PatternProgress {
 public:
  virtual ~PatternProgress() = default;
  virtual void FieldStarts() {}
  virtual void TubeCount(std::int32_t count) = 0;
};

// A progress sink that shows nothing.
class NoProgress final : public PatternProgress {
 public:
  void TubeCount(std::int32_t) override {}
};

// Where the tube field goes, hole by hole and rod by rod in generation
// order: the layout file's lines, or for the counting mode anything the
// caller wants to see of the positions (or nothing).
class FieldSink {
 public:
  virtual ~FieldSink() = default;
  virtual void TubeHole(double x, double y) = 0;
  virtual void TieRod(double x, double y) = 0;
  // A tube position taken out of the field (no hole, not counted): under
  // the shell inlet, a U-tube hole without its other leg, or a tube taken
  // out to hold the pass tolerance.
  virtual void TakenOut(double, double, RemovedReason) {}
  // A tube hole already written that a hole edit marks plugged or added.
  virtual void Marked(double, double, RemovedReason) {}
  // True once the sink takes nothing more: the runs stop.
  virtual bool Failed() const { return false; }
};

// A field sink that keeps nothing.
class NoField final : public FieldSink {
 public:
  void TubeHole(double, double) override {}
  void TieRod(double, double) override {}
};

// Where a failed calculation stopped.
enum class PatternStep { Calculation, LayoutFile, TieRodFile, PassFile, RemovedTubesFile };

struct PatternResult {
  PatternOutcome outcome = PatternOutcome::Done;
  // Refused: "Pattern too large: about N tube holes", "Type of Tube Pattern
  // must be 1 to 4", "Pattern Start must be 1 to 3".
  std::string message;
  // Failed: the error number, the step, and whether that step read or wrote
  // (for the error trap's decision).
  sys::ErrorCode error = sys::ErrorCode::None;
  PatternStep step = PatternStep::Calculation;
  design::FailedStep failedStep = design::FailedStep::Read;
  // Failed after the new layout was put in place (a work file of it could
  // not be put beside it); otherwise a failure leaves the last layout and
  // its work files as they were.
  bool layoutReplaced = false;
  // Done: the tube count and the results window's rows 4 to 9 ("O.T.L.:" ...).
  std::int32_t tubeCount = 0;
  std::array<std::string, 6> resultRows;
  // Done, for a design with tube passes: the tubes of each pass and the
  // plan as drawn (each lane midway between the lines it took out).
  std::optional<PassTable> passTable;
  PassPlan passPlan;
  // Done: the tube positions left out under the shell inlet, the U-tube
  // holes left out for want of their other leg, and the tubes taken out of
  // the larger passes to hold the pass tolerance.
  std::int32_t inletRemoved = 0;
  std::int32_t unpairedRemoved = 0;
  std::int32_t balanceRemoved = 0;
  // Done, with hole edits: the tube holes removed by hand, made tie rods
  // and added; the plugged holes (tube holes of the layout file); and the
  // edits that name no place of this layout (not applied, kept in the side
  // file).
  std::int32_t handRemoved = 0;
  std::int32_t handTieRods = 0;
  std::int32_t added = 0;
  std::vector<Point> plugged;
  std::vector<std::string> staleEdits;
};

// Runs the whole calculation of `design` in the current directory: writes
// "PERFOGRA.TMP" (under a temporary name, put in place only when complete)
// and, for its duration, "TRDATA.TMP". On Done, `design.record` holds the
// record as the calculation leaves it: the filled-in defaults, the
// normalised choices, the window's offset and the reached outer tube limit.
//
// With side data the partition lanes of the passes take their lattice lines
// out, every hole is counted in its pass, and the pass file "PERFOGRA.PAS"
// is written beside the layout; without, any pass file of an earlier layout
// is removed (when it may be written). The bundle inputs apply too (a U-tube
// bundle's bend lane, a floating head's shell-to-bundle clearance for an
// outer tube limit left to the program, the tubes left out under the shell
// inlet): the tubes taken out under the inlet go to "PERFOGRA.INL" beside
// the layout (layout/removed_tubes.hpp); a layout that takes none out
// removes an earlier one the same way. The work files are written to disk
// before the layout goes in place and put beside it after, each bound to
// its bytes: a failure or a stop at any point leaves the last layout with
// its own work files, or the new layout with its own or none.
//
// Before the layout the passes are settled on trial fields in the counting
// mode: the further lanes are moved to their balanced positions (unless the
// side file asks for the rule's), a design whose lanes leave a pass without
// tubes is refused ("8 passes need at least ..."), a U-tube bundle's holes
// without their other leg are left out, and with a pass tolerance the tubes
// that hold it are taken out of the larger passes; these go to the
// removed-tubes file with their reason.
PatternResult CalculatePattern(design::Design& design, PatternQuestions& questions,
                               PatternProgress& progress);

// The counting mode: the same calculation as CalculatePattern, in the same
// steps and with the same numbers, writing no file at all (the tie-rod
// ordinates are kept in memory as the ordinate file gives them back, and the
// field goes to `field` instead of the layout file). Shows no progress. The
// outcomes are those of CalculatePattern without the file failures; on Done
// `design.record` is the record as the calculation leaves it and `tubeCount`
// is what Calculate Pattern counts (the result rows are left empty).
// Reentrant: many counts may run at once on different threads.
PatternResult CountPattern(design::Design& design, PatternQuestions& questions, FieldSink& field);
// The tube count of `design`, or -1 when the calculation would not be done.
std::int32_t CountTubes(const design::Design& design, PatternQuestions& questions);

// "Tube Count:" and the count's single-precision text form.
std::string TubeCountText(std::int32_t count);
// The results rows 4 to 9 for a calculated record.
std::array<std::string, 6> ResultRows(const design::DesignData& data);

}  // namespace perfo::layout
