#include "layout/design_check.hpp"

#include <array>
#include <cmath>
#include <numbers>
#include <string_view>

#include "design/number_text.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/prepared_pattern.hpp"
#include "layout/tema_defaults.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using design::NumberKind;
using design::OffsetMethod;
using design::PatternStart;
using design::PatternType;
using design::TemaClass;

// The input pages' names of the 21 values, in field order.
constexpr std::array<std::string_view, design::kDesignFieldCount> kLabels = {
    "TEMA Class",
    "Tubesheet Outside Diameter",
    "Diameter of Bolt Circle",
    "Number of Bolt Holes",
    "Diameter of Bolt Holes",
    "Shell Inside Diameter",
    "Baffle Clearance on Diameter",
    "Outer Tube Limit Diameter",
    "Outside Diameter of Tubes",
    "Tube Pitch",
    "Type of Tube Pattern",
    "Number of Tie-Rods",
    "Diameter of Tie-Rods",
    "Pattern Offset",
    "Pattern Offset X-Axis",
    "Pattern Offset Y-Axis",
    "Window Area",
    "Window Size",
    "Pattern Start",
    "Horizontal Lane",
    "Vertical Lane",
};

constexpr int kOuterTubeLimit = 7;
constexpr int kTubePitch = 9;
constexpr int kTieRodDia = 12;
constexpr int kOffsetX = 14;
constexpr int kOffsetY = 15;
constexpr int kWindowArea = 16;
constexpr int kWindowSize = 17;
constexpr int kPatternStart = 18;
constexpr int kHorizontalLane = 19;
constexpr int kVerticalLane = 20;

// A number's text form without the sign position's blank. Entered values
// show in their own form, figures derived from them as singles (7 digits).
std::string Text(double value, NumberKind kind = NumberKind::Double) {
  char buf[design::kMaxNumberText];
  const std::size_t n = design::FormatNumberTo(buf, value, kind);
  if (n == 0) return "(not a number)";
  std::string_view text(buf, n);
  if (text.front() == ' ') text.remove_prefix(1);
  return std::string(text);
}

std::string Single(double value) { return Text(value, NumberKind::Single); }

// Tolerance of a comparison with a rule's figure: a pitch entered as
// exactly 1.25 tube diameters is no finding though the single-precision tube
// diameter makes the product a hair larger.
bool Below(double value, double limit) { return value < limit * (1 - 1e-6); }

class Findings {
 public:
  void Add(std::string_view what, std::string value, std::string why, std::string rule) {
    list_.push_back({std::string(what), std::move(value), std::move(why), std::move(rule)});
  }
  std::vector<DesignFinding> Take() { return std::move(list_); }

 private:
  std::vector<DesignFinding> list_;
};

bool UTubes(const std::optional<design::SideData>& side) {
  return side && side->bundle && side->bundle->Head == design::RearHead::U;
}

// The record as the engine lays it out, a pitch question answered NO.
DesignData AsLaidOut(const design::Design& design) {
  FixedAnswer no(false);
  const PreparedPattern prepared = Prepare(design, no);
  if (prepared.Ready()) return prepared.record;
  // A design the engine refuses is judged as entered, its zero values as
  // the TEMA defaults fill them.
  DesignData d = design.record;
  ApplyTemaDefaults(d, no);
  return d;
}

void CheckSizes(const DesignData& d, Findings& out) {
  if (!(d.TubesheetOD > 0))
    out.Add(kLabels[1], Text(d.TubesheetOD), "not above 0",
            "a tubesheet has an outside diameter above 0");
  if (!(d.ShellID > 0)) {
    out.Add(kLabels[5], Text(d.ShellID), "not above 0", "a shell has an inside diameter above 0");
  } else if (d.TubesheetOD > 0 && !(d.ShellID < d.TubesheetOD)) {
    out.Add(kLabels[5], Text(d.ShellID),
            "not inside the tubesheet outside diameter " + Text(d.TubesheetOD),
            "the shell meets the tubesheet inside its edge");
  }
  if (!(d.TubeOD > 0))
    out.Add(kLabels[8], Single(d.TubeOD), "not above 0", "a tube has an outside diameter above 0");
}

