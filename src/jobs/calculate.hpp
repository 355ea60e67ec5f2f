#pragma once
// Calculate Pattern as both front ends run it: the layout engine over the
// record, writing "PERFOGRA.TMP" in the current directory, with the result
// in the front ends' terms. The pitch question and the progress go through
// the engine's interfaces, which each front end implements its own way.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"
#include "layout/design_check.hpp"
#include "layout/tema_defaults.hpp"
#include "layout/tube_pattern.hpp"

namespace perfo::jobs {

// A value a calculation filled in: a field that was 0 before it, and the
// value the calculation left there.
struct FilledValue {
  int field = -1;  // 0-based
  double value = 0;
  friend bool operator==(const FilledValue&, const FilledValue&) = default;
};

struct CalculationResult : JobResult {
  std::int32_t tubeCount = 0;
  std::array<std::string, 6> resultRows;  // the results window's rows
  // A design with tube passes: the tubes of each pass and the plan as drawn.
  std::optional<layout::PassTable> passTable;
  layout::PassPlan passPlan;
  // The tubes left out beside the lanes: under the shell inlet, U-tube
  // holes without their other leg, and tubes taken out to hold the pass
  // tolerance.
  std::int32_t inletRemoved = 0;
  std::int32_t unpairedRemoved = 0;
  std::int32_t balanceRemoved = 0;
  // The hole edits applied (tube holes removed, made tie rods, added, and
  // the plugged holes), and those that name no place of this layout.
  std::int32_t handRemoved = 0;
  std::int32_t handTieRods = 0;
  std::int32_t added = 0;
  std::vector<layout::Point> plugged;
  std::vector<std::string> staleEdits;
  // "2 edits name no place of this layout: 40-1, 40-2", or nothing.
  std::optional<std::string> StaleEditsText() const;
  // The lines the results show after the tube count: the pass table with
  // its lanes, and the tubes left out for the passes and the U-bends.
  std::vector<std::string> PassLines() const;
  // Done: the entered values the rules changed ("Tube Pitch: entered 1,
  // set to .9375 by the class C rule"), and the values filled in where the
  // design had 0 (the choices not counted).
  std::vector<layout::ChangedValue> changedValues;
  std::vector<FilledValue> filledValues;
  // Failed after the new layout was in place: a work file of it (the pass
  // file, the removed tubes) could not be put beside it.
  bool layoutReplaced = false;
};

// The values filled in by calculations and not entered since: those the
// last calculation filled in (`now`), and those an earlier one filled in
// (`earlier`) that the record still held when the last began, with the
// value the last left there.
std::vector<FilledValue> StillFilled(const std::vector<FilledValue>& earlier,
                                     const design::DesignData& entered,
                                     const design::DesignData& calculated,
                                     const std::vector<FilledValue>& now);

// Reset Computed Values: sets back to 0 each value of `filled` that
// `record` still holds (a value typed over it since stays), so that the
// next calculation takes it afresh. Returns the fields set back.
std::vector<int> ResetFilledValues(const std::vector<FilledValue>& filled,
                                   design::DesignData& record);

// Whether a layout in the counting mode was laid out; when not, `result`
// says why: InsufficientData, Refused with the engine's message, or Failed
// with its error.
bool CountLaidOut(const layout::PatternResult& laid, JobResult& result);

// Runs the calculation of the whole design (with its side data: the tube
// passes and the pass file beside the layout, the bundle inputs). Done: the
// record holds the design as calculated (defaults filled in, the outer tube
// limit reached) and the layout file is complete. A failure names the
// layout file or the tie-rod ordinate file whose step failed, or no file at
// all when the calculation itself overflowed; the record and the last
// layout file are then unchanged.
CalculationResult Calculate(const WorkFiles& files, design::Design& design,
                            layout::PatternQuestions& questions, layout::PatternProgress& progress);

}  // namespace perfo::jobs
