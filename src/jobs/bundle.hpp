#pragma once
// The bundle report: the design laid out in the counting mode with the
// inputs of its side file, then what a designer checks beyond the
// tubesheet: the rear head's shell-to-bundle clearance, the U-bends, the
// tubes removed under the shell inlet with its entrance area and the TEMA
// limits, and the baffle windows counted exactly beside the textbook
// estimate. Only the parts whose inputs the side file sets are reported.

#include <cstdint>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "jobs/job_result.hpp"
#include "layout/tema_defaults.hpp"

namespace perfo::jobs {

struct BundleReportResult : JobResult {
  std::vector<std::string> lines;
  std::int32_t tubeCount = 0;  // of the layout the lines speak of
};

// Whether the side data sets any bundle input (a [bundle], [shell_inlet] or
// [baffles] table).
bool HasBundleInputs(const design::SideData& side);

// Lays out `design` (left as it is; no file is written) and reports on its
// bundle inputs; nothing to report for a design without side data. With a
// baffle stack in the [baffles] table the baffle checks follow (jobs/
// baffles.hpp), their tables "PFGBAFFL.TXT" found in the current directory
// or the first of `dataDirectories` that has one.
BundleReportResult BundleReport(const design::Design& design, layout::PatternQuestions& questions,
                                const std::vector<std::string>& dataDirectories);

}  // namespace perfo::jobs
