#include "layout/tubesheet_analysis.hpp"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "layout/tube_pattern.hpp"

namespace perfo::layout {
namespace {

constexpr double kPi = 3.141592653589793;
// A step count this close to a whole number is a lattice step.
constexpr double kWholeSteps = 1e-4;
// The rim is measured in this many directions around the centre.
constexpr int kRimDirections = 720;

double Cross(const Point& a, const Point& b) { return a.x * b.y - a.y * b.x; }
Point Minus(const Point& a, const Point& b) { return {a.x - b.x, a.y - b.y}; }
Point Plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y}; }

// The step from `a` to `b` on the lattice: the two neighbour steps whose
// cone holds it and how many of each.
struct Decomposed {
  Point u, w;  // u clockwise of the step, w anticlockwise
  double nu = 0, nw = 0;
};
Decomposed Decompose(const Point& delta, const std::vector<Point>& steps) {
  const std::size_t n = steps.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Point& u = steps[i];
    const Point& w = steps[(i + 1) % n];
    const double det = Cross(u, w);
    const double a = Cross(delta, w) / det;
    const double b = Cross(u, delta) / det;
    if (a >= -kWholeSteps && b >= -kWholeSteps) return {u, w, std::max(a, 0.0), std::max(b, 0.0)};
  }
  return {steps[0], steps[1], 0, 0};  // not reached for a step set all round
}

bool Whole(double n) { return std::fabs(n - std::round(n)) < kWholeSteps; }

// Positions compared on a grid of a ten-thousandth of an inch.
std::pair<long long, long long> Key(const Point& p) {
  return {std::llround(p.x * 1e4), std::llround(p.y * 1e4)};
}

// The stepwise path from `a` to `b`: the lattice points it passes (without
// `a`, with `b`) and its length in steps. A whole number of lattice steps
// goes from hole to hole on the inner side of the straight join, as near to
// it as the lattice allows; any other join (across a lane) is taken
// straight.
struct Path {
  std::vector<Point> points;
  double steps = 0;
  bool whole = true;
};
Path StepPath(const Point& a, const Point& b, const std::vector<Point>& steps, double pitch) {
  Path path;
  const Point delta = Minus(b, a);
  if (std::hypot(delta.x, delta.y) < 1e-9 * pitch) return path;
  const Decomposed d = Decompose(delta, steps);
  path.steps = d.nu + d.nw;
  if (!Whole(d.nu) || !Whole(d.nw)) {
    path.whole = false;
    path.points.push_back(b);
    return path;
  }
  long nu = std::lround(d.nu), nw = std::lround(d.nw);
  const double tolerance = 1e-6 * pitch * pitch;
  const double crossU = Cross(delta, d.u);  // at most 0: u leaves the join to the right
  const double crossW = Cross(delta, d.w);  // at least 0
  double side = 0;                          // Cross(delta, q - a), >= 0 on the inner side
  Point q = a;
  while (nu + nw > 0) {
    if (nu > 0 && (nw == 0 || side + crossU >= -tolerance)) {
      q = Plus(q, d.u);
      side += crossU;
      --nu;
    } else {
      q = Plus(q, d.w);
      side += crossW;
      --nw;
    }
    path.points.push_back(nu + nw == 0 ? b : q);
  }
  return path;
}

// Takes out of the closed chain of row ends each end that lies in a dent
// the lattice bridges: where the ends before and after it are joined by a
// stepwise path through tubes alone, no longer than the way round by it
// (in the rotated triangular lattice, whose rows lie half a pitch apart, a
// row end one place short of its neighbours' is no outermost tube).
void BridgeDents(std::vector<Point>& chain, const std::vector<Point>& steps, double pitch,
                 const std::set<std::pair<long long, long long>>& tubes) {
  bool changed = true;
  while (changed && chain.size() > 3) {
    changed = false;
    for (std::size_t i = 0; i < chain.size() && chain.size() > 3; ++i) {
      const Point& a = chain[(i + chain.size() - 1) % chain.size()];
      const Point& b = chain[i];
      const Point& c = chain[(i + 1) % chain.size()];
      if (Cross(Minus(c, a), Minus(b, a)) <= 1e-9 * pitch * pitch) continue;  // no dent
      const Path direct = StepPath(a, c, steps, pitch);
      if (!direct.whole || direct.points.empty()) continue;
      const Path ab = StepPath(a, b, steps, pitch), bc = StepPath(b, c, steps, pitch);
      if (direct.steps > ab.steps + bc.steps + kWholeSteps) continue;
      bool throughTubes = true;
      for (const Point& p : direct.points) throughTubes = throughTubes && tubes.count(Key(p)) > 0;
      if (!throughTubes) continue;
      chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i));
      changed = true;
    }
  }
}

