#include "output/drawing_dxf.hpp"

#include <cmath>
#include <string>

#include "output/dxf_groups.hpp"
#include "output/shop_units.hpp"

namespace perfo::output {
namespace {

constexpr double kPi = 3.141592653589793;

// DXF's colour of each layer.
int ColourOf(DrawingLayer layer) {
  switch (layer) {
    case DrawingLayer::Outline:
      return 7;
    case DrawingLayer::Holes:
      return 4;
    case DrawingLayer::Plugged:
      return 6;
    case DrawingLayer::TieRods:
      return 1;
    case DrawingLayer::Bolting:
      return 2;
    case DrawingLayer::CentreLines:
      return 3;
    case DrawingLayer::PassLanes:
      return 5;
    case DrawingLayer::Removed:
      return 8;
    case DrawingLayer::Dimensions:
      return 3;
    case DrawingLayer::Numbers:
      return 7;
    case DrawingLayer::Frame:
      return 7;
  }
  return 7;
}

constexpr DrawingLayer kLayers[] = {
    DrawingLayer::Outline,   DrawingLayer::Holes,   DrawingLayer::Plugged,
    DrawingLayer::TieRods,   DrawingLayer::Bolting, DrawingLayer::CentreLines,
    DrawingLayer::PassLanes, DrawingLayer::Removed, DrawingLayer::Dimensions,
    DrawingLayer::Numbers,   DrawingLayer::Frame};

// The drawing's entities: the common ones, and its texts.
class Dxf : public DxfGroups {
 public:
  using DxfGroups::DxfGroups;
  void Text(double x, double y, double height, const std::string& text, TextAlign align,
            std::string_view layer) {
    Pair(0, "TEXT");
    Pair(8, layer);
    Point(10, x, y);
    Number(40, height);
    Pair(1, text);
    if (align != TextAlign::Left) {
      Pair(72, align == TextAlign::Centre ? "1" : "2");
      Point(11, x, y);
    }
  }
};

// The points of a dimension's lines: the two ends of its dimension line.
struct DimensionLine {
  double x1, y1, x2, y2;
};
DimensionLine LineOf(const SheetDimension& d) {
  switch (d.kind) {
    case DimensionKind::Horizontal:
      return {d.x1, d.line, d.x2, d.line};
    case DimensionKind::Vertical:
      return {d.line, d.y1, d.line, d.y2};
    default:
      return {d.x1, d.y1, d.x2, d.y2};
  }
}

// Paper millimetres as model inches.
struct SheetScale {
  const DrawingSheet& s;
  double k = 1 / 25.4 / s.scale;  // a length on paper (mm) as a model length
  double X(double mm) const { return (mm - s.originXMm) * k; }
  double Y(double mm) const { return (mm - s.originYMm) * k; }
};

// The header: the version and the extents of the sheet.
void WriteHeader(Dxf& dxf, const DrawingSheet& s) {
  const SheetScale p{s};
  dxf.Pair(0, "SECTION");
  dxf.Pair(2, "HEADER");
  dxf.Pair(9, "$ACADVER");
  dxf.Pair(1, "AC1009");
  dxf.Pair(9, "$INSBASE");
  dxf.Point(10, 0, 0);
  dxf.Pair(9, "$EXTMIN");
  dxf.Point(10, p.X(0), p.Y(0));
  dxf.Pair(9, "$EXTMAX");
  dxf.Point(10, p.X(s.sheet.widthMm), p.Y(s.sheet.heightMm));
  dxf.Pair(9, "$LIMMIN");
  dxf.Pair(10, FixedText(p.X(0), 6));
  dxf.Pair(20, FixedText(p.Y(0), 6));
  dxf.Pair(9, "$LIMMAX");
  dxf.Pair(10, FixedText(p.X(s.sheet.widthMm), 6));
  dxf.Pair(20, FixedText(p.Y(s.sheet.heightMm), 6));
  dxf.Pair(9, "$DIMSCALE");
  dxf.Number(40, 1 / s.scale);
  dxf.Pair(0, "ENDSEC");
}

// The line types, the layers and the text style.
void WriteTables(Dxf& dxf) {
  dxf.Pair(0, "SECTION");
  dxf.Pair(2, "TABLES");
  dxf.Pair(0, "TABLE");
  dxf.Pair(2, "LTYPE");
  dxf.Pair(70, "2");
  dxf.Pair(0, "LTYPE");
  dxf.Pair(2, "CONTINUOUS");
  dxf.Pair(70, "0");
  dxf.Pair(3, "Solid line");
  dxf.Pair(72, "65");
  dxf.Pair(73, "0");
  dxf.Number(40, 0);
  dxf.Pair(0, "LTYPE");
  dxf.Pair(2, "DASHED");
  dxf.Pair(70, "0");
  dxf.Pair(3, "Dashed __ __ __");
  dxf.Pair(72, "65");
  dxf.Pair(73, "2");
  dxf.Number(40, 0.1875);
  dxf.Number(49, 0.125);
  dxf.Number(49, -0.0625);
  dxf.Pair(0, "ENDTAB");
  dxf.Pair(0, "TABLE");
  dxf.Pair(2, "LAYER");
  dxf.Pair(70, std::to_string(std::size(kLayers) + 1));
  dxf.Pair(0, "LAYER");
  dxf.Pair(2, "0");
  dxf.Pair(70, "0");
  dxf.Pair(62, "7");
  dxf.Pair(6, "CONTINUOUS");
  for (DrawingLayer l : kLayers) {
    dxf.Pair(0, "LAYER");
    dxf.Pair(2, LayerName(l));
    dxf.Pair(70, "0");
    dxf.Pair(62, std::to_string(ColourOf(l)));
    dxf.Pair(6, "CONTINUOUS");
  }
  dxf.Pair(0, "ENDTAB");
  dxf.Pair(0, "TABLE");
  dxf.Pair(2, "STYLE");
  dxf.Pair(70, "1");
  dxf.Pair(0, "STYLE");
  dxf.Pair(2, "STANDARD");
  dxf.Pair(70, "0");
  dxf.Number(40, 0);
  dxf.Number(41, 1);
  dxf.Number(50, 0);
  dxf.Pair(71, "0");
  dxf.Number(42, 0.2);
  dxf.Pair(3, "txt");
  dxf.Pair(4, "");
  dxf.Pair(0, "ENDTAB");
  dxf.Pair(0, "ENDSEC");
}

// Each dimension's block: its lines and its text.
void WriteBlocks(Dxf& dxf, const DrawingSheet& s) {
  const SheetScale p{s};
  const std::string dimLayer(LayerName(DrawingLayer::Dimensions));
  dxf.Pair(0, "SECTION");
  dxf.Pair(2, "BLOCKS");
  for (std::size_t i = 0; i < s.dimensions.size(); ++i) {
    const SheetDimension& d = s.dimensions[i];
    const std::string name = "*D" + std::to_string(i + 1);
    dxf.Pair(0, "BLOCK");
    dxf.Pair(8, "0");
    dxf.Pair(2, name);
    dxf.Pair(70, "1");
    dxf.Point(10, 0, 0);
    dxf.Pair(3, name);
    dxf.Pair(1, "");
    const DimensionLine l = LineOf(d);
    if (d.kind == DimensionKind::Horizontal || d.kind == DimensionKind::Vertical) {
      dxf.Line(d.x1, d.y1, l.x1, l.y1, dimLayer);
      dxf.Line(d.x2, d.y2, l.x2, l.y2, dimLayer);
    }
    dxf.Line(l.x1, l.y1, l.x2, l.y2, dimLayer);
    if (d.kind == DimensionKind::Diameter || d.kind == DimensionKind::Aligned)
      dxf.Line(l.x1, l.y1, d.textX, d.textY, dimLayer);
    dxf.Text(d.textX, d.textY, 2.5 * p.k, d.text, TextAlign::Left, dimLayer);
    dxf.Pair(0, "ENDBLK");
    dxf.Pair(8, "0");
  }
  dxf.Pair(0, "ENDSEC");
}

// The drawing itself: the model's items, the dimensions, the sheet's frame and texts.
void WriteEntities(Dxf& dxf, const DrawingSheet& s) {
  const SheetScale p{s};
  const std::string dimLayer(LayerName(DrawingLayer::Dimensions));
  dxf.Pair(0, "SECTION");
  dxf.Pair(2, "ENTITIES");
  for (const SheetCircle& c : s.circles) dxf.Circle(c.x, c.y, c.r, LayerName(c.layer), c.dashed);
  for (const SheetLine& l : s.lines) dxf.Line(l.x1, l.y1, l.x2, l.y2, LayerName(l.layer), l.dashed);
  for (const SheetText& t : s.texts)
    dxf.Text(t.x, t.y, t.heightMm * p.k, t.text, t.align, LayerName(t.layer));
  for (std::size_t i = 0; i < s.dimensions.size(); ++i) {
    const SheetDimension& d = s.dimensions[i];
    dxf.Pair(0, "DIMENSION");
    dxf.Pair(8, dimLayer);
    dxf.Pair(2, "*D" + std::to_string(i + 1));
    const DimensionLine l = LineOf(d);
    switch (d.kind) {
      case DimensionKind::Horizontal:
      case DimensionKind::Vertical:
        dxf.Point(10, l.x2, l.y2);
        dxf.Point(11, d.textX, d.textY);
        dxf.Pair(70, "32");
        dxf.Pair(1, d.text);
        dxf.Point(13, d.x1, d.y1);
        dxf.Point(14, d.x2, d.y2);
        dxf.Number(50, d.kind == DimensionKind::Vertical ? 90 : 0);
        break;
      case DimensionKind::Aligned:
        dxf.Point(10, d.x2, d.y2);
        dxf.Point(11, d.textX, d.textY);
        dxf.Pair(70, "33");
        dxf.Pair(1, d.text);
        dxf.Point(13, d.x1, d.y1);
        dxf.Point(14, d.x2, d.y2);
        // The direction of the measured line, for readers that project the
        // measurement on it.
        dxf.Number(50, std::atan2(d.y2 - d.y1, d.x2 - d.x1) * 180 / kPi);
        break;
      case DimensionKind::Diameter:
        dxf.Point(10, d.x1, d.y1);
        dxf.Point(11, d.textX, d.textY);
        dxf.Pair(70, "35");
        dxf.Pair(1, d.text);
        dxf.Point(15, d.x2, d.y2);
        dxf.Number(40, 0);
        break;
    }
  }
  const std::string frame(LayerName(DrawingLayer::Frame));
  for (const SheetLine& l : s.paperLines)
    dxf.Line(p.X(l.x1), p.Y(l.y1), p.X(l.x2), p.Y(l.y2), frame);
  for (const SheetText& t : s.paperTexts)
    dxf.Text(p.X(t.x), p.Y(t.y), t.heightMm * p.k, t.text, t.align, frame);
  dxf.Pair(0, "ENDSEC");
}

}  // namespace

OutputStatus WriteDrawingDxf(const DrawingSheet& s, sys::OutputChannel& out) {
  Dxf dxf(out);
  WriteHeader(dxf, s);
  WriteTables(dxf);
  WriteBlocks(dxf, s);
  WriteEntities(dxf, s);
  dxf.Pair(0, "EOF");
  if (out.Failed()) return OutputStatus::WriteFailure(out.error());
  const sys::Status flushed = out.Flush();
  if (!flushed) return OutputStatus::WriteFailure(flushed.error());
  return {};
}

}  // namespace perfo::output
