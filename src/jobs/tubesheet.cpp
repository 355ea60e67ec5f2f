#include "jobs/tubesheet.hpp"

#include <charconv>
#include <cmath>

#include "jobs/calculate.hpp"
#include "layout/tube_pattern.hpp"
#include "output/shop_units.hpp"

namespace perfo::jobs {
namespace {

using layout::Point;

std::string Fixed(double v, int decimals) { return output::FixedText(v, decimals); }
std::string Length(double v) { return Fixed(v, 4) + " in"; }
std::string Ratio(double v) { return Fixed(v, 4); }

class Holes final : public layout::FieldSink {
 public:
  void TubeHole(double x, double y) override { tubes.push_back({x, y}); }
  void TieRod(double x, double y) override { rods.push_back({x, y}); }
  std::vector<Point> tubes, rods;
};

// The untubed lanes of the layout: the design's own pass-partition lanes
// (and a U-tube bundle's bend lane) on the centre lines, and the pass
// plan's lanes that took lattice lines out.
std::vector<layout::UntubedLane> LanesOf(const design::DesignData& d,
                                         const layout::PassPlan& plan) {
  std::vector<layout::UntubedLane> lanes;
  if (d.Start() == design::PatternStart::PassPartitionLanes) {
    if (d.HorizontalLane > 0) lanes.push_back({true, d.OffsetY});
    if (d.VerticalLane > 0) lanes.push_back({false, d.OffsetX});
  }
  auto add = [&](const layout::PartitionLane& l) {
    if (!l.engineLane) lanes.push_back({l.axis == layout::LaneAxis::Horizontal, l.at});
  };
  if (plan.passes > 1) {
    if (plan.split) add(*plan.split);
    for (const layout::PartitionLane& l : plan.strips) add(l);
  }
  return lanes;
}

std::string EnReason(const layout::TubesheetData& t) {
  const layout::En13445Conditions& e = t.en;
  const double symmetry = t.rim.max > 0 ? t.rim.min / t.rim.max : 1;
  if (e.Applies()) {
    return "applies: lambda_R,max " + Ratio(t.rim.max) + " <= 0.30, lambda_R,min / lambda_R,max " +
           Ratio(symmetry) + " >= 0.20, NT " + std::to_string(t.tubes) + " >= 20";
  }
  std::string why;
  auto add = [&](const std::string& s) { why += (why.empty() ? "" : "; ") + s; };
  if (!e.rimNotTooWide)
    add("lambda_R,max " + Ratio(t.rim.max) + " is above 0.30 (the rim is too wide)");
  if (!e.axisymmetric)
    add("lambda_R,min / lambda_R,max " + Ratio(symmetry) +
        " is below 0.20 (the rim is not nearly axisymmetric)");
  if (!e.enoughTubes) add("NT " + std::to_string(t.tubes) + " is below 20");
  return "does not apply because " + why;
}

std::vector<std::string> Warnings(const layout::TubesheetData& t,
                                  const design::TubesheetSettings& s) {
  std::vector<std::string> w;
  if (!t.en.rimNotTooWide) {
    w.push_back("Wide untubed rim: lambda_R,max " + Ratio(t.rim.max) + " at " +
                Fixed(t.rim.maxAngle, 1) +
                " degrees; TEMA asks for special consideration of a large untubed area, and the "
                "uniformly perforated plate rules do not cover it");
  }
  if (t.laneAreaLimited)
    w.push_back("Untubed lane area AL " + Fixed(t.AL, 3) + " in^2 is above 4 Do p = " +
                Fixed(4 * t.Do * t.pitch, 3) + " in^2: p* takes 4 Do p (UHX-11.5.1)");
  if (t.expansionCapped)
    w.push_back("Expansion depth ltx " + Length(*s.ExpansionDepth) +
                " is more than the tubesheet thickness: rho taken as 1");
  if (t.tubeWallTooThick)
    w.push_back("Tube wall " + Length(*s.TubeWallThickness) +
                " is half the tube OD or more: no expansion credited in d*");
  if (t.outline.laneCrossings > 0)
    w.push_back("C joins the tube field across untubed lanes " +
                std::to_string(t.outline.laneCrossings) +
                " times where no whole pitch steps fit: those joins are counted in pitches of "
                "the distance they cover");
  if (t.thickness && t.bendingThickness && t.shearThickness &&
      *t.thickness < std::max(*t.bendingThickness, *t.shearThickness))
    w.push_back("Tubesheet thickness " + Length(*t.thickness) +
                " is less than TEMA's required effective thickness " +
                Length(std::max(*t.bendingThickness, *t.shearThickness)));
  return w;
}

std::vector<std::string> Lines(const layout::TubesheetData& t, const design::TubesheetSettings& s,
                               const std::vector<std::string>& warnings) {
  std::vector<std::string> out;
  const bool square = design::IsSquare(t.pattern);
  out.push_back("Tubesheet data (lengths in inches)");
  out.push_back("Tubes NT: " + std::to_string(t.tubes) + ", tube OD dt " + Length(t.tubeOD) +
                ", pitch p " + Length(t.pitch) + ", " +
                std::string(design::PatternName(t.pattern)));
  out.push_back(
      "TEMA RCB-7.133, shear: perimeter stepped one pitch at a time through the centres "
      "of the outermost tubes");
  out.push_back("  C, perimeter: " + Length(t.C) + " (" + Fixed(t.outline.steps, 2) + " pitches)");
  out.push_back("  A, area enclosed by C: " + Fixed(t.A, 4) + " in^2");
  out.push_back("  DL = 4 A / C: " + Length(t.DL));
  out.push_back(std::string("TEMA RCB-7.132, bending: eta = 1 - ") + (square ? "0.785" : "0.907") +
                " / (p / dt)^2: " + Ratio(t.eta));
  out.push_back("ASME VIII-1 UHX-11.5.1");
  out.push_back("  ro, radius to the outermost tube centre: " + Length(t.ro));
  out.push_back("  Do = 2 ro + dt: " + Length(t.Do));
  out.push_back("  AL, untubed lane area (sum of UL LL, UL at most 4 p): " + Fixed(t.AL, 4) +
                " in^2");
  for (const layout::LaneMeasure& l : t.lanes) {
    out.push_back(std::string("    lane along ") + (l.lane.horizontal ? "y = " : "x = ") +
                  Fixed(l.lane.at, 4) + ": UL " + Length(l.width) + ", LL " + Length(l.length));
  }
  out.push_back("  mu = (p - dt) / p: " + Ratio(t.mu));
  out.push_back("  p* = p / sqrt(1 - 4 min(AL, 4 Do p) / (pi Do^2)): " + Length(t.pStar));
  if (t.expansionCredited) {
    out.push_back("  d* = max(dt - 2 tt (EtT/E) (StT/S) rho, dt - 2 tt), tt " +
                  Length(*s.TubeWallThickness) + ", EtT/E " + Ratio(t.modulusRatio) + ", StT/S " +
                  Ratio(t.stressRatio) + ", rho = ltx / h " + Ratio(t.rho) + ": " +
                  Length(t.dStar));
  } else {
    out.push_back(
        "  d* = dt, no expansion credited (the [tubesheet] table gives no "
        "tube_wall_thickness, expansion_depth and thickness): " +
        Length(t.dStar));
  }
  out.push_back("  mu* = (p* - d*) / p*: " + Ratio(t.muStar));
  out.push_back("EN 13445-3 clause 13");
  out.push_back("  lambda_R, untubed rim width / shell inside radius, around the centre: max " +
                Ratio(t.rim.max) + " (at " + Fixed(t.rim.maxAngle, 1) + " degrees), min " +
                Ratio(t.rim.min));
  out.push_back("  " + EnReason(t));
  if (t.bendingThickness && t.shearThickness) {
    out.push_back("TEMA thicknesses: P " + Fixed(*s.DesignPressure, 1) + " psi, S " +
                  Fixed(*s.AllowableStress, 0) + " psi, F " + Ratio(t.temaF) +
                  (t.temaFEntered ? "" : " (not entered)") + ", G " + Length(t.temaG) +
                  (t.temaGEntered ? "" : " (the shell inside diameter)"));
    out.push_back("  bending, T = F G / 3 sqrt(P / (eta S)): " + Length(*t.bendingThickness));
    out.push_back(
        "  shear, T = 0.31 DL / (1 - dt / p) (P / S): " + Length(*t.shearThickness) +
        (t.shearNeedNotBeChecked ? " (need not be checked: P / S < 1.6 (1 - dt / p)^2)" : ""));
    if (t.thickness) {
      const bool enough = *t.thickness >= std::max(*t.bendingThickness, *t.shearThickness);
      out.push_back("  tubesheet thickness h " + Length(*t.thickness) + ": " +
                    (enough ? "at least both" : "LESS THAN REQUIRED"));
    }
  } else {
    out.push_back(
        "TEMA thicknesses: the [tubesheet] table gives no design_pressure and "
        "allowable_stress");
  }
  if (!warnings.empty()) {
    out.push_back("Warnings");
    for (const std::string& w : warnings) out.push_back("  " + w);
  }
  return out;
}

std::string Number(double v) {
  if (!std::isfinite(v)) return "null";
  char buf[64];
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, v);
  return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("null");
}

std::string Quoted(const std::string& s) {
  std::string q = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') q += '\\';
    if (static_cast<unsigned char>(c) < 0x20) continue;
    q += c;
  }
  return q + '"';
}

}  // namespace