// TEMA, C-2.5, B-2.5: tube centres at least 1.25 tube diameters
// apart; C-2.5 allows 1.2 for expanded joints of tubes up to 5/8 in.
void CheckPitch(const DesignData& entered, const DesignData& d, Findings& out) {
  const double tube = static_cast<double>(d.TubeOD);
  if (!(tube > 0) || !design::IsKnown(d.Pattern())) return;
  const double pitch = d.TubePitch;
  const std::string value =
      Text(pitch) + (entered.TubePitch == pitch ? std::string() : " (set by the TEMA rules)");
  if (!(pitch > 0)) {
    out.Add(kLabels[kTubePitch], value, "not above 0", "tube centres lie a pitch apart");
    return;
  }
  const bool small = d.Tema() == TemaClass::C && tube <= 0.625;
  const double factor = small ? 1.2 : 1.25;
  const std::string section = d.Tema() == TemaClass::C   ? "C-2.5"
                              : d.Tema() == TemaClass::B ? "B-2.5"
                                                         : "R-2.5";
  const double least = factor * tube;
  // On every lattice, the rotated square too (its rows sqrt 2 pitches
  // apart, the neighbours on the diagonals), the nearest centres lie a
  // pitch apart.
  const double nearest = pitch;
  if (!Below(nearest, least)) return;
  std::string rule = "TEMA " + section + ": tube centres at least " + Text(factor) +
                     " tube diameters apart, " + Single(least);
  if (small) rule += ", for expanded joints of tubes up to 5/8 in.";
  const std::string apart = "neighbouring centres lie " + Single(nearest) + " apart";
  if (nearest < tube) {
    out.Add(kLabels[kTubePitch], value,
            "the holes overlap: " + apart + " with tubes of " + Single(tube), rule);
  } else {
    out.Add(kLabels[kTubePitch], value,
            "a ligament of " + Single(nearest - tube) + " between the holes: " + apart, rule);
  }
}

void CheckBolting(const DesignData& d, Findings& out) {
  const int count = d.BoltHoleCount;
  const double hole = static_cast<double>(d.BoltHoleDia);
  const double circle = d.BoltCircleDia;
  if (count < 0) {
    out.Add(kLabels[3], Text(count, NumberKind::Integer), "below 0: no bolt hole is drawn",
            "a count of bolt holes is 0 or more");
    return;
  }
  if (count == 0) return;
  // The layout draws the bolting only with a hole size and a circle beyond
  // an entered outer tube limit.
  if (!(hole > 0)) {
    out.Add(kLabels[3], Text(count, NumberKind::Integer),
            "no bolt hole is drawn: the diameter of the bolt holes is " + Single(hole),
            "bolt holes are drawn with a diameter above 0");
    return;
  }
  if (!(circle > d.OuterTubeLimit) || !(circle > 0)) {
    out.Add(kLabels[3], Text(count, NumberKind::Integer),
            "no bolt hole is drawn: the bolt circle " + Text(circle) +
                " is not larger than the outer tube limit " + Text(d.OuterTubeLimit),
            "bolt holes are drawn on a circle outside the tube field");
    return;
  }
  if (d.ShellID > 0 && circle - hole < d.ShellID) {
    out.Add(
        kLabels[2], Text(circle),
        "bolt holes of " + Single(hole) + " cut into the shell inside diameter " + Text(d.ShellID),
        "each bolt hole lies outside the shell: bolt circle less hole diameter above the "
        "shell inside diameter");
  }
  if (d.TubesheetOD > 0 && circle + hole > d.TubesheetOD) {
    out.Add(kLabels[2], Text(circle),
            "bolt holes of " + Single(hole) + " break out of the tubesheet outside diameter " +
                Text(d.TubesheetOD),
            "each bolt hole lies inside the tubesheet: bolt circle and hole diameter within "
            "the tubesheet outside diameter");
  }
  if (count >= 2) {
    // The chord between neighbouring holes.
    const double apart = circle * std::sin(std::numbers::pi / count);
    if (apart < hole) {
      out.Add(kLabels[3], Text(count, NumberKind::Integer),
              "neighbouring bolt holes of " + Single(hole) + " overlap: their centres lie " +
                  Single(apart) + " apart on the bolt circle " + Text(circle),
              "bolt holes are at least one hole diameter apart");
    }
  }
}

void CheckLimit(const DesignData& entered, const DesignData& d, Findings& out) {
  const double tube = static_cast<double>(d.TubeOD);
  if (entered.OuterTubeLimit != 0 && d.ShellID > 0 && entered.OuterTubeLimit > d.ShellID) {
    out.Add(kLabels[kOuterTubeLimit], Text(entered.OuterTubeLimit),
            "above the shell inside diameter " + Text(d.ShellID), "the tubes lie inside the shell");
    return;
  }
  if (tube > 0 && d.ShellID > 0 && d.OuterTubeLimit < tube) {
    const std::string value =
        Text(d.OuterTubeLimit) +
        (entered.OuterTubeLimit == 0 ? " (the shell less three baffle clearances)" : "");
    out.Add(kLabels[kOuterTubeLimit], value, "no tube of " + Single(tube) + " fits inside it",
            "the outer tube limit holds at least one tube diameter");
  }
}

