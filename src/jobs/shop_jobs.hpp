#pragma once
// The shop outputs of the last calculated layout ("PERFOGRA.TMP" in the
// current directory): the drilling program with its estimate, the estimate
// alone, the hole table (CSV), the vector drawing (SVG) and the solid for
// CAD (STEP). Each file is
// written through the replace-on-success path, so a failure leaves an
// existing file as it was.

#include <optional>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"
#include "output/drawing_sheet.hpp"
#include "output/drill_program.hpp"
#include "output/shop_units.hpp"
#include "output/tubesheet_solid.hpp"

namespace perfo::jobs {

struct DrillJobResult : JobResult {
  // When done: the estimate and its text lines, and the tapping program
  // written beside the drilling program (empty when none).
  output::DrillEstimate estimate;
  std::vector<std::string> estimateLines;
  std::string tapProgram;
};

// Writes the drilling program at `path` (and the tapping program beside it
// when the settings ask for one) and estimates it. The hole sizes come from
// "PFGDRILL.TXT" in the current directory, else in the first of
// `dataDirectories` that has one (a missing table fails as File Not Found, a
// bad one is refused naming its line). Settings out of their ranges, a tube
// or tie rod the table has no size for, a tool over the spindle maximum and
// a tapped hole deeper than the plate are refused (the message says why)
// before any file is touched.
DrillJobResult MakeDrillProgram(const WorkFiles& files, const std::string& path,
                                const output::DrillSettings& settings,
                                const std::vector<std::string>& dataDirectories);

// The drilling estimate of the layout with `settings` (refused as above).
DrillJobResult EstimateDrilling(const WorkFiles& files, const output::DrillSettings& settings,
                                const std::vector<std::string>& dataDirectories);

// The hole table and the drawing at `path`, lengths in `units`; a layout
// with tube passes gets the pass column in the table and its partition
// lines in the drawing.
JobResult MakeHoleTable(const WorkFiles& files, const std::string& path, output::LengthUnit units);
JobResult MakeSvgDrawing(const WorkFiles& files, const std::string& path, output::LengthUnit units);
// The tube map of the last layout (output/tube_map.hpp), with every id when
// `allNumbers`, else where the scale allows: a PDF page for a path ending
// ".pdf" (any case), else the SVG drawing.
JobResult MakeTubeMap(const WorkFiles& files, const std::string& path, bool allNumbers);

// The tube-layout drawing of the last layout (output/drawing_sheet.hpp): a
// PDF for a path ending ".pdf", a DXF for ".dxf" (any case); another name is
// refused. With the design (its data file at `designPath`) the drawing has
// the shell, the offsets and the design data; the drilled diameters come
// from the hole-size table in `dataDirectories` when it can be read.
struct DrawingRequest {
  std::optional<design::Design> design;
  std::string designPath;
  output::SheetSize sheet;
  bool numbers = false;
};
JobResult MakeDrawing(const WorkFiles& files, const std::string& path,
                      const DrawingRequest& request,
                      const std::vector<std::string>& dataDirectories);

struct StepJobResult : JobResult {
  bool stopped = false;   // the progress said stop (Refused, no file written)
  std::size_t holes = 0;  // the holes of the solid
};
// The tubesheet solid of the layout as a STEP file at `path` (see
// output/step_export.hpp), its holes at the sizes of the hole-size table
// (found as for the drilling program). A model that makes no sound solid,
// a hole the table has no size for, or a STEP module that cannot be loaded
// is refused with the reason. With `settings.grooves` (width and depth) the
// pass-partition grooves are cut along the lanes of the layout's pass file;
// a layout without lanes is refused.
StepJobResult MakeStepFile(const WorkFiles& files, const std::string& path,
                           output::SolidSettings settings,
                           const std::vector<std::string>& dataDirectories,
                           const output::SolidProgress& progress = {}, int maxHolesPerFace = 0);

}  // namespace perfo::jobs
