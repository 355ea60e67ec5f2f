#pragma once
// The shop outputs of the last calculated layout ("PERFOGRA.TMP" in the
// current directory): the drilling program with its estimate, the estimate
// alone, the hole table (CSV) and the vector drawing (SVG). Each file is
// written through the replace-on-success path, so a failure leaves an
// existing file as it was.

#include <string>
#include <vector>

#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"
#include "output/drill_program.hpp"
#include "output/shop_units.hpp"

namespace perfo::jobs {

struct DrillJobResult : JobResult {
  // When done: the estimate and its text lines.
  output::DrillEstimate estimate;
  std::vector<std::string> estimateLines;
};

// Writes the drilling program at `path` and estimates it. Settings that make
// no program are refused (the message says why) before any file is touched.
DrillJobResult MakeDrillProgram(const WorkFiles& files, const std::string& path,
                                const output::DrillSettings& settings);

// The drilling estimate of the layout with `settings` (refused as above).
DrillJobResult EstimateDrilling(const WorkFiles& files, const output::DrillSettings& settings);

// The hole table and the drawing at `path`, lengths in `units`; a layout
// with tube passes gets the pass column in the table and its partition
// lines in the drawing.
JobResult MakeHoleTable(const WorkFiles& files, const std::string& path, output::LengthUnit units);
JobResult MakeSvgDrawing(const WorkFiles& files, const std::string& path, output::LengthUnit units);

}  // namespace perfo::jobs