// The convex hull of `points`, anticlockwise (Andrew's monotone chain).
std::vector<Point> ConvexHull(std::vector<Point> points) {
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (points.size() < 3) return points;
  std::vector<Point> hull(2 * points.size());
  std::size_t k = 0;
  for (const Point& p : points) {
    while (k >= 2 && Cross(Minus(hull[k - 1], hull[k - 2]), Minus(p, hull[k - 2])) <= 0) --k;
    hull[k++] = p;
  }
  for (std::size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
    const Point& p = points[i];
    while (k >= lower && Cross(Minus(hull[k - 1], hull[k - 2]), Minus(p, hull[k - 2])) <= 0) --k;
    hull[k++] = p;
  }
  hull.resize(k - 1);
  return hull;
}

struct RowEnds {
  Point left, right;
};

}  // namespace

std::vector<Point> LatticeSteps(std::int16_t patternType, double pitch) {
  const std::optional<Lattice> l = LatticeFor(patternType, pitch);
  if (!l) return {};
  const double h = l->h, v = l->v;
  switch (static_cast<design::PatternType>(patternType)) {
    case design::PatternType::Triangular:
      return {{h, 0}, {h / 2, v}, {-h / 2, v}, {-h, 0}, {-h / 2, -v}, {h / 2, -v}};
    case design::PatternType::TriangularRotated:
      return {{h / 2, v}, {0, 2 * v}, {-h / 2, v}, {-h / 2, -v}, {0, -2 * v}, {h / 2, -v}};
    case design::PatternType::Square:
      return {{h, 0}, {0, v}, {-h, 0}, {0, -v}};
    case design::PatternType::SquareRotated:
      return {{h / 2, v}, {-h / 2, v}, {-h / 2, -v}, {h / 2, -v}};
  }
  return {};
}

FieldOutline StepwiseOutline(const std::vector<Point>& holes, std::int16_t patternType,
                             double pitch) {
  FieldOutline out;
  const std::optional<Lattice> lattice = LatticeFor(patternType, pitch);
  const std::vector<Point> steps = LatticeSteps(patternType, pitch);
  if (holes.empty() || !lattice || steps.empty()) return out;

  std::vector<Point> sorted = holes;
  std::sort(sorted.begin(), sorted.end(),
            [](const Point& a, const Point& b) { return a.y < b.y || (a.y == b.y && a.x < b.x); });
  const double rowTolerance = lattice->v / 100;
  std::vector<RowEnds> rows;
  double rowY = 0;
  for (const Point& p : sorted) {
    if (rows.empty() || p.y - rowY > rowTolerance) {
      rows.push_back({p, p});
      rowY = p.y;
      continue;
    }
    RowEnds& r = rows.back();
    if (p.x < r.left.x) r.left = p;
    if (p.x > r.right.x) r.right = p;
  }

  // Up the right ends, across the top row, down the left ends, across the
  // bottom row: anticlockwise, the field on the left.
  std::vector<Point> chain;
  for (const RowEnds& r : rows) chain.push_back(r.right);
  for (std::size_t k = rows.size(); k-- > 0;) chain.push_back(rows[k].left);
  // A row of one hole gives the same point twice.
  chain.erase(std::unique(chain.begin(), chain.end(),
                          [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; }),
              chain.end());
  if (chain.size() > 1 && chain.front().x == chain.back().x && chain.front().y == chain.back().y)
    chain.pop_back();
  std::set<std::pair<long long, long long>> tubes;
  for (const Point& p : holes) tubes.insert(Key(p));
  BridgeDents(chain, steps, pitch, tubes);

  out.vertices.push_back(chain.front());
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const Path path = StepPath(chain[i], chain[(i + 1) % chain.size()], steps, pitch);
    out.steps += path.steps;
    if (!path.whole) ++out.laneCrossings;
    out.vertices.insert(out.vertices.end(), path.points.begin(), path.points.end());
  }
  if (out.vertices.size() > 1) out.vertices.pop_back();  // back at the start

  double twice = 0;
  for (std::size_t i = 0; i < out.vertices.size(); ++i)
    twice += Cross(out.vertices[i], out.vertices[(i + 1) % out.vertices.size()]);
  out.area = std::fabs(twice) / 2;
  out.perimeter = out.steps * pitch;
  return out;
}