// Lanes, offsets and the no-tube window: each leaves tubes inside the limit.
void CheckField(const DesignData& entered, const DesignData& d,
                const std::optional<design::SideData>& side, Findings& out) {
  const double tube = static_cast<double>(d.TubeOD);
  const double limit = d.OuterTubeLimit;
  if (!(tube > 0) || !(limit >= tube)) return;
  const double radius = limit / 2;
  if (UTubes(side)) {
    const double bend = side->bundle->BendRadius.value_or(DefaultBendRadius(tube));
    if (bend + tube / 2 > radius) {
      out.Add("U-bend radius", Text(bend),
              "leaves no tubes: the innermost legs lie " + Text(bend) +
                  " from the centre line, beyond the outer tube limit's radius " + Single(radius),
              "the innermost U-bend fits inside the outer tube limit");
    }
  } else if (entered.Start() == PatternStart::PassPartitionLanes) {
    for (const int field : {kHorizontalLane, kVerticalLane}) {
      const double lane = field == kHorizontalLane ? d.HorizontalLane : d.VerticalLane;
      if (lane < 0) {
        out.Add(kLabels[static_cast<std::size_t>(field)], Text(lane),
                "below 0: the tubes on either side of the lane overlap",
                "a lane between the tube walls is 0 or wider");
      } else if (lane + 2 * tube > limit) {
        out.Add(kLabels[static_cast<std::size_t>(field)], Text(lane),
                "wider than the bundle: no tube fits beside it inside the outer tube limit " +
                    Text(limit),
                "a lane and a tube each side of it fit inside the outer tube limit");
      }
    }
  }
  if (entered.Offset() == OffsetMethod::Coordinates) {
    const double away = std::sqrt(d.OffsetX * d.OffsetX + d.OffsetY * d.OffsetY);
    if (away + tube / 2 > radius) {
      out.Add(kLabels[13], "X-Axis " + Text(d.OffsetX) + ", Y-Axis " + Text(d.OffsetY),
              "larger than the bundle: the field starts " + Single(away) +
                  " from the centre, beyond the outer tube limit's radius " + Single(radius),
              "the pattern offset lies inside the outer tube limit");
    }
  }
  if (entered.Offset() == OffsetMethod::NoTubeWindow && d.ShellID > 0 &&
      d.WindowSize > d.ShellID / 2 + radius) {
    out.Add(kLabels[kWindowSize], Text(d.WindowSize),
            "larger than the bundle: the band from the shell covers the whole outer tube limit " +
                Text(limit),
            "the no-tube window leaves part of the tube field");
  }
}

std::string Reason(int field, const DesignData& entered,
                   const std::optional<design::SideData>& side) {
  switch (field) {
    case kTubePitch:
      if (entered.Tema() == TemaClass::C) return "by the class C rule";
      if (entered.Tema() == TemaClass::B) return "by the class B rule";
      return "by the TEMA pitch rule";
    case kTieRodDia:
      return "as the number of tie-rods is -1";
    case kPatternStart:
      if (UTubes(side)) return "for the lane between the U-bends";
      return "as no lane width is entered";
    case kHorizontalLane:
      if (UTubes(side)) return "for the lane between the U-bends";
      return "as the pattern start has no lanes";
    case kVerticalLane:
      return "as the pattern start has no lanes";
    case kOffsetX:
    case kOffsetY:
      if (entered.Offset() == OffsetMethod::NoTubeWindow) return "by the no-tube window";
      return "as the pattern offset is None";
    case kWindowSize:
      return "as the pattern offset has no window";
    default:
      return "by the layout rules";
  }
}

}  // namespace

std::string_view FieldLabel(int index) {
  if (index < 0 || index >= design::kDesignFieldCount) return {};
  return kLabels[static_cast<std::size_t>(index)];
}

std::string FindingText(const DesignFinding& f) {
  return f.what + " " + f.value + ": " + f.why + " (" + f.rule + ")";
}

std::vector<DesignFinding> CheckDesign(const design::Design& design) {
  Findings out;
  const DesignData& record = design.record;
  const std::optional<design::SideData>& side = design.side;
  const DesignData d = AsLaidOut(design);
  CheckSizes(d, out);
  CheckPitch(record, d, out);
  CheckBolting(record, out);
  CheckLimit(record, d, out);
  CheckField(record, d, side, out);
  return out.Take();
}

std::vector<ChangedValue> ChangedValues(const design::Design& design,
                                        const DesignData& calculated) {
  const DesignData& entered = design.record;
  std::vector<ChangedValue> changed;
  const auto before = design::FieldValues(entered);
  const auto after = design::FieldValues(calculated);
  for (int i = 0; i < design::kDesignFieldCount; ++i) {
    // The window area is a choice the page always holds; unused, it is
    // nothing the user entered.
    if (i == kOuterTubeLimit || i == kWindowArea) continue;
    const design::FieldValue& was = before[static_cast<std::size_t>(i)];
    const design::FieldValue& is = after[static_cast<std::size_t>(i)];
    if (was.value == 0 || was.value == is.value) continue;
    changed.push_back({i, std::string(kLabels[static_cast<std::size_t>(i)]) + ": entered " +
                              Text(was.value, was.kind) + ", set to " + Text(is.value, is.kind) +
                              " " + Reason(i, entered, design.side)});
  }
  return changed;
}

}  // namespace perfo::layout
