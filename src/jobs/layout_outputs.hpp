#pragma once
// The outputs made from the last calculated layout ("PERFOGRA.TMP" in the
// current directory) apart from the listing: the DXF drawing, the pattern
// sort that reorders the file in place, and the to-scale view with its
// design-data panel.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"
#include "layout/hole_states.hpp"
#include "layout/pass_plan.hpp"
#include "layout/removed_tubes.hpp"
#include "layout/tema_defaults.hpp"
#include "platform/gfx/framebuffer.hpp"

namespace perfo::jobs {

// Whether a drawing shows the tubes the last layout took out under the shell
// inlet ("PERFOGRA.INL" beside it): not at all (the drawing as always);
// when the layout has them (the interactive commands, following the side
// data's choice); or always, refused for a layout without them (the batch
// options, which ask for them by name).
enum class RemovedTubesDrawn : std::uint8_t { Hidden, WhenKept, Required };

// The removed tubes of the last layout as `shown` asks for them: none when
// Hidden or when the layout has none (WhenKept), refused when Required and
// the layout has none. A read failure names the file.
struct RemovedTubesResult : JobResult {
  std::optional<layout::RemovedTubes> removed;
};
RemovedTubesResult LastLayoutRemovedTubes(const WorkFiles& files, RemovedTubesDrawn shown);

// The hole edits' marks on the last layout (the holes plugged and added, the
// positions removed by hand), kept beside it in the removed-tubes file.
struct HoleMarksResult : JobResult {
  layout::HoleMarks marks;
};
HoleMarksResult LastLayoutHoleMarks(const WorkFiles& files);
// The states and tube ids of the last layout's holes.
struct HoleStatesResult : JobResult {
  layout::HoleStates states;
};
HoleStatesResult LastLayoutHoleStates(const WorkFiles& files);

// The drawings' choice for a design's side data: WhenKept when its shell
// inlet puts the removed tubes on a layer of their own, else Hidden.
RemovedTubesDrawn RemovedTubesChoice(const std::optional<design::SideData>& side);

// Writes the DXF drawing at `path`, put in place only when complete. A
// layout whose pass-partition lanes took lines out gets its partition lines;
// with `passLayers` also every tube hole on the layer of its pass (refused
// for a layout without tube passes). The removed tubes, as `removed` asks,
// are circles on the layer "REMOVED".
JobResult MakeDxf(const WorkFiles& files, const std::string& path, bool passLayers = false,
                  RemovedTubesDrawn removed = RemovedTubesDrawn::Hidden);

// The tube passes of the last layout, when its design had them (a side
// file); nothing otherwise. A read failure names the file.
struct LayoutPassesResult : JobResult {
  std::optional<layout::LayoutPasses> passes;
};
LayoutPassesResult LastLayoutPasses(const WorkFiles& files);
// The same without the table (left empty): the pass file's plan for the
// outputs that draw or number the passes.
LayoutPassesResult LastLayoutPassPlan(const WorkFiles& files);

struct SortResult : JobResult {
  bool rewritten = false;  // false: the layout has no tube hole and was left as it was
  // The failure came from another program that replaced or rewrote the
  // layout file while it was sorted; its file was kept.
  bool changedMeanwhile = false;
};
// Sorts the layout's tube holes into a serpentine tool path.
SortResult SortPattern(const WorkFiles& files);

struct ViewResult : JobResult {
  std::vector<gfx::TextLine> panel;  // the design-data panel's rows; empty when a value has no text
};
// Draws the layout with the design-data panel into `screen` in `mode`, with
// the removed tubes in a colour of their own as `removed` asks and the holes
// the layout's hole edits plugged filled in theirs (output::kPluggedColour).
ViewResult DrawView(const WorkFiles& files, const design::DesignData& data, std::int32_t tubeCount,
                    gfx::GraphicsMode mode, gfx::Framebuffer& screen,
                    RemovedTubesDrawn removed = RemovedTubesDrawn::Hidden);
// The batch view in one reading of the layout file: the layout drawn, then
// the panel with the tube count the file holds and, for a loaded design
// `job` (null: a panel of zeros), the record as the calculation lays it out
// (layout::Prepare: the TEMA defaults, the normalised choices and lane
// widths, the no-tube window's offset; a pitch question answered by
// `questions`) with the outer tube limit of the file's OTL record. A design
// the calculation would not take shows its values as loaded. The plugged
// holes are drawn as DrawView draws them. Written as a PNG picture at
// `pngPath`.
JobResult WriteLayoutPicture(const WorkFiles& files, const design::DesignData* job,
                             layout::PatternQuestions& questions, gfx::GraphicsMode mode,
                             const std::string& pngPath,
                             RemovedTubesDrawn removed = RemovedTubesDrawn::Hidden);

// Draws the view and writes it as a PNG picture at `pngPath`.
JobResult WriteViewPicture(const WorkFiles& files, const design::DesignData& data,
                           std::int32_t tubeCount, gfx::GraphicsMode mode,
                           const std::string& pngPath,
                           RemovedTubesDrawn removed = RemovedTubesDrawn::Hidden);

}  // namespace perfo::jobs
