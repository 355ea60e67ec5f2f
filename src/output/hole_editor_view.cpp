#include "output/hole_editor_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "layout/geometry_record.hpp"
#include "output/pattern_viewer.hpp"
#include "output/shop_units.hpp"

namespace perfo::output {
namespace {

using gfx::GraphicsMode;

// The viewer's world window is the tubesheet enlarged by half a percent on
// the viewport of pixels 0 to 500 by 0 to 479, its circles in this aspect.
constexpr float kWorldMargin = 1.005f;
constexpr int kViewportRight = 500;
constexpr int kViewportBottom = 479;
constexpr float kAspect = 0.96f;
constexpr const char* kRule = "________________";
constexpr int kPanelWidth = 16;
// The cells of the 640 x 480 mode, and the last ones wholly inside the
// viewport.
constexpr int kCellWidth = 8, kCellHeight = 16;
constexpr int kGridRows = 30, kGridColumns = 80;
constexpr int kLastDrawingColumn = (kViewportRight + 1) / kCellWidth;
constexpr int kLastDrawingRow = (kViewportBottom + 1) / kCellHeight;

double HalfWindow(double tubesheetDiameter, double zoom) {
  const double halfSize = tubesheetDiameter * kWorldMargin / 2;
  return static_cast<float>(halfSize / zoom);
}

// Splits a message into lines of at most the panel's width at blanks.
std::vector<std::string> PanelLines(const std::string& message) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < message.size()) {
    std::size_t end = message.find(' ', at);
    if (end == std::string::npos) end = message.size();
    const std::string word = message.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > kPanelWidth) {
      lines.push_back(line);
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line.append(word, 0, kPanelWidth);
    at = end + 1;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

const char* EditorHoleStateName(EditorHoleState state) {
  switch (state) {
    case EditorHoleState::Tube:
      return "Tube";
    case EditorHoleState::Plugged:
      return "Plugged";
    case EditorHoleState::Removed:
      return "Removed";
    case EditorHoleState::TieRod:
      return "Tie rod";
    case EditorHoleState::Added:
      return "Added";
    case EditorHoleState::TakenBack:
      return "Taken back";
  }
  return "Tube";
}

int EditorHoleColour(EditorHoleState state) {
  switch (state) {
    case EditorHoleState::Tube:
      return layout::kColourTubeHole;
    case EditorHoleState::Plugged:
      return kPluggedColour;
    case EditorHoleState::Removed:
    case EditorHoleState::TakenBack:
      return kRemovedTubesColour;
    case EditorHoleState::TieRod:
      return layout::kColourTieRod;
    case EditorHoleState::Added:
      return 9;
  }
  return layout::kColourTubeHole;
}

layout::Point CentreInView(layout::Point centre, layout::Point cursor, double zoom,
                           double tubesheetDiameter) {
  if (!(zoom > 1)) return {0, 0};
  const double reach = 0.6 * HalfWindow(tubesheetDiameter, zoom);
  if (std::fabs(cursor.x - centre.x) <= reach && std::fabs(cursor.y - centre.y) <= reach)
    return centre;
  return cursor;
}

std::vector<gfx::TextLine> HoleEditorPanel(const EditorHoleMark& atCursor, double zoom,
                                           std::size_t edits, const std::string& message) {
  std::vector<gfx::TextLine> lines;
  const auto text = [&](int row, std::string t) {
    lines.push_back({row, kPanelColumn, std::move(t)});
  };
  text(1, "Edit Holes");
  text(2, kRule);
  text(3, atCursor.id.empty() ? "Added hole" : "Tube " + atCursor.id);
  text(4, "X " + FixedText(atCursor.at.x, 4));
  text(5, "Y " + FixedText(atCursor.at.y, 4));
  text(6, EditorHoleStateName(atCursor.state));
  text(7, kRule);
  text(8, "Zoom x" + std::to_string(static_cast<long long>(std::lround(zoom))));
  text(9, "Edits: " + std::to_string(edits));
  text(10, kRule);
  text(11, "Arrows move");
  text(12, "P     Plug");
  text(13, "R     Remove");
  text(14, "T     Tie rod");
  text(15, "Space Restore");
  text(16, "N     Numbers");
  text(17, "+ -   Zoom");
  text(18, "PgUp PgDn Zoom");
  text(19, "F1    Help");
  text(20, "Esc   Return");
  int row = 22;
  for (std::string& line : PanelLines(message))
    if (row <= 24) text(row++, std::move(line));
  return lines;
}

sys::Status DrawHoleEditor(sys::InputChannel& layout, const std::vector<EditorHoleMark>& holes,
                           const HoleEditorFrame& frame, const std::vector<gfx::TextLine>& panel,
                           gfx::Framebuffer& screen) {
  PatternDrawing drawing;
  drawing.centre = frame.centre;
  drawing.zoom = frame.zoom;
  drawing.holes = false;
  const sys::Result<LayoutSeen> seen =
      DrawPatternRecords(layout, GraphicsMode::Vga640x480, screen, drawing);
  if (!seen) return sys::Unexpected(seen.error());
  screen.SetMode(GraphicsMode::Vga640x480);
  const double h = HalfWindow(frame.tubesheetDiameter, frame.zoom);
  if (!holes.empty() && h > 0 && std::isfinite(h)) {
    const double tube = frame.tubeHoleDiameter;
    const double rod = frame.tieRodDiameter > 0 ? frame.tieRodDiameter : tube;
    const auto diameterOf = [&](const EditorHoleMark& m) {
      return m.state == EditorHoleState::TieRod ? rod : tube;
    };
    for (const EditorHoleMark& m : holes) {
      const int colour = EditorHoleColour(m.state);
      if (m.state == EditorHoleState::Plugged)
        screen.Disc(m.at.x, m.at.y, diameterOf(m) / 2, colour, kAspect);
      else
        screen.Circle(m.at.x, m.at.y, diameterOf(m) / 2, colour, kAspect);
    }
    const double perPixel = 2 * h / kViewportRight;
    const auto pixelOf = [&](layout::Point p) {
      return std::array<double, 2>{
          (p.x - (frame.centre.x - h)) / perPixel,
          kViewportBottom - (p.y - (frame.centre.y - h)) / (2 * h / kViewportBottom)};
    };
    if (frame.numbers) {
      // Each id in the cells about its hole, where no id went before; the
      // cursor's first.
      std::array<std::array<bool, kGridColumns + 2>, kGridRows + 2> taken{};
      std::vector<std::size_t> order;
      if (frame.cursor < holes.size()) order.push_back(frame.cursor);
      for (std::size_t i = 0; i < holes.size(); ++i)
        if (i != frame.cursor) order.push_back(i);
      for (const std::size_t i : order) {
        const EditorHoleMark& m = holes[i];
        if (m.id.empty()) continue;
        const auto [px, py] = pixelOf(m.at);
        if (!(px >= 0 && px <= kViewportRight && py >= 0 && py <= kViewportBottom)) continue;
        const int length = static_cast<int>(m.id.size());
        const int row = static_cast<int>(py) / kCellHeight + 1;
        const int first = static_cast<int>(px) / kCellWidth + 1 - length / 2;
        const int last = first + length - 1;
        if (row < 1 || row > kLastDrawingRow || first < 1 || last > kLastDrawingColumn) continue;
        bool free = true;
        for (int c = first - 1; c <= last + 1; ++c) free = free && !taken[row][c];
        if (!free) continue;
        for (int c = first - 1; c <= last + 1; ++c) taken[row][c] = true;
        screen.Text(row, first, m.id, gfx::kTextColour);
      }
    }
    if (frame.cursor < holes.size()) {
      const EditorHoleMark& c = holes[frame.cursor];
      const double half = std::max(0.7 * diameterOf(c), 4 * perPixel);
      const double x1 = c.at.x - half, x2 = c.at.x + half;
      const double y1 = c.at.y - half, y2 = c.at.y + half;
      screen.Line(x1, y1, x2, y1, kCursorColour, gfx::kSolidLine);
      screen.Line(x2, y1, x2, y2, kCursorColour, gfx::kSolidLine);
      screen.Line(x2, y2, x1, y2, kCursorColour, gfx::kSolidLine);
      screen.Line(x1, y2, x1, y1, kCursorColour, gfx::kSolidLine);
    }
  }
  for (const gfx::TextLine& line : panel)
    screen.Text(line.row, line.column, line.text, gfx::kTextColour);
  return {};
}

}  // namespace perfo::output
