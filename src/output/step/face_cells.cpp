#include "output/step/face_cells.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace perfo::output::step {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The least distance of a cut from a hole or from another cut's end.
double Clearance(double radius) { return 1e-4 * radius; }

// A hole in the frame of a direction: s along it, c across it.
struct Placed {
  double s = 0, c = 0, r = 0;
  int index = 0;
};

// The cut of the disc for one direction: lines across it at the heights
// `lines` (ascending), and in each band b (below lines[b], above
// lines[b - 1]) the cuts at the positions cuts[b] (ascending).
struct Plan {
  double angle = 0;
  std::vector<double> lines;
  std::vector<std::vector<double>> cuts;
  double score = 0;  // the sum of the squares of the cells' hole counts
};

// Groups of holes along one axis whose widened extents overlap, in order;
// `key` gives the position of a hole on the axis, and `sorted` is sorted by
// the holes' lower ends (a small hole beside a large one of the same centre
// starts later). Each group ends at the
// index `ends[g]` (exclusive) into `sorted`, and gaps[g] is the middle of
// the free gap after group g.
struct Groups {
  std::vector<std::size_t> ends;
  std::vector<double> gaps;
};

template <typename Key>
Groups GroupAlong(const std::vector<Placed>& sorted, double clearance, Key key) {
  Groups g;
  if (sorted.empty()) return g;
  double hi = key(sorted[0]) + sorted[0].r + clearance;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const double lo = key(sorted[i]) - sorted[i].r - clearance;
    if (lo > hi) {
      g.ends.push_back(i);
      g.gaps.push_back((lo + hi) / 2);
    }
    hi = std::max(hi, key(sorted[i]) + sorted[i].r + clearance);
  }
  g.ends.push_back(sorted.size());
  return g;
}

// The cuts across one band of holes (sorted by s) that keep its cells at
// most `most` holes; adds the squares of the cell counts to `score`.
std::vector<double> CutBand(std::vector<Placed> band, double radius, double clearance,
                            const double* below, const double* above, std::size_t most,
                            double& score) {
  std::vector<double> cuts;
  std::sort(band.begin(), band.end(),
            [](const Placed& a, const Placed& b) { return a.s - a.r < b.s - b.r; });
  const Groups g = GroupAlong(band, clearance, [](const Placed& p) { return p.s; });
  // A cut must cross the disc and not end on the rim too near a line.
  auto usable = [&](double s) {
    if (std::abs(s) > radius - clearance) return false;
    for (const double* line : {below, above})
      if (line && std::abs(std::hypot(s, *line) - radius) < clearance) return false;
    return true;
  };
  std::size_t start = 0;  // the first hole of the current cell
  for (std::size_t k = 0; k + 1 < g.ends.size(); ++k) {
    const std::size_t next = g.ends[k + 1];
    if (next - start > most && g.ends[k] > start && usable(g.gaps[k])) {
      cuts.push_back(g.gaps[k]);
      score += static_cast<double>((g.ends[k] - start) * (g.ends[k] - start));
      start = g.ends[k];
    }
  }
  score += static_cast<double>((band.size() - start) * (band.size() - start));
  return cuts;
}

Plan PlanDirection(double angle, double radius, const std::vector<SolidHole>& holes,
                   std::size_t most) {
  Plan plan;
  plan.angle = angle;
  const double cs = std::cos(angle), sn = std::sin(angle);
  const double clearance = Clearance(radius);
  std::vector<Placed> placed(holes.size());
  for (std::size_t i = 0; i < holes.size(); ++i)
    placed[i] = {holes[i].x * cs + holes[i].y * sn, -holes[i].x * sn + holes[i].y * cs,
                 holes[i].diameter / 2, static_cast<int>(i)};
  std::sort(placed.begin(), placed.end(),
            [](const Placed& a, const Placed& b) { return a.c - a.r < b.c - b.r; });
  const Groups rows = GroupAlong(placed, clearance, [](const Placed& p) { return p.c; });
  // Rows join into bands while a band stays within `most` holes; a row of
  // more is a band of its own, cut across.
  std::vector<std::size_t> bandEnds;
  std::size_t start = 0;
  for (std::size_t k = 0; k + 1 < rows.ends.size(); ++k) {
    const double line = rows.gaps[k];
    if (std::abs(line) > radius - clearance) continue;
    const bool bigRow = rows.ends[k + 1] - (k == 0 ? 0 : rows.ends[k - 1]) > most;
    if (rows.ends[k + 1] - start > most || bigRow) {
      bandEnds.push_back(rows.ends[k]);
      plan.lines.push_back(line);
      start = rows.ends[k];
    }
  }
  bandEnds.push_back(placed.size());
  start = 0;
  for (std::size_t b = 0; b < bandEnds.size(); ++b) {
    const std::vector<Placed> band(placed.begin() + static_cast<std::ptrdiff_t>(start),
                                   placed.begin() + static_cast<std::ptrdiff_t>(bandEnds[b]));
    const double* below = b > 0 ? &plan.lines[b - 1] : nullptr;
    const double* above = b < plan.lines.size() ? &plan.lines[b] : nullptr;
    plan.cuts.push_back(CutBand(band, radius, clearance, below, above, most, plan.score));
    start = bandEnds[b];
  }
  return plan;
}

