#pragma once
// Sizing: the questions a designer brings first. How many tubes does this
// shell take at most (the layout choices that keep the design's intent: the
// first tube on or off the centre lines and a coordinate offset of the whole
// pattern)? What is the smallest shell inside diameter that takes N tubes,
// with everything else of the design kept? How many tubes does each standard
// shell take, for each pattern type? Every count is the layout engine's own
// (its counting mode on the whole design: the TEMA defaults, tie rods,
// lanes, no-tube window, clearances, rear head, shell inlet and tube passes
// as Calculate Pattern applies them), so that a design written
// from a result calculates to the count shown. Trial layouts run on all
// cores; a long search reports its progress and can be cancelled. Lengths
// are inches.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "jobs/job_result.hpp"
#include "jobs/trial_runs.hpp"
#include "layout/tema_defaults.hpp"
#include "output/tube_count_table.hpp"

namespace perfo::jobs {

struct SearchSettings {
  bool yes = false;                  // the answer to a pitch question
  int threads = 0;                   // 0: one per core
  SearchMonitor* monitor = nullptr;  // may be null
};

// One layout choice of Maximize Tube Count and its count.
struct LayoutChoice {
  design::PatternStart start = design::PatternStart::OnCentreLines;
  // None or Coordinates (with the offsets), or the no-tube window, which
  // sets the offset itself.
  design::OffsetMethod method = design::OffsetMethod::None;
  double offsetX = 0;
  double offsetY = 0;
  std::int32_t tubeCount = 0;
};
// "1st Tube on C/L, no offset", "1st Tube off C/L, offset X .125 Y -.25",
// "Pass Partition Plate, offset X .1 Y 0", "1st Tube on C/L, no-tube window".
std::string ChoiceText(const LayoutChoice& choice);

// The results of the searches are job results: Done, InsufficientData,
// Refused (the design or the request has no answer; `message` says why) or
// Cancelled by the monitor.
struct MaxCountResult : JobResult {
  LayoutChoice entered;            // the design as entered
  std::vector<LayoutChoice> best;  // best first: the best of each kind of setting
  std::int64_t trials = 0;         // trial layouts counted
  std::string how;                 // which choices were open (for the report)
};

// Tries the choices that leave the design's intent alone: with no
// pass-partition lanes and no no-tube window, the first tube on and off the
// centre lines, each with every coordinate offset of the pattern within one
// lattice cell at which the count can change (where two lattice positions
// lie on the limit circle at once, or one as the offset moves along an
// axis); with a horizontal lane (or a U-tube bundle's bend lane) only
// offsets along X (the lane stays on the centre line), with a vertical lane
// only along Y, with both lanes none; with a no-tube window (which sets the
// offset itself) or tube passes (whose partition lanes stay where they are,
// with the offset as entered) only the pattern start. Ties go to the
// simpler setting: no offset, then an offset along one axis, then the
// smaller offset; offsets are short decimals that read back to the same
// count.
MaxCountResult MaximizeTubeCount(const design::Design& design, const SearchSettings& settings);
// The design with a choice applied (pattern start, offset method, offsets;
// with the no-tube window only the start; a U-tube bundle keeps the start as
// entered, its bend lane sets the start itself).
design::Design WithChoice(const design::Design& design, const LayoutChoice& choice);

// The design at another shell inside diameter: the tubesheet and bolt-circle
// diameters moved by the same amount, the outer tube limit 0 (taken from the
// shell), every other field as it is (so that the defaults left to the
// program are taken afresh for the new shell).
design::Design AtShell(const design::Design& design, double shellID);

// The resolution of the exact minimum shell.
constexpr double kShellStep = 0.001;
// The largest tube count a shell search takes.
constexpr std::int32_t kMaxRequestedTubes = 1'000'000;

struct ShellSizeResult : JobResult {
  double exactShell = 0;                // the smallest shell, a multiple of 0.001 in.
  std::int32_t exactCount = 0;          // its count (>= N)
  std::int32_t countBelow = 0;          // the count 0.001 in. smaller (< N)
  std::optional<double> standardShell;  // the smallest standard size, when asked and found
  std::int32_t standardCount = 0;
  std::int64_t trials = 0;
};

// The smallest shell inside diameter (to 0.001 in.) whose layout holds at
// least `tubes` tubes, and with `standardSizes` (ascending) the smallest of
// those sizes that does. The count is not monotone in the shell (the TEMA
// clearance and tie-rod defaults step with it, the no-tube window moves the
// offset), so the search proves a lower bound from the lattice positions
// and then counts every 0.001 in. step upwards from it.
ShellSizeResult SmallestShell(const design::Design& design, std::int32_t tubes,
                              const std::vector<double>& standardSizes,
                              const SearchSettings& settings);

// The table (output/tube_count_table.hpp writes it as text and CSV).
struct TubeCountTable : JobResult, output::TubeCounts {};

// The tube count of each shell for each of the four pattern types, the
// design's other values kept (AtShell).
TubeCountTable CountTable(const design::Design& design, const std::vector<double>& shells,
                          const SearchSettings& settings);
// Writes the table's text to a file (CR LF lines, the file replaced only
// when complete).
JobResult WriteTable(const std::string& path, const output::TubeCounts& table);

// Whether any pattern type of the table asks a pitch question, and the first
// such question.
std::optional<layout::PitchQuestion> TablePitchQuestion(const design::DesignData& design);

}  // namespace perfo::jobs
