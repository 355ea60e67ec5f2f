#include "layout/bundle_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace perfo::layout {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kMillimetre = 1 / 25.4;
// Positions compared on a grid of a millionth of an inch (mirror partners,
// rows).
long long Key(double v) { return std::llround(v * 1e6); }

}  // namespace

std::optional<double> ShellClearance(design::RearHead head, double shellID, double baffleClearance,
                                     std::optional<double> entered) {
  using design::RearHead;
  if (entered) return *entered;
  // Db = Ds - c(Db), with c = a + b (Db - 0.2) in mm and Db in metres.
  auto curve = [&](double a, double b) {
    const double ds = shellID / kMillimetre;  // mm
    const double db = (ds - a + 0.2 * b) / (1 + b / 1000);
    return (a + b * (db / 1000 - 0.2)) * kMillimetre;
  };
  switch (head) {
    case RearHead::L:
    case RearHead::M:
    case RearHead::N:
    case RearHead::U:
      return 3 * baffleClearance;
    case RearHead::P:
      return 38 * kMillimetre;
    case RearHead::S:
      return curve(50, 28);
    case RearHead::T:
      return curve(88, 11);
    case RearHead::W:
      return std::nullopt;
  }
  return std::nullopt;
}

double DefaultBendRadius(double tubeOD) { return tubeOD <= 0.75 ? 1.5 * tubeOD : 2 * tubeOD; }

UTubeSchedule ScheduleUBends(const std::vector<Point>& holes, double plane, double straightLength) {
  UTubeSchedule s;
  std::set<std::pair<long long, long long>> below;
  for (const Point& p : holes)
    if (p.y < plane) below.insert({Key(p.x), Key(plane - p.y)});
  std::map<long long, std::pair<double, std::int32_t>> radii;
  std::int32_t above = 0;
  for (const Point& p : holes) {
    if (p.y < plane) continue;
    ++above;
    const double radius = p.y - plane;
    if (!below.count({Key(p.x), Key(radius)})) {
      ++s.unpaired;
      continue;
    }
    auto& r = radii[Key(radius)];
    r.first = radius;
    ++r.second;
  }
  s.unpaired += static_cast<std::int32_t>(below.size()) - (above - s.unpaired);
  for (const auto& [key, r] : radii) {
    s.bends.push_back({r.first, r.second, 2 * straightLength + kPi * r.first});
    s.uTubes += r.second;
  }
  return s;
}

InletZone InletZoneOf(const design::ShellInlet& inlet, double shellID) {
  InletZone z;
  z.freeHeight = inlet.FreeHeight.value_or(inlet.NozzleDiameter / 4);
  const double wall = shellID / 2;
  const double half = inlet.Plate ? inlet.PlateWidth / 2 : inlet.NozzleDiameter / 2;
  const double depth = z.freeHeight + (inlet.Plate ? inlet.PlateThickness : 0);
  z.x1 = -half;
  z.x2 = half;
  if (inlet.Bottom) {
    z.y1 = -wall;
    z.y2 = -wall + depth;
  } else {
    z.y1 = wall - depth;
    z.y2 = wall;
  }
  return z;
}

bool TubeInZone(const InletZone& z, double x, double y, double tube) {
  // The nearest point of the rectangle to the centre, closer than the
  // tube's radius.
  const double nx = std::clamp(x, z.x1, z.x2);
  const double ny = std::clamp(y, z.y1, z.y2);
  const double dx = x - nx, dy = y - ny;
  return dx * dx + dy * dy < tube * tube / 4;
}

double EntranceArea(double nozzle, double freeHeight, bool plate, double pitch, double tube,
                    std::int16_t patternType) {
  double f2 = 1;
  if (patternType == 2) f2 = 0.866;  // 60 degrees
  if (patternType == 4) f2 = 0.707;  // 45 degrees
  const double f1 = plate ? 0 : 1;
  return kPi * nozzle * freeHeight + f1 * kPi / 4 * nozzle * nozzle * (pitch - tube) / (f2 * pitch);
}

