#include "layout/prepared_pattern.hpp"

#include <cmath>

#include "design/number_text.hpp"
#include "design/single.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using design::NumberKind;
using design::OffsetMethod;
using design::PatternStart;
using design::PatternType;
using design::ToSingle;

// 2 / sqrt(3) as a single-precision constant: the row spacing of a
// triangular pattern is pitch / 1.1547.
constexpr float kTriangleDivisor = 1.1547f;
// How far past the no-tube window's aligned row a row may still lie.
constexpr float kWindowTolerance = 0.125f;

double Wide(float f) { return static_cast<double>(f); }
bool Finite(double v) { return std::isfinite(v); }

std::string TooLargeMessage(double estimate) {
  if (!Finite(estimate)) return "Pattern too large: too many tube holes to count";
  char buf[design::kMaxNumberText];
  std::size_t n = estimate < 9e18
                      ? design::FormatNumberTo(buf, std::round(estimate), NumberKind::Integer)
                      : design::FormatNumberTo(buf, estimate, NumberKind::Double);
  // The number text's sign position is the blank after "about".
  return "Pattern too large: about" + std::string(buf, n) + " tube holes";
}

PreparedPattern Stopped(PatternOutcome outcome, std::string message = {},
                        sys::ErrorCode error = sys::ErrorCode::None) {
  PreparedPattern p;
  p.outcome = outcome;
  p.message = std::move(message);
  p.error = error;
  return p;
}

PreparedPattern Overflow() { return Stopped(PatternOutcome::Failed, {}, sys::ErrorCode::Overflow); }

}  // namespace

std::optional<Lattice> LatticeFor(std::int16_t type, double p) {
  switch (static_cast<PatternType>(type)) {
    case PatternType::Triangular:
      return Lattice{p, p / Wide(kTriangleDivisor), true};
    case PatternType::TriangularRotated:
      return Lattice{2 * (p / Wide(kTriangleDivisor)), p / 2, true};
    case PatternType::Square:
      return Lattice{p, p, false};
    case PatternType::SquareRotated: {
      // The square turned by 45 degrees: neighbours at the pitch along the
      // diagonals, rows of holes sqrt(2) pitches apart.
      const double h = p * std::sqrt(2.0);
      return Lattice{h, h / 2, true};
    }
    default:
      return std::nullopt;
  }
}

double EstimatedHoleCount(double radius, const Lattice& l) {
  return 3.141592653589793 * (radius / l.h) * (radius / l.v);
}

NoTubeWindow PlaceNoTubeWindow(const DesignData& d, const Lattice& l) {
  NoTubeWindow w;
  const double D = d.ShellID;
  const double size = d.WindowSize;
  const double tube = Wide(d.TubeOD);
  const std::optional<design::WindowArea> area = d.Window();
  const double tolerance = Wide(kWindowTolerance);
  if (area == design::WindowArea::Top || area == design::WindowArea::Bottom) {
    w.a = ToSingle(D / 2 - size - tube / 2);
    if (d.HorizontalLane > 0) w.a = ToSingle(Wide(w.a) - d.HorizontalLane);
    w.k = ToSingle(std::trunc(2 * Wide(w.a) / l.v));
    w.b = ToSingle(Wide(w.a) - Wide(w.k) * l.v / 2);
    w.limit = Wide(w.a) + tolerance;
    if (d.HorizontalLane > 0) w.limit = w.limit + d.HorizontalLane;
    w.side = static_cast<int>(*area);
    w.offsetY = area == design::WindowArea::Top ? Wide(w.b) : -Wide(w.b);
  } else if (area == design::WindowArea::Left || area == design::WindowArea::Right) {
    if (d.Start() == PatternStart::OnCentreLines) {
      w.a = ToSingle(D / 2 - size - tube / 2);
    } else {
      w.a = ToSingle(D / 2 - size - l.h / 2 - tube / 2);
    }
    if (d.VerticalLane > 0) w.a = ToSingle(Wide(w.a) - d.VerticalLane);
    w.k = ToSingle(std::trunc(Wide(w.a) / l.h));
    w.b = ToSingle(Wide(w.a) - Wide(w.k) * l.h);
    w.limit = Wide(w.a) + tolerance;
    if (d.VerticalLane > 0) w.limit = w.limit + d.VerticalLane + l.h / 2;
    if (d.Start() == PatternStart::OffCentreLines) w.limit = w.limit + l.h / 2;
    w.side = static_cast<int>(*area);
    w.offsetX = area == design::WindowArea::Left ? -Wide(w.b) : Wide(w.b);
  }
  return w;
}

