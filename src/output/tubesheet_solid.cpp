#include "output/tubesheet_solid.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "layout/geometry_record.hpp"

namespace perfo::output {
namespace {

// The least wall between two holes, or a hole and the rim, that the solid
// takes, inches: below it the faces of the model would meet.
constexpr double kLeastWall = 0.001;

const char* KindName(SolidHoleKind kind) {
  switch (kind) {
    case SolidHoleKind::Tube:
      return "tube hole";
    case SolidHoleKind::TieRod:
      return "tie rod";
    case SolidHoleKind::Bolt:
      return "bolt hole";
  }
  return "hole";
}

std::string HoleText(const SolidHole& h, int decimals) {
  return std::string(KindName(h.kind)) + " at " + FixedText(h.x, decimals) + ", " +
         FixedText(h.y, decimals);
}

std::int64_t CellKey(std::int64_t ix, std::int64_t iy) { return ix * 4194304 + iy; }

std::string GrooveText(const SolidGroove& g, int decimals) {
  return std::string("the groove along the lane at ") + (g.horizontal ? "y" : "x") + " = " +
         FixedText(g.at, decimals);
}

// Why groove `g` cuts no sound pocket in `solid`, or nothing.
std::optional<std::string> GrooveProblem(const TubesheetSolid& solid, const SolidGroove& g,
                                         int decimals, double wall) {
  if (!(g.width < g.laneWidth))
    return GrooveText(g, decimals) + " is " + FixedText(g.width, decimals) +
           " wide, not less than the lane's clear width " + FixedText(g.laneWidth, decimals) +
           ": it would cut into the tube holes";
  if (!(g.depth < solid.thickness - wall))
    return GrooveText(g, decimals) + " is " + FixedText(g.depth, decimals) +
           " deep, not less than the tubesheet thickness " + FixedText(solid.thickness, decimals);
  const double bottom = solid.thickness - g.depth;
  const double x0 = std::min(g.x1, g.x2) - (g.horizontal ? 0 : g.width / 2);
  const double x1 = std::max(g.x1, g.x2) + (g.horizontal ? 0 : g.width / 2);
  const double y0 = std::min(g.y1, g.y2) - (g.horizontal ? g.width / 2 : 0);
  const double y1 = std::max(g.y1, g.y2) + (g.horizontal ? g.width / 2 : 0);
  for (const SolidHole& h : solid.holes) {
    // A blind hole from the shell side stays below the groove's floor.
    if (h.depth > 0 && h.depth < bottom - wall) continue;
    const double dx = std::max({x0 - h.x, 0.0, h.x - x1});
    const double dy = std::max({y0 - h.y, 0.0, h.y - y1});
    if (std::hypot(dx, dy) < h.diameter / 2 + wall)
      return GrooveText(g, decimals) + " meets the " + HoleText(h, decimals);
  }
  return std::nullopt;
}

}  // namespace

double TieRodHoleDepth(double rodDiameter, double pitch) {
  return kTieRodThreadDiameters * rodDiameter + 4 * pitch;
}

sys::Result<TubesheetSolid> ReadTubesheetSolid(sys::InputChannel& scratch,
                                               const SolidSettings& settings) {
  TubesheetSolid solid;
  solid.job = settings.job;
  solid.units = settings.units;
  const double k = PerInch(settings.units);
  solid.thickness = settings.thickness * k;
  layout::GeometryReader reader(scratch);
  layout::GeometryRecord r;
  const std::uint8_t kinds = layout::KindBit(layout::RecordKind::TubeSheetDia) |
                             layout::KindBit(layout::RecordKind::TubeHole) |
                             layout::KindBit(layout::RecordKind::TieRod) |
                             layout::KindBit(layout::RecordKind::BoltHole);
  for (;;) {
    const sys::Result<bool> next = reader.NextOf(kinds, r);
    if (!next) return sys::Unexpected(next.error());
    if (!*next) break;
    if (r.kind == layout::RecordKind::TubeSheetDia) {
      if (solid.outerDiameter == 0) solid.outerDiameter = r.diameter * k;
      continue;
    }
    SolidHole h;
    h.kind = r.kind == layout::RecordKind::TieRod     ? SolidHoleKind::TieRod
             : r.kind == layout::RecordKind::BoltHole ? SolidHoleKind::Bolt
                                                      : SolidHoleKind::Tube;
    h.x = r.x * k;
    h.y = r.y * k;
    double diameter = r.diameter, pitch = 0;
    if (settings.holeSizes) {
      const layout::DrilledHole drilled =
          layout::DrilledHoleOf(*settings.holeSizes, r.kind, r.diameter, layout::TubeFit::Standard);
      if (!drilled.problem.empty() && solid.sizeProblem.empty())
        solid.sizeProblem = drilled.problem;
      if (drilled.diameter > 0) diameter = drilled.diameter;
      if (drilled.tap) pitch = drilled.tap->pitch;
    }
    h.diameter = diameter * k;
    if (h.kind == SolidHoleKind::TieRod) h.depth = TieRodHoleDepth(r.diameter, pitch) * k;
    solid.holes.push_back(h);
  }
  if (settings.grooves) {
    std::vector<GrooveLane> lanes = settings.grooves->lanes;
    for (GrooveLane& lane : lanes) {
      lane.at *= k;
      lane.clearWidth *= k;
    }
    PlaceGrooves(solid, settings.grooves->width * k, settings.grooves->depth * k, lanes);
  }
  return solid;
}

void PlaceGrooves(TubesheetSolid& solid, double width, double depth,
                  const std::vector<GrooveLane>& lanes) {
  double limit = solid.outerDiameter / 2;
  for (const SolidHole& h : solid.holes)
    if (h.kind == SolidHoleKind::Bolt)
      limit = std::min(limit, std::hypot(h.x, h.y) - h.diameter / 2);
  const double corners = limit - width;
  for (const GrooveLane& lane : lanes) {
    const double side = std::abs(lane.at) + width / 2;
    if (!(side < corners)) continue;
    const double half = std::sqrt(corners * corners - side * side);
    SolidGroove g;
    g.horizontal = lane.horizontal;
    g.at = lane.at;
    g.width = width;
    g.depth = depth;
    g.laneWidth = lane.clearWidth;
    if (lane.horizontal) {
      g.x1 = -half, g.x2 = half, g.y1 = g.y2 = lane.at;
    } else {
      g.y1 = -half, g.y2 = half, g.x1 = g.x2 = lane.at;
    }
    solid.grooves.push_back(g);
  }
}

std::optional<std::string> SolidProblem(const TubesheetSolid& solid) {
  if (!solid.sizeProblem.empty()) return solid.sizeProblem;
  const int decimals = Decimals(solid.units);
  const double wall = kLeastWall * PerInch(solid.units);
  if (!(solid.thickness > 0) || !std::isfinite(solid.thickness))
    return "the tubesheet thickness must be more than 0";
  if (!(solid.outerDiameter > 0) || !std::isfinite(solid.outerDiameter))
    return "the layout has no tubesheet diameter";
  const double rim = solid.outerDiameter / 2;
  double largest = 0;
  for (const SolidHole& h : solid.holes) {
    if (!(h.diameter > 0) || !std::isfinite(h.diameter) || !std::isfinite(h.x) ||
        !std::isfinite(h.y))
      return "the " + HoleText(h, decimals) + " has no diameter";
    if (h.depth != 0 && !(h.depth > 0 && h.depth < solid.thickness - wall))
      return "the " + HoleText(h, decimals) + " is " + FixedText(h.depth, decimals) +
             " deep, not less than the tubesheet thickness " + FixedText(solid.thickness, decimals);
    if (std::hypot(h.x, h.y) + h.diameter / 2 > rim - wall)
      return "the " + HoleText(h, decimals) + " reaches the rim of the tubesheet";
    largest = std::max(largest, h.diameter);
  }
  // Holes that meet lie in the same or neighbouring squares of a grid of the
  // largest diameter.
  const double cell = largest + wall;
  std::unordered_map<std::int64_t, std::vector<std::size_t>> grid;
  grid.reserve(solid.holes.size());
  auto cellOf = [cell](double v) { return static_cast<std::int64_t>(std::floor(v / cell)); };
  for (std::size_t i = 0; i < solid.holes.size(); ++i)
    grid[CellKey(cellOf(solid.holes[i].x), cellOf(solid.holes[i].y))].push_back(i);
  for (std::size_t i = 0; i < solid.holes.size(); ++i) {
    const SolidHole& a = solid.holes[i];
    const std::int64_t ix = cellOf(a.x), iy = cellOf(a.y);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
      for (std::int64_t dy = -1; dy <= 1; ++dy) {
        const auto found = grid.find(CellKey(ix + dx, iy + dy));
        if (found == grid.end()) continue;
        for (const std::size_t j : found->second) {
          if (j <= i) continue;
          const SolidHole& b = solid.holes[j];
          if (std::hypot(a.x - b.x, a.y - b.y) < (a.diameter + b.diameter) / 2 + wall)
            return "the " + HoleText(a, decimals) + " meets the " + HoleText(b, decimals);
        }
      }
  }
  for (const SolidGroove& g : solid.grooves)
    if (std::optional<std::string> problem = GrooveProblem(solid, g, decimals, wall))
      return problem;
  return std::nullopt;
}

}  // namespace perfo::output
