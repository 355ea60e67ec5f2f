#pragma once
// What the interactive hole editor works on: the holes of the last layout
// ("PERFOGRA.TMP") with their tube ids, as the layout placed them before its
// hole edits, and the state each has under the design's hole edits as they
// stand now (the edits made since the layout was calculated included).

#include <optional>
#include <string>
#include <vector>

#include "design/side_file.hpp"
#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"
#include "layout/bundle_analysis.hpp"
#include "output/hole_editor_view.hpp"

namespace perfo::jobs {

// What the layout placed at a hole, before any edit.
enum class EditorHoleKind : std::uint8_t {
  Tube,    // a tube position (a hole edit may have plugged, removed or retyped it)
  TieRod,  // a tie rod the layout placed itself: no edit takes it
  Added,   // a hole added off the lattice by a hole edit
};

struct EditorHole {
  layout::Point at;  // in.
  std::string id;    // "12-7"; empty for an added hole
  EditorHoleKind kind = EditorHoleKind::Tube;
};

// The state a hole has under a design's hole edits.
output::EditorHoleState StateUnder(const EditorHole& hole, const design::HoleEdits& edits);

struct EditorHolesResult : JobResult {
  // Every tube position and tie rod of the layout (those a hole edit removed
  // too) and every added hole, the last layout's and those of `edits`.
  std::vector<EditorHole> holes;
  std::string layoutText;        // the layout file, for drawing the rest of it
  double tubeHoleDiameter = 0;   // in., of the layout's tube holes (0: none)
  double tieRodDiameter = 0;     // in., of its tie rods (0: none)
  double tubesheetDiameter = 0;  // in., of its first tubesheet record (0: none)
};
// Reads the last layout and the hole-edit marks beside it. A read failure
// names the file.
EditorHolesResult LastLayoutEditorHoles(const WorkFiles& files, const design::HoleEdits& edits);

}  // namespace perfo::jobs
