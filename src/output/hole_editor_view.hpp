#pragma once
// The picture of the interactive hole editor: the last layout drawn as the
// pattern viewer draws it, a part of it enlarged, with every hole drawn in
// the colour of its state under the design's hole edits, a cursor box
// around one hole, the tube ids where they fit, and a panel at column 65
// with the id, coordinates and state under the cursor and the keys. Pure:
// it draws into a framebuffer in the 640 x 480 mode.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "layout/bundle_analysis.hpp"
#include "platform/gfx/framebuffer.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// The state of a hole under a design's hole edits.
enum class EditorHoleState : std::uint8_t {
  Tube,
  Plugged,
  Removed,
  TieRod,
  Added,
  TakenBack,  // a hole added by an edit since taken back
};
// "Tube", "Plugged", "Removed", "Tie rod", "Added", "Taken back".
const char* EditorHoleStateName(EditorHoleState state);

struct EditorHoleMark {
  layout::Point at;  // in.
  std::string id;    // empty for an added hole
  EditorHoleState state = EditorHoleState::Tube;
};

struct HoleEditorFrame {
  double tubesheetDiameter = 0;  // in.: the whole view's width, less its margin
  layout::Point centre;          // in., of the part shown
  double zoom = 1;               // 1: the whole tubesheet
  bool numbers = false;          // the tube ids drawn where they fit
  std::size_t cursor = 0;        // the hole under the cursor
  double tubeHoleDiameter = 0;   // in.
  double tieRodDiameter = 0;     // in. (0: the tube holes')
};

// The colours of the holes' states: tube holes magenta, plugged filled
// light grey, removed light cyan (as the removed tubes), tie rods light red,
// added light blue, and the cursor white.
int EditorHoleColour(EditorHoleState state);
inline constexpr int kCursorColour = 15;

// The centre of the part shown at `zoom` that keeps `cursor` in view: the
// tubesheet's centre at zoom 1; else `centre` while the cursor lies in the
// middle 60 % of the part, otherwise the cursor itself.
layout::Point CentreInView(layout::Point centre, layout::Point cursor, double zoom,
                           double tubesheetDiameter);

// The panel's rows: the title, the tube id (or "Added hole"), X and Y in
// inches with four decimals, the state, the zoom, the count of edits, a
// message line when `message` is not empty, and the keys.
std::vector<gfx::TextLine> HoleEditorPanel(const EditorHoleMark& atCursor, double zoom,
                                           std::size_t edits, const std::string& message);

// Draws the layout file's records but its tube holes and tie rods, then
// every hole of `holes` by its state, the cursor, the ids when asked and
// the panel. A read failure of the layout is returned (Overflow for sizes
// the screen's numbers cannot hold).
sys::Status DrawHoleEditor(sys::InputChannel& layout, const std::vector<EditorHoleMark>& holes,
                           const HoleEditorFrame& frame, const std::vector<gfx::TextLine>& panel,
                           gfx::Framebuffer& screen);

}  // namespace perfo::output