std::optional<std::string> PatternChoiceRefusal(const DesignData& d) {
  if (!design::IsKnown(d.Pattern())) return std::string("Type of Tube Pattern must be 1 to 4");
  if (!design::IsKnown(d.Start())) return std::string("Pattern Start must be 1 to 3");
  return std::nullopt;
}

namespace {

// Stops preparing with `outcome`, or goes on (nothing).
using Stop = std::optional<PreparedPattern>;

// The pattern start and the values of the chosen methods as the engine
// takes them: a U-tube bundle's bend lane, a lane start without lanes on
// the centre lines, the offsets of the method, lanes only with a lane start.
Stop NormaliseChoices(DesignData& d, const design::BundleSettings* bundle) {
  // A U-tube bundle bends about the horizontal centre line: its innermost
  // legs lie at plus and minus the smallest bend radius, a lane the engine
  // keeps between them.
  if (bundle && bundle->Head == design::RearHead::U) {
    const double tube = static_cast<double>(d.TubeOD);
    // The legs of the innermost U-tube lie two radii apart: at a radius of
    // half the tube or less they touch.
    if (bundle->BendRadius && !(*bundle->BendRadius > tube / 2)) {
      const std::string half =
          design::FormatNumber(tube / 2, design::NumberKind::Single).value_or("");
      return Stopped(PatternOutcome::Refused,
                     "bundle.bend_radius must be 0 (by tube) or more than" + half + " to 1000");
    }
    const double radius = bundle->BendRadius.value_or(DefaultBendRadius(tube));
    d.SetStart(PatternStart::PassPartitionLanes);
    d.HorizontalLane = 2 * radius - static_cast<double>(d.TubeOD);
  }
  // A lane start without lanes is a start on the centre lines.
  if (d.Start() == PatternStart::PassPartitionLanes && d.HorizontalLane == 0 && d.VerticalLane == 0)
    d.SetStart(PatternStart::OnCentreLines);
  if (std::optional<std::string> refusal = PatternChoiceRefusal(d))
    return Stopped(PatternOutcome::Refused, std::move(*refusal));
  // The readers of the layout file take a circle's diameter as a single: a
  // tubesheet or bolt circle beyond the single range would make a layout
  // that every reader refuses, so none is written.
  const bool boltCircleDrawn =
      d.BoltHoleDia > 0 && d.BoltHoleCount > 0 && d.BoltCircleDia > d.OuterTubeLimit;
  if (!Finite(ToSingle(d.TubesheetOD)) || (boltCircleDrawn && !Finite(ToSingle(d.BoltCircleDia))))
    return Overflow();

  if (d.Offset() == OffsetMethod::None || d.Offset() == OffsetMethod::NoTubeWindow) {
    d.OffsetX = 0;
    d.OffsetY = 0;
  }
  if (d.Offset() == OffsetMethod::None || d.Offset() == OffsetMethod::Coordinates) {
    d.SetWindow(design::WindowArea::Top);
    d.WindowSize = 0;
  }
  if (d.Start() != PatternStart::PassPartitionLanes) {
    d.HorizontalLane = 0;
    d.VerticalLane = 0;
  }
  return std::nullopt;
}

// A floating head needs more room between shell and bundle than the fixed
// tubesheet's three baffle clearances: the outer tube limit left to the
// program is the shell less the head's clearance.
Stop FloatingHeadLimit(DesignData& d, const design::BundleSettings* bundle) {
  if (bundle && bundle->Head && d.OuterTubeLimit == 0) {
    const design::RearHead head = *bundle->Head;
    const bool curve = head == design::RearHead::P || head == design::RearHead::S ||
                       head == design::RearHead::T || head == design::RearHead::W;
    if (curve || bundle->ShellClearance) {
      const std::optional<double> clearance =
          ShellClearance(head, d.ShellID, d.BaffleClearance, bundle->ShellClearance);
      if (!clearance)
        return Stopped(PatternOutcome::Refused,
                       "Rear head W needs bundle.shell_clearance in the side file");
      d.OuterTubeLimit = d.ShellID - *clearance;
    }
  }
  return std::nullopt;
}

// The no-tube window's offset and the extent limit on its side.
Stop PlaceWindow(PreparedPattern& p) {
  DesignData& d = p.record;
  if (d.Offset() == OffsetMethod::NoTubeWindow) {
    const NoTubeWindow w = PlaceNoTubeWindow(d, p.lattice);
    if (!Finite(w.a) || !Finite(w.k) || !Finite(w.b) || !Finite(w.limit)) return Overflow();
    switch (w.side) {
      case 1:
        p.extent.top = w.limit;
        d.OffsetY = w.offsetY;
        break;
      case 2:
        p.extent.left = w.limit;
        d.OffsetX = w.offsetX;
        break;
      case 3:
        p.extent.bottom = w.limit;
        d.OffsetY = w.offsetY;
        break;
      case 4:
        p.extent.right = w.limit;
        d.OffsetX = w.offsetX;
        break;
      default:
        break;
    }
  }
  return std::nullopt;
}

}  // namespace