double TemaLigamentEfficiency(design::PatternType pattern, double pitch, double tubeOD) {
  const double c = design::IsSquare(pattern) ? 0.785 : 0.907;
  const double ratio = pitch / tubeOD;
  return 1 - c / (ratio * ratio);
}

double TemaBendingThickness(double f, double g, double pressure, double eta, double stress) {
  return f * g / 3 * std::sqrt(pressure / (eta * stress));
}

double TemaShearThickness(double dl, double tubeOD, double pitch, double pressure, double stress) {
  return 0.31 * dl / (1 - tubeOD / pitch) * (pressure / stress);
}

bool TemaShearControlsNot(double tubeOD, double pitch, double pressure, double stress) {
  const double ligament = 1 - tubeOD / pitch;
  return pressure / stress < 1.6 * ligament * ligament;
}

double EffectivePitch(double pitch, double Do, double AL) {
  const double lanes = std::min(AL, 4 * Do * pitch);
  return pitch / std::sqrt(1 - 4 * lanes / (kPi * Do * Do));
}

double EffectiveHoleDiameter(double tubeOD, double tubeWall, double modulusRatio,
                             double stressRatio, double rho) {
  return std::max(tubeOD - 2 * tubeWall * modulusRatio * stressRatio * rho, tubeOD - 2 * tubeWall);
}

std::vector<LaneMeasure> MeasureLanes(const std::vector<Point>& holes,
                                      const std::vector<UntubedLane>& lanes) {
  std::vector<LaneMeasure> out;
  for (const UntubedLane& lane : lanes) {
    // Across the lane (y of a horizontal one) and along it.
    auto across = [&](const Point& p) { return lane.horizontal ? p.y : p.x; };
    auto along = [&](const Point& p) { return lane.horizontal ? p.x : p.y; };
    double below = -HUGE_VAL, above = HUGE_VAL;
    for (const Point& p : holes) {
      const double c = across(p);
      if (c < lane.at) below = std::max(below, c);
      if (c > lane.at) above = std::min(above, c);
    }
    if (!std::isfinite(below) || !std::isfinite(above)) continue;
    const double tolerance = 1e-6 * std::max(1.0, above - below);
    double first = HUGE_VAL, last = -HUGE_VAL;
    for (const Point& p : holes) {
      const double c = across(p);
      if (std::fabs(c - below) <= tolerance || std::fabs(c - above) <= tolerance) {
        first = std::min(first, along(p));
        last = std::max(last, along(p));
      }
    }
    out.push_back({lane, above - below, last - first});
  }
  return out;
}

RimRatios MeasureRim(const FieldOutline& outline, double tubeOD, double shellID) {
  RimRatios rim;
  const double R = shellID / 2;
  if (R <= 0) return rim;
  const std::vector<Point> v = ConvexHull(outline.vertices);
  rim.min = HUGE_VAL;
  rim.max = -HUGE_VAL;
  for (int i = 0; i < kRimDirections; ++i) {
    const double angle = 360.0 * i / kRimDirections;
    const Point d{std::cos(angle * kPi / 180), std::sin(angle * kPi / 180)};
    // The farthest crossing of the ray with the outline.
    double reach = -1;
    for (std::size_t k = 0; k < v.size(); ++k) {
      const Point& a = v[k];
      const Point e = Minus(v[(k + 1) % v.size()], a);
      const double denominator = Cross(d, e);
      if (std::fabs(denominator) < 1e-12) continue;
      const double t = Cross(a, e) / denominator;
      const double s = Cross(a, d) / denominator;
      if (t >= 0 && s >= -1e-9 && s <= 1 + 1e-9) reach = std::max(reach, t);
    }
    // No tube at all in this direction: the rim is the whole radius.
    const double boundary = reach < 0 ? 0 : reach + tubeOD / 2;
    const double ratio = std::max(0.0, R - boundary) / R;
    rim.min = std::min(rim.min, ratio);
    if (ratio > rim.max) {
      rim.max = ratio;
      rim.maxAngle = angle;
    }
  }
  return rim;
}

