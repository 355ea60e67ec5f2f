#pragma once
// The tubesheet solid in OpenCASCADE and its STEP file (AP214). The solid is
// put together face by face, never by boolean operations: the rim's
// cylinder, the flat faces of both sides (cut into cells, face_cells.hpp),
// one cylinder for each hole and a flat bottom for each blind hole, with
// every edge shared by its two faces. So its making takes time in
// proportion to the holes, and it is a valid closed solid whenever the
// holes neither meet nor reach the rim (SolidProblem).
//
// This is the only code that uses OpenCASCADE; it is built into the STEP
// module (step_module.hpp) and into the tests.

#include <TopoDS_Solid.hxx>
#include <functional>
#include <ostream>
#include <string>

#include "output/tubesheet_solid.hpp"

namespace perfo::output::step {

// Most holes in one flat face of the solid.
constexpr int kMaxHolesPerFace = 400;

// Builds the solid of `solid` (checked by SolidProblem). Returns a null
// solid when `progress` stopped it.
TopoDS_Solid BuildSolid(const TubesheetSolid& solid, const SolidProgress& progress = {},
                        int maxHolesPerFace = kMaxHolesPerFace);

// Cuts the grooves of `solid` into `made` (BuildSolid's) with one boolean
// cut of all their boxes, and checks the result. Returns a null solid when
// `progress` stopped it, or when it failed (`problem` says why).
TopoDS_Solid CutGrooves(const TopoDS_Solid& made, const TubesheetSolid& solid,
                        const SolidProgress& progress, std::string& problem);

struct StepWritten {
  bool done = false;
  bool stopped = false;  // progress said stop
  std::string problem;   // why OpenCASCADE made no file
};

// Writes `shape` as a STEP file to `out` in the unit of `solid`, the
// product named after its job. The first half of `progress` is the
// transfer into STEP entities, the second the text.
StepWritten WriteStep(const TopoDS_Shape& shape, const TubesheetSolid& solid, std::ostream& out,
                      const SolidProgress& progress = {});

}  // namespace perfo::output::step
