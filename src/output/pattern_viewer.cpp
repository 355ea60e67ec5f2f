#include "output/pattern_viewer.hpp"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

#include "design/number_text.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"

namespace perfo::output {

using design::NumberKind;
using design::Separator;
using gfx::GraphicsMode;

namespace {

// The world window's margin around the tubesheet circle.
constexpr float kWorldMargin = 1.005f;
constexpr const char* kRule = "________________";
// Partition lines of tube passes: yellow, apart from the centre lines.
constexpr int kPartitionColour = 14;

// A centre on the grid of a millionth of an inch the tube ids match on.
std::pair<long long, long long> CentreKey(double x, double y) {
  return {std::llround(x * 1e6), std::llround(y * 1e6)};
}

}  // namespace

ViewerMode ViewerModeOf(GraphicsMode mode) {
  switch (mode) {
    case GraphicsMode::Cga320x200:
      return {mode, 250, 196, 0.833f};
    case GraphicsMode::Ega640x200:
      return {mode, 500, 196, 0.4166f};
    case GraphicsMode::Vga640x480:
    case GraphicsMode::Text:
      break;
  }
  return {GraphicsMode::Vga640x480, 500, 479, 0.96f};
}

std::optional<GraphicsMode> ModeForAdapter(int adapterCode) {
  switch (adapterCode) {
    case 1:
    case 3:
      return GraphicsMode::Cga320x200;
    case 2:
      return GraphicsMode::Ega640x200;
    case 4:
    case 5:
      return GraphicsMode::Vga640x480;
    default:
      return std::nullopt;
  }
}

sys::Result<std::vector<gfx::TextLine>> DesignPanel(const design::DesignData& d,
                                                    std::int32_t tubeCount) {
  struct Item {
    double value;
    NumberKind kind;
  };
  std::vector<gfx::TextLine> lines;
  sys::ErrorCode failure = sys::ErrorCode::None;
  const auto text = [&](int row, std::string t) {
    lines.push_back({row, kPanelColumn, std::move(t)});
  };
  // One number's print item, or two joined by "/".
  const auto numbers = [&](int row, Item first, std::optional<Item> second = std::nullopt) {
    sys::StringOutput out;
    design::PrintNumber(out, first.value, first.kind, Separator::Semicolon);
    if (second) {
      design::PrintText(out, "/", Separator::Semicolon);
      design::PrintNumber(out, second->value, second->kind, Separator::Semicolon);
    }
    if (out.Failed() && failure == sys::ErrorCode::None) failure = out.error();
    text(row, out.Text());
  };
  text(1, "Perfograph");
  text(2, "  Design Data");
  text(3, kRule);
  text(4, "TubeSheet O.D.");
  numbers(5, {d.TubesheetOD, NumberKind::Double});
  text(6, kRule);
  text(7, "Bolt Circle");
  numbers(8, {d.BoltCircleDia, NumberKind::Double});
  text(9, "Qty / Size");
  numbers(10, {static_cast<double>(d.BoltHoleCount), NumberKind::Integer},
          Item{d.BoltHoleDia, NumberKind::Single});
  text(11, kRule);
  text(12, "Shell Inside Dia");
  numbers(13, {d.ShellID, NumberKind::Double});
  text(14, "O.T.L.");
  numbers(15, {static_cast<float>(d.OuterTubeLimit), NumberKind::Single});
  text(16, kRule);
  text(17, "Tube Count");
  numbers(18, {static_cast<double>(tubeCount), NumberKind::Integer});
  text(19, "Size / Pitch");
  numbers(20, {d.TubeOD, NumberKind::Single}, Item{d.TubePitch, NumberKind::Double});
  text(21, "Tube Pattern");
  // Any other value: an empty row.
  if (design::IsKnown(d.Pattern())) text(22, std::string(design::PatternShortName(d.Pattern())));
  text(24, "Press Any Key");
  if (failure != sys::ErrorCode::None) return sys::Unexpected(failure);
  return lines;
}

sys::Result<LayoutSeen> DrawPatternRecords(sys::InputChannel& scratch, GraphicsMode mode,
                                           gfx::Framebuffer& screen, const layout::PassPlan* passes,
                                           const layout::RemovedTubes* removed,
                                           const std::vector<layout::Point>* plugged) {
  PatternDrawing drawing;
  drawing.passes = passes;
  drawing.removed = removed;
  drawing.plugged = plugged;
  return DrawPatternRecords(scratch, mode, screen, drawing);
}

sys::Result<LayoutSeen> DrawPatternRecords(sys::InputChannel& scratch, GraphicsMode mode,
                                           gfx::Framebuffer& screen,
                                           const PatternDrawing& drawing) {
  const layout::PassPlan* passes = drawing.passes;
  const layout::RemovedTubes* removed = drawing.removed;
  const ViewerMode view = ViewerModeOf(mode);
  std::vector<std::pair<long long, long long>> pluggedAt;
  if (drawing.plugged) {
    for (const layout::Point& p : *drawing.plugged) pluggedAt.push_back(CentreKey(p.x, p.y));
    std::sort(pluggedAt.begin(), pluggedAt.end());
  }
  const float centreX = static_cast<float>(drawing.centre.x);
  const float centreY = static_cast<float>(drawing.centre.y);
  layout::GeometryReader reader(scratch);
  layout::GeometryRecord record;
  LayoutSeen seen;
  double halfSize = 0;  // of the world window
  double otl = 0;
  bool setUp = false;
  float setUpFor = 0;
  for (;;) {
    sys::Result<bool> more = reader.Next(record);
    if (!more) return sys::Unexpected(more.error());
    if (!*more) break;
    if (record.kind == layout::RecordKind::OTL) {
      otl = record.diameter;
      seen.outerTubeLimit = otl;
    }
    if (record.kind == layout::RecordKind::TubeHole && seen.tubeHoles < INT32_MAX) ++seen.tubeHoles;
    if (layout::IsCircle(record.kind)) {
      bool resized = false;
      if (record.kind == layout::RecordKind::TubeSheetDia) {
        halfSize = record.diameter * kWorldMargin / 2;
        resized = true;
      }
      // Mode, world window and viewport are set before the first circle and
      // again only when the tubesheet's size changes them (setting them
      // again unchanged draws nothing).
      const float h = static_cast<float>(halfSize / drawing.zoom);
      if (!setUp || (resized && h != setUpFor)) {
        screen.SetMode(view.mode);
        screen.SetWorldWindow(centreX - h, centreY - h, centreX + h, centreY + h);
        screen.SetViewport(0, 0, view.viewportRight, view.viewportBottom, 1);
        setUp = true;
        setUpFor = h;
      }
      const bool hole =
          record.kind == layout::RecordKind::TubeHole || record.kind == layout::RecordKind::TieRod;
      if (hole && !drawing.holes) continue;
      if (!pluggedAt.empty() && record.kind == layout::RecordKind::TubeHole &&
          std::binary_search(pluggedAt.begin(), pluggedAt.end(), CentreKey(record.x, record.y)))
        screen.Disc(record.x, record.y, record.diameter / 2, kPluggedColour, view.aspect);
      else
        screen.Circle(record.x, record.y, record.diameter / 2, record.colour, view.aspect);
    } else {
      screen.Line(record.x, record.y, record.x2, record.y2, record.colour, gfx::kDotPatternA0A0);
    }
  }
  // In the world window of the last circle: a layout always has its
  // tubesheet circle.
  if (removed && setUp) {
    for (const layout::Point& p : removed->centres)
      screen.Circle(p.x, p.y, static_cast<double>(removed->tubeOD) / 2, kRemovedTubesColour,
                    view.aspect);
  }
  if (passes && passes->DrawsPartitionLines()) {
    for (const layout::PartitionLine& l : layout::PartitionLines(*passes, otl))
      screen.Line(l.x1, l.y1, l.x2, l.y2, kPartitionColour, gfx::kSolidLine);
  }
  // The origin dot some viewers plot after the last record is left out: it
  // would only hide the centre lines' crossing.
  return seen;
}

sys::Status DrawDesignPanel(const design::DesignData& data, std::int32_t tubeCount,
                            GraphicsMode mode, gfx::Framebuffer& screen) {
  sys::Result<std::vector<gfx::TextLine>> panel = DesignPanel(data, tubeCount);
  if (!panel) return sys::Unexpected(panel.error());
  screen.SetMode(ViewerModeOf(mode).mode);
  const gfx::CellWidth cells =
      screen.Info().columns < kPanelColumn ? gfx::CellWidth::Half : gfx::CellWidth::Full;
  for (const gfx::TextLine& line : *panel)
    screen.Text(line.row, line.column, line.text, gfx::kTextColour, cells);
  return {};
}

sys::Status DrawPatternView(sys::InputChannel& scratch, const design::DesignData& data,
                            std::int32_t tubeCount, GraphicsMode mode, gfx::Framebuffer& screen,
                            const layout::PassPlan* passes, const layout::RemovedTubes* removed,
                            const std::vector<layout::Point>* plugged) {
  const sys::Result<LayoutSeen> drawn =
      DrawPatternRecords(scratch, mode, screen, passes, removed, plugged);
  if (!drawn) return sys::Unexpected(drawn.error());
  return DrawDesignPanel(data, tubeCount, mode, screen);
}

sys::Status DrawPatternFile(const std::string& path, const design::DesignData& data,
                            std::int32_t tubeCount, GraphicsMode mode, gfx::Framebuffer& screen,
                            const layout::PassPlan* passes, const layout::RemovedTubes* removed,
                            const std::vector<layout::Point>* plugged) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(path);
  if (!in) return sys::Unexpected(in.error());
  const sys::Status drawn =
      DrawPatternView(**in, data, tubeCount, mode, screen, passes, removed, plugged);
  const sys::Status closed = (*in)->Close();
  if (!drawn) return drawn;
  return closed;
}

}  // namespace perfo::output