BaffleWindows CountBaffleWindows(const std::vector<Point>& holes, double shellID,
                                 double cutFraction, double otl, double tube, double sealingRatio) {
  BaffleWindows w;
  const double tip = shellID / 2 - cutFraction * shellID;  // |y| of the baffle tips
  std::set<long long> between, top, bottom;
  for (const Point& p : holes) {
    if (p.y > tip) {
      ++w.top;
      top.insert(Key(p.y));
    } else if (p.y < -tip) {
      ++w.bottom;
      bottom.insert(Key(p.y));
    } else {
      ++w.both;
      between.insert(Key(p.y));
    }
  }
  const double all = static_cast<double>(holes.size());
  w.crossflowFraction = all > 0 ? w.both / all : 0;
  w.rowsBetweenTips = static_cast<std::int32_t>(between.size());
  w.rowsTopWindow = static_cast<std::int32_t>(top.size());
  w.rowsBottomWindow = static_cast<std::int32_t>(bottom.size());
  w.sealingStripPairs =
      static_cast<std::int32_t>(std::ceil(sealingRatio * w.rowsBetweenTips - 1e-9));
  const double dctl = otl - tube;
  const double c =
      dctl > 0 ? std::clamp((shellID - 2 * cutFraction * shellID) / dctl, -1.0, 1.0) : 1.0;
  const double theta = 2 * std::acos(c);
  w.estimatedWindowFraction = (theta - std::sin(theta)) / (2 * kPi);
  w.estimatedCrossflowFraction = 1 - 2 * w.estimatedWindowFraction;
  return w;
}

BundleFigures AnalyseBundle(const std::vector<Point>& holes, const design::DesignData& d,
                            const design::SideData& side, std::int32_t tubeCount,
                            std::int32_t inletRemoved) {
  BundleFigures f;
  f.tubeCount = tubeCount;
  f.outerTubeLimit = d.OuterTubeLimit;
  const double tube = static_cast<double>(d.TubeOD);
  if (side.bundle && side.bundle->Head) {
    BundleFigures::Head& h = f.head.emplace();
    h.head = *side.bundle->Head;
    h.clearance = ShellClearance(h.head, d.ShellID, d.BaffleClearance, side.bundle->ShellClearance);
    h.shellLessLimit = d.ShellID - d.OuterTubeLimit;
    h.straightLength = side.bundle->StraightLength;
    if (h.head == design::RearHead::U)
      h.uTubes = ScheduleUBends(holes, d.OffsetY, side.bundle->StraightLength);
  }
  if (side.inlet && side.inlet->NozzleDiameter > 0) {
    BundleFigures::Inlet& in = f.inlet.emplace();
    in.inlet = *side.inlet;
    in.freeHeight = InletZoneOf(in.inlet, d.ShellID).freeHeight;
    in.removed = inletRemoved;
    in.entranceArea = EntranceArea(in.inlet.NozzleDiameter, in.freeHeight, in.inlet.Plate,
                                   d.TubePitch, tube, d.PatternType);
    in.plateNeededAbove =
        in.inlet.BoilingOrCorrosive ? kPlateNeededAboveBoiling : kPlateNeededAbove;
    const double nozzleArea = kPi / 4 * in.inlet.NozzleDiameter * in.inlet.NozzleDiameter;
    const double as = in.entranceArea;
    in.entranceRhoV2 = as > 0 ? in.inlet.RhoV2 * (nozzleArea / as) * (nozzleArea / as) : 0;
  }
  if (side.baffles) {
    BundleFigures::Baffles& b = f.baffles.emplace();
    b.cut = *side.baffles;
    b.windows = CountBaffleWindows(holes, d.ShellID, b.cut.CutPercent / 100, d.OuterTubeLimit, tube,
                                   b.cut.SealingStripRatio);
    const double all = tubeCount > 0 ? tubeCount : 1;
    b.windowFraction = (b.windows.top + b.windows.bottom) / (2 * all);
    b.tipDistance = d.ShellID / 2 - b.cut.CutPercent / 100 * d.ShellID;
  }
  return f;
}

}  // namespace perfo::layout
