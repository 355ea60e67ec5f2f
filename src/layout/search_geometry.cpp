#include "layout/search_geometry.hpp"

#include <algorithm>
#include <cmath>

#include "design/number_text.hpp"

namespace perfo::layout {
namespace {

// How far into a region an offset on its border is tried.
constexpr double kInto = 1e-9;

// Offsets along one axis that put position (along, across) on the circle.
void AlongAxis(double along, double across, double rr, double limit, bool alongX,
               std::vector<OffsetProbe>& probes) {
  if (rr < across * across) return;
  const double c = std::sqrt(rr - across * across);
  for (double t : {-along + c, -along - c}) {
    if (std::fabs(t) > limit) continue;
    for (double side : {-1.0, 1.0}) {
      if (alongX) {
        probes.push_back({t + side * kInto, 0, 1, side, 0});
      } else {
        probes.push_back({0, t + side * kInto, 1, 0, side});
      }
    }
  }
}

// Offsets o with |p + o| = rho for two positions a and b: where the circles
// of radius rho about -a and -b cross.
void TwoOnTheCircle(const Point& pa, const Point& pb, double rr, const OffsetCell& cell,
                    std::vector<OffsetProbe>& probes) {
  const double ax = -pa.x, ay = -pa.y, bx = -pb.x, by = -pb.y;
  const double ex = bx - ax, ey = by - ay;
  const double dd = ex * ex + ey * ey;
  if (dd == 0 || dd > 4 * rr) return;
  const double half = std::sqrt(rr - dd / 4);
  const double dist = std::sqrt(dd);
  const double mx = (ax + bx) / 2, my = (ay + by) / 2;
  const double ux = -ey / dist, uy = ex / dist;
  for (double sign : {-1.0, 1.0}) {
    const double ox = mx + sign * half * ux, oy = my + sign * half * uy;
    if (std::fabs(ox) > cell.cx || std::fabs(oy) > cell.cy) continue;
    // Into both circles: along the sum of the inward normals.
    double nx = (ax - ox) + (bx - ox), ny = (ay - oy) + (by - oy);
    const double nn = std::hypot(nx, ny);
    if (!(nn > 0)) continue;
    nx /= nn;
    ny /= nn;
    probes.push_back({ox + kInto * nx, oy + kInto * ny, 2, nx, ny});
  }
}

}  // namespace

OffsetCell OffsetCellOf(const Lattice& lattice, bool both) {
  OffsetCell cell;
  cell.cx = lattice.h / 2;
  cell.cy = both ? lattice.v / 2 : (lattice.staggered ? lattice.v : lattice.v / 2);
  cell.reach = std::hypot(cell.cx, cell.cy) + 1e-9;
  return cell;
}

std::vector<OffsetProbe> OffsetsWhereCountChanges(const std::vector<Point>& positions, double rho,
                                                  const OffsetCell& cell, OffsetFreedom freedom) {
  std::vector<Point> band;
  for (const Point& p : positions)
    if (std::fabs(std::hypot(p.x, p.y) - rho) <= cell.reach) band.push_back(p);
  const double rr = rho * rho;
  std::vector<OffsetProbe> probes;
  for (const Point& p : band) {
    if (freedom.alongX) AlongAxis(p.x, p.y, rr, cell.cx, true, probes);
    if (freedom.alongY) AlongAxis(p.y, p.x, rr, cell.cy, false, probes);
  }
  if (!freedom.both) return probes;
  for (std::size_t i = 0; i < band.size(); ++i)
    for (std::size_t j = i + 1; j < band.size(); ++j)
      TwoOnTheCircle(band[i], band[j], rr, cell, probes);
  return probes;
}

double ShortDecimal(double v, int digits) {
  const double scale = std::pow(10.0, digits);
  const double r = design::ReadBackValue(std::round(v * scale) / scale, design::NumberKind::Double);
  return r == 0 ? 0.0 : r;  // no negative zero
}

ShortOffset ShortOffsetIn(const OffsetProbe& probe, std::int32_t count,
                          const OffsetCount& countAt) {
  ShortOffset chosen{probe.ox, probe.oy, count, 0};
  if (probe.axes == 0) return chosen;
  for (int digits = 3; digits <= 12; ++digits) {
    for (double m : {1.0, 2.0, 5.0}) {
      const double step = m * std::pow(10.0, -digits);
      const double ox =
          probe.dx == 0 && probe.ox == 0 ? 0 : ShortDecimal(probe.ox + step * probe.dx, digits);
      const double oy =
          probe.dy == 0 && probe.oy == 0 ? 0 : ShortDecimal(probe.oy + step * probe.dy, digits);
      const std::int32_t c = countAt(ox, oy);
      ++chosen.trials;
      if (c >= count) {
        chosen.ox = ox;
        chosen.oy = oy;
        chosen.count = c;
        return chosen;
      }
    }
  }
  // Keep the offset as found, in the form it reads back as.
  chosen.ox = ShortDecimal(probe.ox, 15);
  chosen.oy = ShortDecimal(probe.oy, 15);
  chosen.count = countAt(chosen.ox, chosen.oy);
  ++chosen.trials;
  return chosen;
}

double ShellLowerBound(std::vector<double> distances, std::int32_t tubes, double shift,
                       double tubeRadius, double clearance) {
  const auto nth = distances.begin() + (tubes - 1);
  std::nth_element(distances.begin(), nth, distances.end());
  const double nearest = *nth;
  // The N-th nearest position must be inside: R >= nearest - shift + r.
  const double tolerance = 1e-9 * (1 + nearest);
  return 2 * (nearest - shift + tubeRadius - tolerance) + clearance;
}

}  // namespace perfo::layout
