#pragma once
// The tubesheet solid of the last layout as a STEP file for CAD: the model
// is read from the layout scratch file and checked here, then built and
// written by the STEP module (output/step/step_module.hpp), loaded from
// beside the program only now. The file is written aside and put in place
// only when complete; a stopped or failed export leaves an existing file as
// it was.

#include <string>
#include <vector>

#include "output/output_status.hpp"
#include "output/tubesheet_solid.hpp"

namespace perfo::output {

struct StepExport {
  OutputStatus status;   // a file step that failed
  std::string refusal;   // not empty: no file was made, and why
  bool stopped = false;  // the progress said stop
  std::size_t holes = 0;
};

// Writes the solid of the scratch file `scratchPath` to `stepPath`.
// `maxHolesPerFace` 0 takes the writer's own.
StepExport MakeStepFile(const std::string& scratchPath, const std::string& stepPath,
                        const SolidSettings& settings, const SolidProgress& progress = {},
                        int maxHolesPerFace = 0);

// Where the STEP module is looked for, in order: the file that the
// environment's PERFOGRAPH_STEP_MODULE names (alone, when set), the
// program's own directory (a build tree), the installed module directory.
std::vector<std::string> StepModulePaths();

}  // namespace perfo::output
