#include "output/baffle_drawing.hpp"

#include <cmath>

#include "output/dxf_groups.hpp"
#include "output/shop_units.hpp"

namespace perfo::output {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr const char* kLayers[] = {"BAFFLE", "TUBE_HOLES", "TIE_RODS", "NOTCHES"};
constexpr int kColours[] = {7, 3, 1, 5};

using DxfText = DxfGroups;

// The direction of the window of a plate, degrees.
double WindowAngle(layout::CutSide side) {
  switch (side) {
    case layout::CutSide::Top:
      return 90;
    case layout::CutSide::Bottom:
      return 270;
    case layout::CutSide::Right:
      return 0;
    case layout::CutSide::Left:
      return 180;
  }
  return 90;
}

void Header(DxfText& d) {
  d.Pair(0, "SECTION");
  d.Pair(2, "HEADER");
  d.Pair(9, "$ACADVER");
  d.Pair(1, "AC1009");
  d.Pair(9, "$INSUNITS");
  d.Pair(70, "1");
  d.Pair(0, "ENDSEC");
  d.Pair(0, "SECTION");
  d.Pair(2, "TABLES");
  d.Pair(0, "TABLE");
  d.Pair(2, "LTYPE");
  d.Pair(70, "1");
  d.Pair(0, "LTYPE");
  d.Pair(2, "CONTINUOUS");
  d.Pair(70, "0");
  d.Pair(3, "Solid line");
  d.Pair(72, "65");
  d.Pair(73, "0");
  d.Number(40, 0);
  d.Pair(0, "ENDTAB");
  d.Pair(0, "TABLE");
  d.Pair(2, "LAYER");
  d.Pair(70, std::to_string(std::size(kLayers)));
  for (std::size_t i = 0; i < std::size(kLayers); ++i) {
    d.Pair(0, "LAYER");
    d.Pair(2, kLayers[i]);
    d.Pair(70, "0");
    d.Pair(62, std::to_string(kColours[i]));
    d.Pair(6, "CONTINUOUS");
  }
  d.Pair(0, "ENDTAB");
  d.Pair(0, "ENDSEC");
}

void Outline(DxfText& d, const PlateDrawing& p) {
  const double r = p.plate.od / 2;
  if (!p.cut || !(p.plate.tip < r)) {
    d.Circle(0, 0, p.plate.od / 2, "BAFFLE");
    return;
  }
  // The window's arc is taken out: the plate's arc runs counter-clockwise
  // from the window's far side round to its near side, the cut edge joins
  // its ends.
  const double phi = WindowAngle(p.plate.side);
  const double half = std::acos(p.plate.tip / r) * 180 / kPi;
  d.Pair(0, "ARC");
  d.Pair(8, "BAFFLE");
  d.Point(10, 0, 0);
  d.Number(40, r);
  d.Number(50, std::fmod(phi + half, 360));
  d.Number(51, std::fmod(phi - half + 360, 360));
  const double a1 = (phi - half) * kPi / 180, a2 = (phi + half) * kPi / 180;
  d.Line(r * std::cos(a1), r * std::sin(a1), r * std::cos(a2), r * std::sin(a2), "BAFFLE");
}

// A notch's three sides: from the edge inward along the radius on each
// side, and across at its depth.
void NotchLines(DxfText& d, const layout::Notch& n) {
  const double len = std::sqrt(n.x * n.x + n.y * n.y);
  if (len == 0) return;
  const double ux = n.x / len, uy = n.y / len;  // outward
  const double tx = -uy, ty = ux;               // along the edge
  const double h = n.width / 2;
  const double ax = n.x + tx * h, ay = n.y + ty * h;
  const double bx = n.x - tx * h, by = n.y - ty * h;
  const double cx = ax - ux * n.width, cy = ay - uy * n.width;
  const double ex = bx - ux * n.width, ey = by - uy * n.width;
  d.Line(ax, ay, cx, cy, "NOTCHES");
  d.Line(cx, cy, ex, ey, "NOTCHES");
  d.Line(ex, ey, bx, by, "NOTCHES");
}

std::int32_t Steps(double inches, LengthUnit units) {
  return static_cast<std::int32_t>(
      std::llround(inches * PerInch(units) * std::pow(10.0, Decimals(units))));
}

}  // namespace

OutputStatus WritePlateDxf(const PlateDrawing& p, sys::OutputChannel& out) {
  DxfText d(out, DxfLines::PlainLf);
  Header(d);
  d.Pair(0, "SECTION");
  d.Pair(2, "ENTITIES");
  Outline(d, p);
  for (const layout::Point& h : p.tubeHoles)
    d.Circle(h.x, h.y, p.tubeHoleDiameter / 2, "TUBE_HOLES");
  for (const layout::Point& h : p.tieRodHoles)
    d.Circle(h.x, h.y, p.tieRodHoleDiameter / 2, "TIE_RODS");
  for (const layout::Notch& n : p.notches) NotchLines(d, n);
  d.Pair(0, "ENDSEC");
  d.Pair(0, "EOF");
  if (out.error() != sys::ErrorCode::None) return OutputStatus::WriteFailure(out.error());
  return {};
}

DrillPlan PlatePlan(const PlateDrawing& p, LengthUnit units) {
  DrillPlan plan;
  plan.units = units;
  plan.plate = p.cut ? "baffle" : "support plate";
  const std::pair<const std::vector<layout::Point>*, HoleKind> kinds[] = {
      {&p.tubeHoles, HoleKind::TubeHole}, {&p.tieRodHoles, HoleKind::TieRod}};
  for (const auto& [holes, kind] : kinds) {
    if (holes->empty()) continue;
    DrillTool tool;
    tool.number = static_cast<int>(plan.tools.size()) + 1;
    const double diameter = kind == HoleKind::TubeHole ? p.tubeHoleDiameter : p.tieRodHoleDiameter;
    tool.diameter = static_cast<float>(diameter);
    tool.drilled = diameter;
    tool.operation = DrillOperation::Through;
    tool.holes = static_cast<std::int64_t>(holes->size());
    tool.holesOfKind[static_cast<int>(kind)] = tool.holes;
    std::vector<HolePoint> points;
    points.reserve(holes->size());
    for (const layout::Point& h : *holes) points.push_back({Steps(h.x, units), Steps(h.y, units)});
    tool.first = points.front();
    tool.last = points.back();
    plan.tools.push_back(tool);
    plan.holes.push_back(std::move(points));
  }
  return plan;
}

}  // namespace perfo::output
