#pragma once
// The tube-layout drawing a purchaser reviews before tubesheets, baffles and
// supports are drilled: one landscape sheet, to the largest standard scale
// that fits, with the tubesheet and its holes, the shell and the outer tube
// limit, the pass lanes with the pass numbers, the removed and plugged
// tubes, the dimensions (tubesheet, bolt circle, shell, outer tube limit,
// lane widths, offsets, a pitch callout), a title block, a table of the hole
// kinds with their drilled diameters, the tubes per pass and the design data
// in a notes block. This is the one composition that the PDF and the DXF
// writers both draw.
//
// The sheet holds the layout in model space (inches, from the tubesheet
// centre, Y upward) and everything else in paper space (millimetres from the
// sheet's lower left corner); `ModelToPaper` maps one onto the other.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_data.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/geometry_record.hpp"
#include "layout/hole_sizes.hpp"
#include "layout/hole_states.hpp"
#include "layout/pass_plan.hpp"

namespace perfo::output {

// A landscape sheet: A3, A2, A1 or the ANSI sizes B, C, D.
struct SheetSize {
  std::string_view name;
  double widthMm = 0, heightMm = 0;
};
// The sheet of a name, or nothing for a name that is no sheet.
std::optional<SheetSize> SheetNamed(std::string_view name);
// "A3, A2, A1, B, C or D".
std::string_view SheetNames();

// What an item is: its layer in the DXF, its pen in the PDF.
enum class DrawingLayer : std::uint8_t {
  Outline,      // tubesheet, shell, outer tube limit
  Holes,        // tube holes
  Plugged,      // tube holes marked plugged
  TieRods,      // tie-rod holes
  Bolting,      // bolt holes and bolt circle
  CentreLines,  // centre lines
  PassLanes,    // pass-partition lines and pass numbers
  Removed,      // tubes taken out of the field
  Dimensions,   // dimensions and callouts
  Numbers,      // tube ids
  Frame,        // the frame, title block, tables and notes
};
std::string_view LayerName(DrawingLayer layer);

enum class TextAlign : std::uint8_t { Left, Centre, Right };

struct SheetCircle {
  double x = 0, y = 0, r = 0;
  DrawingLayer layer = DrawingLayer::Holes;
  bool filled = false;
  bool dashed = false;
};
struct SheetLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  DrawingLayer layer = DrawingLayer::Outline;
  bool dashed = false;
};
struct SheetText {
  double x = 0, y = 0;
  double heightMm = 2.5;  // on paper, in model space too
  std::string text;
  TextAlign align = TextAlign::Left;
  DrawingLayer layer = DrawingLayer::Frame;
};

// A dimension in model space whose measurement is the geometry's: a
// horizontal or vertical distance between two points, the distance along
// the line between them (aligned), or a circle's diameter (the two points
// at the ends of a diameter). The dimension line lies through `line` (for
// horizontal and vertical ones its y or x; for the others the points
// themselves), the text at `textX`, `textY`.
enum class DimensionKind : std::uint8_t { Horizontal, Vertical, Aligned, Diameter };
struct SheetDimension {
  DimensionKind kind = DimensionKind::Horizontal;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double line = 0;
  double textX = 0, textY = 0;
  double measurement = 0;  // inches
  std::string text;        // the measurement and what it measures
};

struct DrawingSheet {
  SheetSize sheet;
  double scale = 1;                     // paper length per model length
  std::string scaleText;                // "1:5"
  double originXMm = 0, originYMm = 0;  // where the tubesheet centre lies on the sheet
  std::vector<SheetCircle> circles;
  std::vector<SheetLine> lines;
  std::vector<SheetText> texts;  // model space (positions inches, height mm on paper)
  std::vector<SheetDimension> dimensions;
  std::vector<SheetLine> paperLines;  // millimetres on the sheet
  std::vector<SheetText> paperTexts;
  // Millimetres on the sheet of a model point.
  double PaperX(double x) const { return originXMm + x * 25.4 * scale; }
  double PaperY(double y) const { return originYMm + y * 25.4 * scale; }
};

// What the drawing shows.
struct DrawingInputs {
  std::vector<layout::GeometryRecord> records;   // the layout file's
  const layout::LayoutPasses* passes = nullptr;  // a layout with tube passes
  const layout::HoleStates* states = nullptr;    // ids and plugged/added marks
  std::vector<layout::Point> removed;            // tubes taken out of the field
  const layout::HoleSizeTable* sizes = nullptr;  // drilled diameters, when the table was read
  std::optional<design::DesignData> design;      // the design of the layout
  std::string jobName, fileName, date;
  SheetSize sheet;
  bool numbers = false;  // tube ids where the scale allows
};

// The largest standard scale (1:1, 1:2, 1:2.5, 1:5, 1:10, 1:20, 1:25,
// 1:50, 1:100) at which `needMm` (at full size) fits in `roomMm`, or the
// smallest: its factor and its text ("1:5").
void StandardScale(double needMm, double roomMm, double& scale, std::string& text);

// The standard scales, largest first: 1:1, 1:2, 1:2.5, 1:5, 1:10, ...
// Composes the sheet; a layout too large for the smallest scale takes it.
DrawingSheet ComposeDrawing(const DrawingInputs& in);

}  // namespace perfo::output
