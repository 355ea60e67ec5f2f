#pragma once
// Tubesheet Data: the design laid out in the counting mode (no file
// written), then the numbers a tubesheet thickness calculation asks for,
// from the exact layout, with their units and the rules they come from:
// TEMA's shear perimeter, area and ligament efficiency, ASME VIII-1 UHX-11.5.1's
// radius to the outermost tube, lane area and effective ligament, EN 13445-3
// clause 13's untubed rim conditions, and with a pressure and a stress in
// the side file's [tubesheet] table TEMA's bending and shear thicknesses.

#include <string>
#include <vector>

#include "design/design.hpp"
#include "jobs/job_result.hpp"
#include "layout/tema_defaults.hpp"
#include "layout/tubesheet_analysis.hpp"

namespace perfo::jobs {

struct TubesheetResult : JobResult {
  layout::TubesheetData data;
  // The report: a title, then the numbers grouped by rule, each line with
  // its unit; then the warnings.
  std::vector<std::string> lines;
  // Each warning alone (also at the end of `lines`).
  std::vector<std::string> warnings;
};

// Lays out `design` (left as it is) and analyses its tubesheet. Refused
// for a layout without tubes; fails as the counting mode does.
TubesheetResult TubesheetReport(const design::Design& design, layout::PatternQuestions& questions);

// The analysis as one JSON object for scripts, lengths in inches: tubes,
// pitch, tube_od, C, A, DL, eta, ro, Do, AL, mu, p_star, d_star, mu_star,
// rim_ratio_max, rim_ratio_min, en13445_applies and en13445_reason, and
// with a pressure and a stress given bending_thickness and
// shear_thickness; then the warnings as an array of texts.
std::string TubesheetJson(const TubesheetResult& result);

}  // namespace perfo::jobs