TubesheetResult TubesheetReport(const design::Design& design, layout::PatternQuestions& questions) {
  TubesheetResult result;
  design::Design d = design;
  Holes holes;
  const layout::PatternResult laid = layout::CountPattern(d, questions, holes);
  if (!CountLaidOut(laid, result)) return result;
  if (holes.tubes.empty()) {
    result.outcome = Outcome::Refused;
    result.message = "The layout has no tubes: there is no tube field to analyse";
    return result;
  }
  const design::TubesheetSettings settings =
      d.side && d.side->tubesheet ? *d.side->tubesheet : design::TubesheetSettings{};
  layout::TubesheetInputs in{std::move(holes.tubes), std::move(holes.rods),
                             LanesOf(d.record, laid.passPlan), d.record, settings};
  result.data = layout::AnalyseTubesheet(in);
  result.warnings = Warnings(result.data, settings);
  result.lines = Lines(result.data, settings, result.warnings);
  return result;
}

std::string TubesheetJson(const TubesheetResult& result) {
  const layout::TubesheetData& t = result.data;
  std::string j = "{";
  auto key = [&](const char* name) {
    if (j.size() > 1) j += ", ";
    j += '"';
    j += name;
    j += "\": ";
  };
  auto number = [&](const char* name, double v) {
    key(name);
    j += Number(v);
  };
  key("tubes");
  j += std::to_string(t.tubes);
  number("pitch", t.pitch);
  number("tube_od", t.tubeOD);
  number("C", t.C);
  number("A", t.A);
  number("DL", t.DL);
  number("eta", t.eta);
  number("ro", t.ro);
  number("Do", t.Do);
  number("AL", t.AL);
  number("mu", t.mu);
  number("p_star", t.pStar);
  number("d_star", t.dStar);
  number("mu_star", t.muStar);
  number("rim_ratio_max", t.rim.max);
  number("rim_ratio_min", t.rim.min);
  key("en13445_applies");
  j += t.en.Applies() ? "true" : "false";
  key("en13445_reason");
  j += Quoted(EnReason(t));
  if (t.bendingThickness && t.shearThickness) {
    number("bending_thickness", *t.bendingThickness);
    number("shear_thickness", *t.shearThickness);
  }
  key("warnings");
  j += '[';
  for (std::size_t i = 0; i < result.warnings.size(); ++i)
    j += (i ? ", " : "") + Quoted(result.warnings[i]);
  j += "]}";
  return j;
}

}  // namespace perfo::jobs
