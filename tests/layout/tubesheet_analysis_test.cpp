// The tubesheet design data against independent checks: the stepwise
// outline's area against Pick's theorem over the lattice points it encloses
// (every pattern type, on and off the centre lines), the TEMA formulas
// against a published calculation sheet, the UHX effective pitch, hole
// diameter and ligament efficiency against hand values, ro and Do against
// the layout's holes, and the EN 13445-3 conditions at their limits.

#include "layout/tubesheet_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layout/tube_pattern.hpp"
#include "support/designs.hpp"

namespace perfo::layout {
namespace {

class Holes final : public FieldSink {
 public:
  void TubeHole(double x, double y) override { tubes.push_back({x, y}); }
  void TieRod(double x, double y) override { rods.push_back({x, y}); }
  std::vector<Point> tubes, rods;
};

// The design laid out in the counting mode; `d` as the calculation leaves it.
Holes LayOut(design::DesignData& d) {
  Holes holes;
  FixedAnswer no(false);
  design::Design whole{d, std::nullopt};
  const PatternResult r = CountPattern(whole, no, holes);
  EXPECT_EQ(r.outcome, PatternOutcome::Done) << r.message;
  d = whole.record;
  return holes;
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether `p` lies on the polygon's boundary (within `tolerance`), and
// whether it lies inside by the crossing rule.
bool OnBoundary(const std::vector<Point>& poly, const Point& p, double tolerance) {
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const Point& a = poly[i];
    const Point& b = poly[(i + 1) % poly.size()];
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0;
    t = std::fmax(0, std::fmin(1, t));
    if (std::hypot(a.x + t * ex - p.x, a.y + t * ey - p.y) < tolerance) return true;
  }
  return false;
}
bool Inside(const std::vector<Point>& poly, const Point& p) {
  bool in = false;
  for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    const Point& a = poly[i];
    const Point& b = poly[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
  }
  return in;
}

TEST(StepwiseOutline, AreaAgreesWithPicksTheoremOnEveryPattern) {
  struct Case {
    const char* name;
    int type, start;
    double shell;
    float tube;
    double pitch;
  };
  const Case cases[] = {
      {"triangular on the centre lines", 1, 2, 19.25, 0.75f, 0.9375},
      {"triangular off the centre lines", 1, 3, 15.25, 0.75f, 1.0},
      {"rotated triangular on", 2, 2, 19.25, 0.75f, 0.9375},
      {"rotated triangular off", 2, 3, 12, 0.625f, 0.8125},
      {"square on", 3, 2, 23.25, 0.75f, 1.0},
      {"square off", 3, 3, 17.25, 1.0f, 1.25},
      {"rotated square on", 4, 2, 23.25, 0.75f, 1.0},
      {"rotated square off", 4, 3, 13.25, 0.75f, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    design::DesignData d = test::EightBoltShell(c.shell, c.tube, c.pitch, c.type, c.start);
    d.TieRodCount = -1;  // every lattice point of the field a tube
    const Holes holes = LayOut(d);
    ASSERT_GT(holes.tubes.size(), 50u);
    const FieldOutline o =
        StepwiseOutline(holes.tubes, static_cast<std::int16_t>(c.type), d.TubePitch);
    ASSERT_GT(o.vertices.size(), 3u);
    EXPECT_EQ(o.laneCrossings, 0);
    EXPECT_DOUBLE_EQ(o.perimeter, o.steps * d.TubePitch);

    // The lattice points inside and on the outline, from the lattice itself.
    const std::vector<Point> steps = LatticeSteps(static_cast<std::int16_t>(c.type), d.TubePitch);
    const Point u = steps[0], w = steps[1];
    const double cell = std::fabs(Cross(u.x, u.y, w.x, w.y));
    const Point origin = holes.tubes.front();
    const int m = static_cast<int>(2 * c.shell / d.TubePitch) + 4;
    const double tolerance = 1e-6 * d.TubePitch;
    int interior = 0, boundary = 0;
    for (int i = -m; i <= m; ++i) {
      for (int j = -m; j <= m; ++j) {
        const Point p{origin.x + i * u.x + j * w.x, origin.y + i * u.y + j * w.y};
        if (OnBoundary(o.vertices, p, tolerance)) {
          ++boundary;
        } else if (Inside(o.vertices, p)) {
          ++interior;
        }
      }
    }
    EXPECT_NEAR(o.area, cell * (interior + boundary / 2.0 - 1), 1e-6 * o.area);
    // A simple path of single steps: each step ends on its own lattice point,
    // and every tube lies within the outline.
    EXPECT_NEAR(o.steps, boundary, 1e-9);
    int within = 0;
    for (const Point& t : holes.tubes)
      within += OnBoundary(o.vertices, t, tolerance) || Inside(o.vertices, t);
    EXPECT_EQ(static_cast<std::size_t>(within), holes.tubes.size());
    for (const Point& v : o.vertices) {
      bool isTube = false;
      for (const Point& t : holes.tubes)
        isTube = isTube || std::hypot(t.x - v.x, t.y - v.y) < tolerance;
      ASSERT_TRUE(isTube) << v.x << ", " << v.y;
    }
  }
}

TEST(AnalyseTubesheet, DLIsFourAreasOverThePerimeter) {
  for (int type = 1; type <= 4; ++type) {
    SCOPED_TRACE(type);
    design::DesignData d = test::EightBoltShell(19.25, 0.75f, 1.0, type, 2);
    const Holes holes = LayOut(d);
    TubesheetInputs in{holes.tubes, holes.rods, {}, d, {}};
    const TubesheetData t = AnalyseTubesheet(in);
    EXPECT_GT(t.C, 0);
    EXPECT_DOUBLE_EQ(t.DL, 4 * t.A / t.C);
    // The stepwise perimeter is at least a circle's of the same area (C^2 >=
    // 4 pi A), and for a round field a staircase no longer than its square's.
    EXPECT_LE(t.DL, std::sqrt(4 * t.A / 3.141592653589793));
    EXPECT_GT(t.DL, 0.7 * 2 * t.ro);
  }
}

// A published TEMA tubesheet calculation sheet (square pattern, 19.05 mm
// tubes on 25.4 mm, F = 1, G = 1460 mm, P = 0.56 MPa, S = 136 MPa, C =
// 3958 mm, A = 1 246 898.12 mm^2) gives eta 0.558, DL 1260 mm, a bending
// thickness of 41.79 mm and a shear thickness of 6.43 mm.
TEST(TemaFormulas, AgreeWithAPublishedCalculationSheet) {
  const double eta = TemaLigamentEfficiency(design::PatternType::Square, 25.4, 19.05);
  EXPECT_NEAR(eta, 0.558, 0.0005);
  EXPECT_NEAR(TemaLigamentEfficiency(design::PatternType::SquareRotated, 25.4, 19.05), eta, 1e-15);
  EXPECT_NEAR(TemaBendingThickness(1, 1460, 0.56, eta, 136), 41.79, 0.005);
  const double dl = 4 * 1246898.12 / 3958;
  EXPECT_NEAR(dl, 1260, 0.5);
  EXPECT_NEAR(TemaShearThickness(1260, 19.05, 25.4, 0.56, 136), 6.43, 0.005);
  EXPECT_TRUE(TemaShearControlsNot(19.05, 25.4, 0.56, 136));
  EXPECT_FALSE(TemaShearControlsNot(19.05, 25.4, 0.1 * 136, 136));
  // Triangular, 3/4 in. on 15/16 in.: 1 - 0.907 / 1.25^2.
  EXPECT_NEAR(TemaLigamentEfficiency(design::PatternType::Triangular, 0.9375, 0.75), 0.419520,
              1e-6);
}

TEST(UhxLigaments, EffectivePitchDiameterAndEfficiencyAgainstHandValues) {
  struct Case {
    const char* name;
    double p, dt, Do, AL, tt, modulus, stress, rho;
    double pStar, dStar, mu, muStar;
  };
  const Case cases[] = {
      {"no lanes, no expansion", 1, 0.75, 20, 0, 0.065, 1, 1, 0, 1.0, 0.75, 0.25, 0.25},
      {"one lane, full expansion", 1, 0.75, 20, 20, 0.065, 1, 1, 1, 1.033436, 0.62, 0.25, 0.400059},
      {"lanes above 4 Do p", 1, 0.75, 20, 100, 0.065, 1, 1, 0.5, 1.158295, 0.685, 0.25, 0.408613},
      {"unlike tube and tubesheet", 0.9375, 0.75, 19.6875, 12.5, 0.065, 0.9, 1.2, 0.8, 0.957362,
       0.63768, 0.2, 0.333919},
      {"one-inch tubes", 1.25, 1.0, 30, 40, 0.083, 1, 1, 0.75, 1.286943, 0.8755, 0.2, 0.319706},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double pStar = EffectivePitch(c.p, c.Do, c.AL);
    const double dStar = EffectiveHoleDiameter(c.dt, c.tt, c.modulus, c.stress, c.rho);
    EXPECT_NEAR(pStar, c.pStar, 1e-6);
    EXPECT_NEAR(dStar, c.dStar, 1e-9);
    EXPECT_NEAR((c.p - c.dt) / c.p, c.mu, 1e-12);
    EXPECT_NEAR((pStar - dStar) / pStar, c.muStar, 1e-6);
  }
}

TEST(AnalyseTubesheet, MuStarFromTheSideFileInputs) {
  design::DesignData d = test::EightBoltShell(19.25, 0.75f, 1.0, 3, 2);
  const Holes holes = LayOut(d);
  TubesheetInputs in{holes.tubes, holes.rods, {}, d, {}};
  // Without the tube wall no expansion is credited: d* = dt.
  TubesheetData t = AnalyseTubesheet(in);
  EXPECT_FALSE(t.expansionCredited);
  EXPECT_DOUBLE_EQ(t.dStar, 0.75);
  EXPECT_DOUBLE_EQ(t.pStar, 1.0);
  EXPECT_DOUBLE_EQ(t.mu, 0.25);
  EXPECT_DOUBLE_EQ(t.muStar, 0.25);

  in.settings.TubeWallThickness = 0.065;
  in.settings.ExpansionDepth = 1.5;
  in.settings.Thickness = 2;
  t = AnalyseTubesheet(in);
  EXPECT_TRUE(t.expansionCredited);
  EXPECT_DOUBLE_EQ(t.rho, 0.75);
  EXPECT_NEAR(t.dStar, 0.75 - 2 * 0.065 * 0.75, 1e-12);
  EXPECT_NEAR(t.muStar, (1 - 0.6525) / 1, 1e-12);

  // An expansion deeper than the tubesheet counts as the whole thickness.
  in.settings.ExpansionDepth = 3;
  t = AnalyseTubesheet(in);
  EXPECT_TRUE(t.expansionCapped);
  EXPECT_DOUBLE_EQ(t.rho, 1);
  EXPECT_NEAR(t.dStar, 0.62, 1e-12);
}

TEST(AnalyseTubesheet, RoAndDoComeFromTheHoles) {
  struct Case {
    const char* name;
    design::DesignData d;
  };
  design::DesignData offset = test::EightBoltShell(23.25, 0.75f, 1.0, 1, 2);
  offset.OffsetMethod = static_cast<std::int16_t>(design::OffsetMethod::Coordinates);
  offset.OffsetX = 0.3;
  offset.OffsetY = -0.2;
  const Case cases[] = {
      {"modest design", test::ModestDesign()},
      {"rotated square", test::EightBoltShell(23.25, 0.75f, 1.0, 4, 3)},
      {"shifted by coordinates", offset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    design::DesignData d = c.d;
    const Holes holes = LayOut(d);
    const TubesheetData t = AnalyseTubesheet({holes.tubes, holes.rods, {}, d, {}});
    ASSERT_EQ(t.tubes, static_cast<std::int32_t>(holes.tubes.size()));
    bool reached = false;
    for (const Point& p : holes.tubes) {
      const double r = std::hypot(p.x, p.y);
      EXPECT_LE(r, t.ro);
      reached = reached || r == t.ro;
    }
    EXPECT_TRUE(reached);
    // Inside the outer tube limit, and no more than a pitch short of it.
    const double tube = static_cast<double>(d.TubeOD);
    EXPECT_LE(t.ro, (d.OuterTubeLimit - tube) / 2 + 1e-9);
    EXPECT_GT(t.ro, (d.OuterTubeLimit - tube) / 2 - d.TubePitch);
    EXPECT_DOUBLE_EQ(t.Do, 2 * t.ro + tube);
  }
}

TEST(MeasureLanes, WidthAndLengthOfEachLaneFromItsRows) {
  // Two rows of five above and below a lane at y = 0, and a vertical lane
  // at x = 0.25 between columns 0 and 1.
  std::vector<Point> holes;
  for (int i = -2; i <= 2; ++i) {
    holes.push_back({1.0 * i, 0.8});
    holes.push_back({1.0 * i, -0.7});
    holes.push_back({1.0 * i, 1.8});
  }
  const std::vector<LaneMeasure> lanes = MeasureLanes(holes, {{true, 0}, {false, 0.25}, {true, 5}});
  ASSERT_EQ(lanes.size(), 2u);  // nothing above y = 5
  EXPECT_DOUBLE_EQ(lanes[0].width, 1.5);
  EXPECT_DOUBLE_EQ(lanes[0].length, 4);
  EXPECT_DOUBLE_EQ(lanes[1].width, 1);
  EXPECT_DOUBLE_EQ(lanes[1].length, 2.5);
}

// A design with a pass-partition lane: the lane's area enters p*, and the
// outline joins the halves across it.
TEST(AnalyseTubesheet, PassLaneAreaEntersTheEffectivePitch) {
  design::DesignData d = test::EightBoltShell(23.25, 0.75f, 1.0, 3, 1);
  d.HorizontalLane = 0.625;
  const Holes holes = LayOut(d);
  TubesheetInputs in{holes.tubes, holes.rods, {{true, d.OffsetY}}, d, {}};
  const TubesheetData t = AnalyseTubesheet(in);
  ASSERT_EQ(t.lanes.size(), 1u);
  EXPECT_NEAR(t.lanes[0].width, 0.625 + 0.75, 1e-9);  // lane plus a tube
  EXPECT_NEAR(t.AL, t.lanes[0].width * t.lanes[0].length, 1e-9);
  EXPECT_FALSE(t.laneAreaLimited);
  EXPECT_NEAR(t.pStar, EffectivePitch(1.0, t.Do, t.AL), 1e-12);
  EXPECT_GT(t.pStar, 1.0);
  EXPECT_EQ(t.outline.laneCrossings, 2);
  // The lane lies inside the outline: its area is counted in A.
  EXPECT_GT(t.A, 0.8 * 3.14159 / 4 * (2 * t.ro) * (2 * t.ro));
}

TEST(MeasureRim, SquareOutlineAgainstHandValues) {
  FieldOutline square;
  square.vertices = {{5, -5}, {5, 5}, {-5, 5}, {-5, -5}};
  // Shell radius 10, no tube: the rim is 5 across the flats, 10 - 5 sqrt 2
  // at the corners.
  const RimRatios rim = MeasureRim(square, 0, 20);
  EXPECT_NEAR(rim.max, 0.5, 1e-12);
  EXPECT_NEAR(rim.min, 1 - std::sqrt(0.5), 1e-12);
  EXPECT_DOUBLE_EQ(rim.maxAngle, 0);
  // Half a tube of 1 in. narrows the rim by 0.5 in.
  EXPECT_NEAR(MeasureRim(square, 1, 20).max, 0.45, 1e-12);
}

TEST(En13445Conditions, SwitchAtTheirLimits) {
  struct Case {
    const char* name;
    double max, min;
    std::int32_t tubes;
    bool rim, axisymmetric, enough;
  };
  const Case cases[] = {
      {"rim at 0.30", 0.30, 0.10, 20, true, true, true},
      {"rim just above 0.30", 0.3000001, 0.10, 20, false, true, true},
      {"axisymmetry at 0.20", 0.25, 0.05, 20, true, true, true},
      {"axisymmetry just below", 0.25, 0.0499, 20, true, false, true},
      {"twenty tubes", 0.2, 0.1, 20, true, true, true},
      {"nineteen tubes", 0.2, 0.1, 19, true, true, false},
      {"no rim at all", 0, 0, 400, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const En13445Conditions e = En13445Check({c.max, c.min, 0}, c.tubes);
    EXPECT_EQ(e.rimNotTooWide, c.rim);
    EXPECT_EQ(e.axisymmetric, c.axisymmetric);
    EXPECT_EQ(e.enoughTubes, c.enough);
    EXPECT_EQ(e.Applies(), c.rim && c.axisymmetric && c.enough);
  }
}

// A layout laid out for its shell: EN applies; the same field in a much
// larger shell has a wide rim, and the field pushed off centre is no longer
// nearly axisymmetric.
TEST(AnalyseTubesheet, En13445FollowsTheLayout) {
  design::DesignData d = test::ModestDesign();
  const Holes holes = LayOut(d);
  TubesheetInputs in{holes.tubes, holes.rods, {}, d, {}};
  TubesheetData t = AnalyseTubesheet(in);
  EXPECT_TRUE(t.en.Applies());
  EXPECT_LT(t.rim.max, 0.15);

  in.design.ShellID = 2 * d.ShellID;
  t = AnalyseTubesheet(in);
  EXPECT_FALSE(t.en.rimNotTooWide);
  EXPECT_FALSE(t.en.Applies());
  EXPECT_GT(t.rim.max, 0.5);

  in.design.ShellID = d.ShellID + 1;
  for (Point& p : in.tubes) p.x += 1;
  t = AnalyseTubesheet(in);
  EXPECT_TRUE(t.en.rimNotTooWide) << t.rim.max;
  EXPECT_FALSE(t.en.axisymmetric) << t.rim.min / t.rim.max;
  EXPECT_GT(t.rim.maxAngle, 90);  // the widest rim on the left, away from the shift
  EXPECT_LT(t.rim.maxAngle, 270);
}

TEST(AnalyseTubesheet, TemaThicknessesOnlyWithPressureAndStress) {
  design::DesignData d = test::ModestDesign();
  const Holes holes = LayOut(d);
  TubesheetInputs in{holes.tubes, holes.rods, {}, d, {}};
  TubesheetData t = AnalyseTubesheet(in);
  EXPECT_FALSE(t.bendingThickness || t.shearThickness);
  in.settings.DesignPressure = 150;
  in.settings.AllowableStress = 17500;
  t = AnalyseTubesheet(in);
  ASSERT_TRUE(t.bendingThickness && t.shearThickness);
  // G is the shell inside diameter and F 1 when not entered.
  EXPECT_DOUBLE_EQ(*t.bendingThickness, TemaBendingThickness(1, d.ShellID, 150, t.eta, 17500));
  EXPECT_DOUBLE_EQ(*t.shearThickness, TemaShearThickness(t.DL, 0.75, d.TubePitch, 150, 17500));
  in.settings.TemaF = 1.25;
  in.settings.TemaG = 20;
  t = AnalyseTubesheet(in);
  EXPECT_DOUBLE_EQ(*t.bendingThickness, TemaBendingThickness(1.25, 20, 150, t.eta, 17500));
}

}  // namespace
}  // namespace perfo::layout

namespace perfo::layout {
namespace {

// A tie rod in a tube place at the field's corner is part of the field; one
// off the lattice (a lane-end rod) is not.
TEST(AnalyseTubesheet, TieRodsInTubePlacesJoinTheOutline) {
  design::DesignData d = test::EightBoltShell(12, 0.75f, 1.0, 3, 2);
  d.TubePitch = 1;
  std::vector<Point> tubes;
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 4; ++j)
      if (i != 4 || j != 4) tubes.push_back({1.0 * i, 1.0 * j});
  TubesheetInputs in{tubes, {{4, 4}, {2.5, 6.3}}, {}, d, {}};
  const TubesheetData with = AnalyseTubesheet(in);
  EXPECT_DOUBLE_EQ(with.C, 16);
  EXPECT_DOUBLE_EQ(with.A, 16);
  EXPECT_DOUBLE_EQ(with.DL, 4);
  EXPECT_EQ(with.tubes, 24);  // NT counts tubes only
  in.tieRods.clear();
  const TubesheetData without = AnalyseTubesheet(in);
  EXPECT_DOUBLE_EQ(without.C, 16);  // round the notch: as long, one cell less
  EXPECT_DOUBLE_EQ(without.A, 15);
}

}  // namespace
}  // namespace perfo::layout
