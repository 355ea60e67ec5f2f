#pragma once
// The pattern viewer's drawing: the layout of the last calculation, read
// from the layout scratch file, drawn to scale into the graphics screen, with
// the design-data panel beside it. This part is pure: it draws into a
// framebuffer. Showing the framebuffer in the terminal, the key wait and the
// window screen around it belong to the shell's View Pattern command.
//
// The drawing fills a viewport with its corner at the screen's top left and
// its border in colour 1; the world window is the tubesheet circle enlarged
// by half a percent, so the tubesheet just fits the viewport's width. The
// panel is written at column 65 of the text grid, right of the drawing.
//
// The 320 x 200 mode has a 40-column grid: there the panel is written in
// half-width cells (4 x 8 pixels, 80 to the row), so it keeps column 65,
// which is pixel 256, just right of the drawing's border at pixel 251, and
// every panel text fits in full. Its colours are the four of that mode (see
// platform/gfx/framebuffer.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "design/design_data.hpp"
#include "layout/pass_plan.hpp"
#include "layout/removed_tubes.hpp"
#include "platform/gfx/framebuffer.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// The graphics mode, viewport corners (inclusive; the top left is 0, 0) and
// circle aspect the viewer uses on one kind of display.
struct ViewerMode {
  gfx::GraphicsMode mode = gfx::GraphicsMode::Vga640x480;
  int viewportRight = 500;
  int viewportBottom = 479;
  float aspect = 0.96f;
};

ViewerMode ViewerModeOf(gfx::GraphicsMode mode);

// The mode for a display-adapter code: 1 (CGA) and 3 (MCGA) the 320 x 200
// mode, 2 (EGA) 640 x 200, 4 and 5 (VGA) 640 x 480. Code 0, no graphics
// adapter, and any other code have none.
std::optional<gfx::GraphicsMode> ModeForAdapter(int adapterCode);

// The column of the design-data panel.
inline constexpr int kPanelColumn = 65;

// The texts of the no-adapter path, on the first two rows of the cleared
// text screen.
inline constexpr const char* kNoAdapterLine1 = "ERROR: No Graphics Adaptor Found";
inline constexpr const char* kNoAdapterLine2 = "Must CGA, EGA or VGA for Display Mode";

// The design-data panel: its non-empty rows (1 to 24) at column 65, numbers
// in the program's number text forms. `tubeCount` is the count of the last
// calculation. Fails with Overflow when a value has no number text.
sys::Result<std::vector<gfx::TextLine>> DesignPanel(const design::DesignData& data,
                                                    std::int32_t tubeCount);

// Draws the layout of a scratch file into `screen` in `mode`, then the
// panel. The records are read in file order; the graphics mode is set at the
// first circle record (a file without one gets the mode for the panel), and
// every circle record sets the world window from the last tubesheet diameter
// and the viewport before it is drawn. A keyword that is none of the seven
// is passed over alone. Returns the first read failure (the drawing then
// stops where it was), or the panel's. With `passes` whose lanes took lines
// out, the partition lines are drawn across the outer tube limit as solid
// lines in colour 14. With `removed`, the tubes taken out under the shell
// inlet are drawn after the records as circles in colour 11 (light cyan;
// the four-colour mode shows it so too, apart from the tubes and tie rods).
// The tube holes at the centres of `plugged` (a hole edit plugged them) are
// drawn filled, in colour 7 (light grey; white in the four-colour mode,
// apart from the tubes, tie rods and removed tubes).
sys::Status DrawPatternView(sys::InputChannel& scratch, const design::DesignData& data,
                            std::int32_t tubeCount, gfx::GraphicsMode mode,
                            gfx::Framebuffer& screen, const layout::PassPlan* passes = nullptr,
                            const layout::RemovedTubes* removed = nullptr,
                            const std::vector<layout::Point>* plugged = nullptr);

// The colour of the removed tubes in the view.
inline constexpr int kRemovedTubesColour = 11;
// The colour of the plugged tube holes in the view.
inline constexpr int kPluggedColour = 7;

// What a drawing read in the records: the TubeHole records counted and the
// diameter of the last OTL record (the reached outer tube limit, as read
// back in single precision; none without one).
struct LayoutSeen {
  std::int32_t tubeHoles = 0;
  std::optional<double> outerTubeLimit;
};

// How the records are drawn: the extras DrawPatternView takes, and the part
// of the tubesheet shown.
struct PatternDrawing {
  const layout::PassPlan* passes = nullptr;
  const layout::RemovedTubes* removed = nullptr;
  const std::vector<layout::Point>* plugged = nullptr;
  // The world window: the tubesheet's, made `zoom` times smaller about
  // `centre` (in.), so that the drawing shows that part `zoom` times larger.
  layout::Point centre;
  double zoom = 1;
  // False: the tube hole and tie rod records are read and counted but not
  // drawn (for a caller that draws the holes itself).
  bool holes = true;
};

// DrawPatternView in its two parts, for a caller whose panel depends on
// what the records hold: the records alone (returning what they held), and
// the panel alone.
sys::Result<LayoutSeen> DrawPatternRecords(sys::InputChannel& scratch, gfx::GraphicsMode mode,
                                           gfx::Framebuffer& screen, const PatternDrawing& drawing);
sys::Result<LayoutSeen> DrawPatternRecords(sys::InputChannel& scratch, gfx::GraphicsMode mode,
                                           gfx::Framebuffer& screen,
                                           const layout::PassPlan* passes = nullptr,
                                           const layout::RemovedTubes* removed = nullptr,
                                           const std::vector<layout::Point>* plugged = nullptr);
sys::Status DrawDesignPanel(const design::DesignData& data, std::int32_t tubeCount,
                            gfx::GraphicsMode mode, gfx::Framebuffer& screen);

// As DrawPatternView, opening the scratch file at `path` itself (normally
// "PERFOGRA.TMP" in the current directory). A missing file is FileNotFound.
sys::Status DrawPatternFile(const std::string& path, const design::DesignData& data,
                            std::int32_t tubeCount, gfx::GraphicsMode mode,
                            gfx::Framebuffer& screen, const layout::PassPlan* passes = nullptr,
                            const layout::RemovedTubes* removed = nullptr,
                            const std::vector<layout::Point>* plugged = nullptr);

}  // namespace perfo::output