En13445Conditions En13445Check(const RimRatios& rim, std::int32_t tubes) {
  En13445Conditions e;
  e.rimNotTooWide = rim.max <= kEnRimRatioMax;
  e.axisymmetric = rim.max <= 0 || rim.min / rim.max >= kEnAxisymmetryMin;
  e.enoughTubes = tubes >= kEnMinTubes;
  return e;
}

TubesheetData AnalyseTubesheet(const TubesheetInputs& in) {
  TubesheetData t;
  const design::DesignData& d = in.design;
  const design::TubesheetSettings& s = in.settings;
  t.tubes = static_cast<std::int32_t>(in.tubes.size());
  t.pattern = d.Pattern();
  t.pitch = d.TubePitch;
  t.tubeOD = static_cast<double>(d.TubeOD);
  t.shellID = d.ShellID;

  // The outline runs through the tubes and the tie rods that stand in tube
  // places (on a tube row, on its lattice): a rod at a row end is part of
  // the tube field, not a notch in it.
  std::vector<Point> field = in.tubes;
  if (const std::optional<Lattice> lattice = LatticeFor(d.PatternType, d.TubePitch)) {
    for (const Point& rod : in.tieRods) {
      for (const Point& tube : in.tubes) {
        if (std::fabs(tube.y - rod.y) > lattice->v / 100) continue;
        const double columns = (rod.x - tube.x) / lattice->h;
        if (std::fabs(columns - std::round(columns)) < 1e-3) field.push_back(rod);
        break;
      }
    }
  }
  t.outline = StepwiseOutline(field, d.PatternType, d.TubePitch);
  t.C = t.outline.perimeter;
  t.A = t.outline.area;
  t.DL = t.C > 0 ? 4 * t.A / t.C : 0;
  t.eta = TemaLigamentEfficiency(t.pattern, t.pitch, t.tubeOD);

  for (const Point& p : in.tubes) t.ro = std::max(t.ro, std::hypot(p.x, p.y));
  t.Do = 2 * t.ro + t.tubeOD;
  t.lanes = MeasureLanes(in.tubes, in.lanes);
  // UHX-11.5.1: UL need not be taken above 4 p.
  for (const LaneMeasure& lane : t.lanes) t.AL += std::min(lane.width, 4 * t.pitch) * lane.length;
  t.laneAreaLimited = t.AL > 4 * t.Do * t.pitch;
  t.mu = (t.pitch - t.tubeOD) / t.pitch;
  t.pStar = EffectivePitch(t.pitch, t.Do, t.AL);

  t.modulusRatio = s.TubeModulusRatio.value_or(1);
  t.stressRatio = s.TubeStressRatio.value_or(1);
  if (s.TubeWallThickness) t.tubeWallTooThick = 2 * *s.TubeWallThickness >= t.tubeOD;
  if (s.TubeWallThickness && s.ExpansionDepth && s.Thickness && !t.tubeWallTooThick) {
    t.expansionCredited = true;
    t.rho = *s.ExpansionDepth / *s.Thickness;
    t.expansionCapped = t.rho > 1;
    t.rho = std::min(t.rho, 1.0);
    t.dStar =
        EffectiveHoleDiameter(t.tubeOD, *s.TubeWallThickness, t.modulusRatio, t.stressRatio, t.rho);
  } else {
    t.dStar = t.tubeOD;
  }
  t.muStar = (t.pStar - t.dStar) / t.pStar;

  t.rim = MeasureRim(t.outline, t.tubeOD, t.shellID);
  t.en = En13445Check(t.rim, t.tubes);

  t.thickness = s.Thickness;
  t.temaFEntered = s.TemaF.has_value();
  t.temaGEntered = s.TemaG.has_value();
  t.temaF = s.TemaF.value_or(1);
  t.temaG = s.TemaG.value_or(t.shellID);
  if (s.DesignPressure && s.AllowableStress) {
    const double P = *s.DesignPressure, S = *s.AllowableStress;
    t.bendingThickness = TemaBendingThickness(t.temaF, t.temaG, P, t.eta, S);
    t.shearThickness = TemaShearThickness(t.DL, t.tubeOD, t.pitch, P, S);
    t.shearNeedNotBeChecked = TemaShearControlsNot(t.tubeOD, t.pitch, P, S);
  }
  return t;
}

}  // namespace perfo::layout