PreparedPattern Prepare(const design::Design& design, PatternQuestions& questions) {
  if (!design::HasSufficientData(design.record)) return Stopped(PatternOutcome::InsufficientData);
  const design::BundleSettings* bundle =
      design.side && design.side->bundle ? &*design.side->bundle : nullptr;
  PreparedPattern p;
  DesignData& d = p.record;
  d = design.record;
  // The choices, the rear head's limit and the TEMA defaults, then the
  // lattice, the window, the passes and the inlet, in the engine's order.
  if (Stop stop = NormaliseChoices(d, bundle)) return std::move(*stop);
  if (Stop stop = FloatingHeadLimit(d, bundle)) return std::move(*stop);
  ApplyTemaDefaults(d, questions);

  const std::optional<Lattice> lattice = LatticeFor(d.PatternType, d.TubePitch);
  if (!lattice) return Stopped(PatternOutcome::Refused, "Type of Tube Pattern must be 1 to 4");
  p.lattice = *lattice;
  const double R = d.OuterTubeLimit / 2;
  const double r = Wide(ToSingle(Wide(d.TubeOD) / 2));
  // A tube of negative size reaches beyond the limit circle: its centres
  // may lie up to R - r out. A limit that leaves no room holds no hole.
  const double reach = R - std::fmin(r, 0.0);
  const double estimate = reach <= 0 ? 0.0 : EstimatedHoleCount(reach, *lattice);
  if (!Finite(estimate) || estimate > kMaxEstimatedHoles)
    return Stopped(PatternOutcome::Refused, TooLargeMessage(estimate));
  if (!Finite(lattice->h) || !Finite(lattice->v) || !Finite(R)) return Overflow();

  p.extent = {R, R, R, R};
  if (Stop stop = PlaceWindow(p)) return std::move(*stop);
  if (design.side) {
    p.passes = PlanPasses(d, design.side->passes, *lattice);
    if (design.side->inlet && design.side->inlet->NozzleDiameter > 0)
      p.inlet = InletZoneOf(*design.side->inlet, d.ShellID);
  }
  return p;
}

}  // namespace perfo::layout