class Builder {
 public:
  Builder(double radius, const Plan& plan)
      : radius_(radius),
        clearance_(Clearance(radius)),
        plan_(plan),
        cos_(std::cos(plan.angle)),
        sin_(std::sin(plan.angle)) {}

  FaceCells Build(const std::vector<SolidHole>& holes) {
    std::size_t cellCount = 0;
    for (const std::vector<double>& c : plan_.cuts) {
      firstCell_.push_back(cellCount);
      cellCount += c.size() + 1;
    }
    out_.cells.resize(cellCount);
    BuildLines();
    BuildCuts();
    BuildRim();
    for (std::size_t i = 0; i < holes.size(); ++i)
      out_.cells[Locate(holes[i].x * cos_ + holes[i].y * sin_,
                        -holes[i].x * sin_ + holes[i].y * cos_)]
          .holes.push_back(static_cast<int>(i));
    std::vector<FaceCell> kept;
    for (FaceCell& cell : out_.cells) {
      if (cell.loop.empty()) continue;
      Chain(cell.loop);
      kept.push_back(std::move(cell));
    }
    out_.cells = std::move(kept);
    return std::move(out_);
  }

 private:
  int Point(double s, double c) {
    out_.points.push_back({s * cos_ - c * sin_, s * sin_ + c * cos_});
    return static_cast<int>(out_.points.size() - 1);
  }
  int RimPoint(double s, double c) {
    const int p = Point(s, c);
    double a = std::atan2(out_.points[p].y, out_.points[p].x);
    if (a < 0) a += kTwoPi;
    rim_.push_back({a, p});
    return p;
  }
  int Edge(int from, int to) {
    out_.edges.push_back({from, to, false, 0, 0});
    return static_cast<int>(out_.edges.size() - 1);
  }
  void Use(std::size_t cell, int edge, bool forward) {
    out_.cells[cell].loop.push_back({edge, forward});
  }
  std::size_t CellOf(std::size_t band, double s) const {
    const std::vector<double>& cuts = plan_.cuts[band];
    return firstCell_[band] +
           static_cast<std::size_t>(std::lower_bound(cuts.begin(), cuts.end(), s) - cuts.begin());
  }
  std::size_t Locate(double s, double c) const {
    const std::size_t band = static_cast<std::size_t>(
        std::lower_bound(plan_.lines.begin(), plan_.lines.end(), c) - plan_.lines.begin());
    return CellOf(band, s);
  }
  // Whether (s, c) lies strictly inside the disc.
  bool Inside(double s, double c) const { return s * s + c * c < radius_ * radius_; }

  // The lines across the disc, each broken where a cut of the band below or
  // above ends on it.
  void BuildLines() {
    linePoints_.resize(plan_.lines.size());
    for (std::size_t j = 0; j < plan_.lines.size(); ++j) {
      const double c = plan_.lines[j];
      const double w = std::sqrt(radius_ * radius_ - c * c);
      std::vector<double> at;
      for (const std::size_t band : {j, j + 1})
        for (const double s : plan_.cuts[band])
          if (Inside(s, c)) at.push_back(s);
      // Cuts of the bands on both sides in the same gap end at one point.
      std::sort(at.begin(), at.end());
      at.erase(std::unique(at.begin(), at.end(),
                           [this](double a, double b) { return b - a < clearance_; }),
               at.end());
      std::vector<std::pair<double, int>>& points = linePoints_[j];
      points.push_back({-w, RimPoint(-w, c)});
      for (const double s : at) points.push_back({s, Point(s, c)});
      points.push_back({w, RimPoint(w, c)});
      for (std::size_t k = 0; k + 1 < points.size(); ++k) {
        const int e = Edge(points[k].second, points[k + 1].second);
        const double mid = (points[k].first + points[k + 1].first) / 2;
        Use(CellOf(j + 1, mid), e, true);
        Use(CellOf(j, mid), e, false);
      }
    }
  }
  // The point of a line nearest to s.
  int LinePoint(std::size_t line, double s) const {
    const std::vector<std::pair<double, int>>& points = linePoints_[line];
    auto it = std::lower_bound(points.begin(), points.end(), std::make_pair(s, -1));
    if (it == points.end() || (it != points.begin() && s - std::prev(it)->first < it->first - s))
      --it;
    return it->second;
  }
  // The cuts across each band, from its lower line (or the rim) to its
  // upper line (or the rim).
  void BuildCuts() {
    for (std::size_t b = 0; b < plan_.cuts.size(); ++b)
      for (std::size_t k = 0; k < plan_.cuts[b].size(); ++k) {
        const double s = plan_.cuts[b][k];
        const double h = std::sqrt(radius_ * radius_ - s * s);
        const int from =
            b > 0 && Inside(s, plan_.lines[b - 1]) ? LinePoint(b - 1, s) : RimPoint(s, -h);
        const int to =
            b < plan_.lines.size() && Inside(s, plan_.lines[b]) ? LinePoint(b, s) : RimPoint(s, h);
        const int e = Edge(from, to);
        Use(firstCell_[b] + k, e, true);
        Use(firstCell_[b] + k + 1, e, false);
      }
  }
  void BuildRim() {
    if (rim_.empty()) RimPoint(Rotated(0, 0).first, Rotated(0, 0).second);
    std::sort(rim_.begin(), rim_.end());
    out_.seamAngle = rim_.front().first;
    for (std::size_t k = 0; k < rim_.size(); ++k) {
      const bool last = k + 1 == rim_.size();
      const double a0 = rim_[k].first;
      const double a1 = last ? rim_.front().first + kTwoPi : rim_[k + 1].first;
      out_.edges.push_back(
          {rim_[k].second, last ? rim_.front().second : rim_[k + 1].second, true, a0, a1});
      const int e = static_cast<int>(out_.edges.size() - 1);
      out_.rimArcs.push_back(e);
      const double mid = (a0 + a1) / 2;
      const double x = radius_ * std::cos(mid), y = radius_ * std::sin(mid);
      Use(Locate(x * cos_ + y * sin_, -x * sin_ + y * cos_), e, true);
    }
  }
  // The frame's (s, c) of the point of the rim at angle `a` from the X axis.
  std::pair<double, double> Rotated(double a, double) const {
    const double x = radius_ * std::cos(a), y = radius_ * std::sin(a);
    return {x * cos_ + y * sin_, -x * sin_ + y * cos_};
  }
  // Orders a cell's edges into one closed loop.
  void Chain(std::vector<EdgeUse>& loop) const {
    auto start = [this](const EdgeUse& u) {
      return u.forward ? out_.edges[u.edge].from : out_.edges[u.edge].to;
    };
    auto end = [this](const EdgeUse& u) {
      return u.forward ? out_.edges[u.edge].to : out_.edges[u.edge].from;
    };
    for (std::size_t k = 0; k + 1 < loop.size(); ++k) {
      const int want = end(loop[k]);
      for (std::size_t m = k + 1; m < loop.size(); ++m)
        if (start(loop[m]) == want) {
          std::swap(loop[k + 1], loop[m]);
          break;
        }
    }
  }

  double radius_;
  double clearance_;
  const Plan& plan_;
  double cos_, sin_;
  FaceCells out_;
  std::vector<std::size_t> firstCell_;
  std::vector<std::vector<std::pair<double, int>>> linePoints_;
  std::vector<std::pair<double, int>> rim_;  // angle, point
};

}  // namespace

FaceCells PlanFaceCells(double radius, const std::vector<SolidHole>& holes, int maxHolesPerCell) {
  const std::size_t most = static_cast<std::size_t>(std::max(1, maxHolesPerCell));
  Plan best;
  best.cuts.emplace_back();
  if (holes.size() > most) {
    best.score = -1;
    for (const double degrees : {0.0, 90.0, 45.0, 135.0, 30.0, 60.0, 120.0, 150.0}) {
      Plan plan = PlanDirection(degrees * std::numbers::pi / 180, radius, holes, most);
      if (best.score < 0 || plan.score < best.score) best = std::move(plan);
    }
  }
  return Builder(radius, best).Build(holes);
}

}  // namespace perfo::output::step
