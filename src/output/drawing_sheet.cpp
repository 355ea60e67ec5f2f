#include "output/drawing_sheet.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "design/number_text.hpp"
#include "output/shop_units.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using layout::RecordKind;

constexpr double kPi = 3.141592653589793;
constexpr double kMarginMm = 10;
// The column right of the drawing for the title block and the tables.
constexpr double kColumnMm = 150;
constexpr double kTextMm = 2.5;
constexpr double kLineMm = 4;  // between lines of the tables

constexpr SheetSize kSheets[] = {{"A3", 420, 297},    {"A2", 594, 420},    {"A1", 841, 594},
                                 {"B", 431.8, 279.4}, {"C", 558.8, 431.8}, {"D", 863.6, 558.8}};

// Standard scales as (drawing, object): 1:1 down to 1:100.
constexpr double kScales[][2] = {{1, 1},  {1, 2},  {1, 2.5}, {1, 5},  {1, 10},
                                 {1, 20}, {1, 25}, {1, 50},  {1, 100}};

std::string Length(double v) { return FixedText(v, 4); }

std::string ScaleText(const double (&s)[2]) {
  auto part = [](double v) {
    return v == std::floor(v) ? std::to_string(static_cast<long long>(v)) : FixedText(v, 1);
  };
  return part(s[0]) + ":" + part(s[1]);
}

// The pattern angle of a pattern type.
std::string PatternAngle(std::int16_t type) {
  switch (type) {
    case 1:
      return "30";
    case 2:
      return "60";
    case 3:
      return "90";
    case 4:
      return "45";
    default:
      return "";
  }
}

struct Composer {
  explicit Composer(const DrawingInputs& inputs) : in(inputs) {}
  const DrawingInputs& in;
  DrawingSheet s;
  double tubesheet = 0, boltCircle = 0, otl = 0, tube = 0, rod = 0, bolt = 0;
  std::vector<const GeometryRecord*> holes, rods, bolts;

  // A model length of `mm` on paper.
  double Model(double mm) const { return mm / 25.4 / s.scale; }

  void Gather() {
    for (const GeometryRecord& r : in.records) {
      switch (r.kind) {
        case RecordKind::TubeSheetDia:
          tubesheet = r.diameter;
          break;
        case RecordKind::BoltCircle:
          boltCircle = r.diameter;
          break;
        case RecordKind::OTL:
          otl = r.diameter;
          break;
        case RecordKind::TubeHole:
          holes.push_back(&r);
          tube = std::max(tube, r.diameter);
          break;
        case RecordKind::TieRod:
          rods.push_back(&r);
          rod = std::max(rod, r.diameter);
          break;
        case RecordKind::BoltHole:
          bolts.push_back(&r);
          bolt = std::max(bolt, r.diameter);
          break;
        default:
          break;
      }
    }
  }

  void ChooseScale() {
    const double areaW = in.sheet.widthMm - 2 * kMarginMm - kColumnMm;
    const double areaH = in.sheet.heightMm - 2 * kMarginMm;
    double reach = tubesheet;
    for (const GeometryRecord* h : holes)
      reach = std::max(reach, 2 * std::hypot(h->x, h->y) + h->diameter);
    // Room for the dimensions outside the tubesheet.
    StandardScale(std::max(reach, 1e-3) * 25.4 * 1.3, std::min(areaW, areaH), s.scale, s.scaleText);
    s.originXMm = kMarginMm + areaW / 2;
    s.originYMm = kMarginMm + areaH / 2;
  }

  void Geometry() {
    if (tubesheet > 0) s.circles.push_back({0, 0, tubesheet / 2, DrawingLayer::Outline});
    if (in.design && in.design->ShellID > 0)
      s.circles.push_back({0, 0, in.design->ShellID / 2, DrawingLayer::Outline, false, true});
    if (otl > 0) s.circles.push_back({0, 0, otl / 2, DrawingLayer::Outline, false, true});
    if (boltCircle > 0)
      s.circles.push_back({0, 0, boltCircle / 2, DrawingLayer::Bolting, false, true});
    for (const GeometryRecord* b : bolts)
      s.circles.push_back({b->x, b->y, b->diameter / 2, DrawingLayer::Bolting});
    for (const GeometryRecord* h : holes) {
      const bool plugged = in.states && in.states->Plugged(h->x, h->y);
      s.circles.push_back({h->x, h->y, h->diameter / 2,
                           plugged ? DrawingLayer::Plugged : DrawingLayer::Holes, plugged});
    }
    for (const GeometryRecord* r : rods)
      s.circles.push_back({r->x, r->y, r->diameter / 2, DrawingLayer::TieRods, true});
    for (const layout::Point& p : in.removed)
      s.circles.push_back({p.x, p.y, tube / 2, DrawingLayer::Removed, false, true});
    const double e = tubesheet / 2 + Model(5);
    s.lines.push_back({-e, 0, e, 0, DrawingLayer::CentreLines, true});
    s.lines.push_back({0, -e, 0, e, DrawingLayer::CentreLines, true});
  }

  void Passes() {
    if (!in.passes || in.passes->plan.passes <= 1) return;
    const layout::PassPlan& plan = in.passes->plan;
    for (const layout::PartitionLine& l : layout::PartitionLines(plan, otl))
      s.lines.push_back({l.x1, l.y1, l.x2, l.y2, DrawingLayer::PassLanes});
    // Each pass's number at the middle of its tubes.
    std::map<int, std::pair<double, double>> sum;
    std::map<int, int> count;
    for (const GeometryRecord* h : holes) {
      const int p = layout::PassOf(plan, h->x, h->y);
      sum[p].first += h->x;
      sum[p].second += h->y;
      ++count[p];
    }
    for (const auto& [p, xy] : sum) {
      s.texts.push_back({xy.first / count[p], xy.second / count[p], 6, "PASS " + std::to_string(p),
                         TextAlign::Centre, DrawingLayer::PassLanes});
    }
  }

  void Diameter(double diameter, double degrees, const std::string& what) {
    if (!(diameter > 0)) return;
    const double a = degrees * kPi / 180, r = diameter / 2;
    SheetDimension d;
    d.kind = DimensionKind::Diameter;
    d.x1 = r * std::cos(a);
    d.y1 = r * std::sin(a);
    d.x2 = -d.x1;
    d.y2 = -d.y1;
    const double out = r + Model(12);
    d.textX = out * std::cos(a);
    d.textY = out * std::sin(a);
    d.measurement = diameter;
    d.text = "DIA " + Length(diameter) + " " + what;
    s.dimensions.push_back(d);
  }

  // A linear dimension between two points, its line `offsetMm` off them.
  void Linear(DimensionKind kind, double x1, double y1, double x2, double y2, double line,
              const std::string& what) {
    SheetDimension d;
    d.kind = kind;
    d.x1 = x1;
    d.y1 = y1;
    d.x2 = x2;
    d.y2 = y2;
    d.line = line;
    d.measurement = kind == DimensionKind::Horizontal ? std::fabs(x2 - x1)
                    : kind == DimensionKind::Vertical ? std::fabs(y2 - y1)
                                                      : std::hypot(x2 - x1, y2 - y1);
    if (kind == DimensionKind::Horizontal) {
      d.textX = (x1 + x2) / 2 + Model(8);
      d.textY = line + Model(2);
    } else if (kind == DimensionKind::Vertical) {
      d.textX = line + Model(2);
      d.textY = (y1 + y2) / 2 + Model(3);
    } else {
      d.textX = (x1 + x2) / 2 + Model(3);
      d.textY = (y1 + y2) / 2 + Model(3);
    }
    d.text = Length(d.measurement) + " " + what;
    s.dimensions.push_back(d);
  }

  void Dimensions() {
    Diameter(tubesheet, 20, "TUBESHEET");
    Diameter(boltCircle, 160, "BOLT CIRCLE");
    if (in.design) Diameter(in.design->ShellID, 200, "SHELL ID");
    Diameter(otl, 340, "OUTER TUBE LIMIT");
    // Every lane between the tube walls beside it, where it leaves the limit.
    const double end = otl / 2 * 0.92;
    auto lane = [&](layout::LaneAxis axis, double at, double width) {
      if (!(width > 0)) return;
      if (axis == layout::LaneAxis::Horizontal) {
        Linear(DimensionKind::Vertical, end, at - width / 2, end, at + width / 2, end + Model(6),
               "LANE");
      } else {
        Linear(DimensionKind::Horizontal, at - width / 2, end, at + width / 2, end, end + Model(6),
               "LANE");
      }
    };
    if (in.passes && in.passes->plan.passes > 1) {
      const layout::PassPlan& plan = in.passes->plan;
      if (plan.split) lane(plan.split->axis, plan.split->at, plan.split->width);
      for (const layout::PartitionLane& l : plan.strips) lane(l.axis, l.at, l.width);
    } else if (in.design && in.design->Start() == design::PatternStart::PassPartitionLanes) {
      lane(layout::LaneAxis::Horizontal, in.design->OffsetY, in.design->HorizontalLane);
      lane(layout::LaneAxis::Vertical, in.design->OffsetX, in.design->VerticalLane);
    }
    if (in.design && (in.design->OffsetX != 0 || in.design->OffsetY != 0)) {
      const double below = -tubesheet / 2 - Model(8);
      if (in.design->OffsetX != 0)
        Linear(DimensionKind::Horizontal, 0, 0, in.design->OffsetX, 0, below, "OFFSET X");
      if (in.design->OffsetY != 0)
        Linear(DimensionKind::Vertical, 0, 0, 0, in.design->OffsetY, -tubesheet / 2 - Model(8),
               "OFFSET Y");
    }
    // The pitch at the tube group of the top row, nearest the vertical
    // centre line, and its nearest neighbour; the callout above the field.
    if (holes.size() >= 2) {
      const GeometryRecord* a = *std::min_element(holes.begin(), holes.end(), [](auto p, auto q) {
        if (std::fabs(p->y - q->y) > 1e-6) return p->y > q->y;
        return std::fabs(p->x) < std::fabs(q->x);
      });
      const GeometryRecord* b = nullptr;
      for (const GeometryRecord* h : holes) {
        if (h == a) continue;
        if (!b || std::hypot(h->x - a->x, h->y - a->y) < std::hypot(b->x - a->x, b->y - a->y))
          b = h;
      }
      std::string what = "PITCH";
      if (in.design && !PatternAngle(in.design->PatternType).empty())
        what += " AT " + PatternAngle(in.design->PatternType) + " DEG";
      Linear(DimensionKind::Aligned, a->x, a->y, b->x, b->y, 0, what);
      SheetDimension& pitch = s.dimensions.back();
      pitch.textX = a->x + Model(10);
      pitch.textY = std::max(otl / 2, a->y) + Model(10);
    }
  }

  void Numbers() {
    if (!in.states) return;
    const bool fit = tube * 25.4 * s.scale >= 6;
    if (in.numbers && fit) {
      for (const GeometryRecord* h : holes) {
        const std::string id = in.states->IdOf(h->x, h->y);
        if (!id.empty())
          s.texts.push_back({h->x, h->y - Model(0.8), std::min(2.0, tube * 25.4 * s.scale * 0.22),
                             id, TextAlign::Centre, DrawingLayer::Numbers});
      }
    }
  }

  // Paper-space text at (x, y) mm.
  void Paper(double x, double y, std::string text, double height = kTextMm,
             TextAlign align = TextAlign::Left) {
    s.paperTexts.push_back({x, y, height, std::move(text), align, DrawingLayer::Frame});
  }
  void PaperBox(double x1, double y1, double x2, double y2) {
    s.paperLines.push_back({x1, y1, x2, y1, DrawingLayer::Frame});
    s.paperLines.push_back({x2, y1, x2, y2, DrawingLayer::Frame});
    s.paperLines.push_back({x2, y2, x1, y2, DrawingLayer::Frame});
    s.paperLines.push_back({x1, y2, x1, y1, DrawingLayer::Frame});
  }

  void Column() {
    const double W = in.sheet.widthMm, H = in.sheet.heightMm;
    PaperBox(kMarginMm, kMarginMm, W - kMarginMm, H - kMarginMm);
    const double x0 = W - kMarginMm - kColumnMm + 4;
    const double right = W - kMarginMm;
    s.paperLines.push_back({x0 - 4, kMarginMm, x0 - 4, H - kMarginMm, DrawingLayer::Frame});
    // Title block at the bottom.
    double y = kMarginMm + 6 * kLineMm + 4;
    PaperBox(x0 - 4, kMarginMm, right, y + 2);
    Paper(x0, y - 2, "TUBE LAYOUT " + in.jobName, 4);
    y -= kLineMm + 3;
    Paper(x0, y, "File: " + in.fileName);
    Paper(x0 + 75, y, "Date: " + in.date);
    y -= kLineMm;
    Paper(x0, y, "Scale: " + s.scaleText);
    Paper(x0 + 75, y, "Units: inches");
    y -= kLineMm;
    Paper(x0, y, "Sheet: " + std::string(in.sheet.name) + " landscape");
    y -= kLineMm;
    Paper(x0, y, "Not to be drilled before the layout is approved");

    // Tables from the top down.
    y = H - kMarginMm - 8;
    Paper(x0, y, "HOLES", 3.5);
    y -= kLineMm + 1;
    Paper(x0, y, "Kind");
    Paper(x0 + 42, y, "Count");
    Paper(x0 + 60, y, "Diameter");
    Paper(x0 + 82, y, "Drilled");
    auto row = [&](const std::string& kind, std::size_t count, double diameter,
                   const std::string& drilled) {
      y -= kLineMm;
      Paper(x0, y, kind);
      Paper(x0 + 42, y, std::to_string(count));
      Paper(x0 + 60, y, Length(diameter));
      Paper(x0 + 82, y, drilled);
    };
    auto drilled = [&](RecordKind kind, double d) -> std::string {
      if (!in.sizes) return Length(d);
      const layout::DrilledHole h =
          layout::DrilledHoleOf(*in.sizes, kind, d, layout::TubeFit::Standard);
      if (!h.problem.empty()) return "see table";
      if (kind == RecordKind::TieRod && h.tap) return Length(h.diameter) + " " + h.tap->thread;
      if (kind == RecordKind::TubeHole)
        return Length(h.diameter) + " +" + Length(h.over) + "/-" + Length(h.under);
      return Length(h.diameter);
    };
    std::size_t plugged = 0, added = 0;
    if (in.states) {
      for (const GeometryRecord* h : holes) {
        plugged += in.states->Plugged(h->x, h->y);
        added += in.states->Added(h->x, h->y);
      }
    }
    if (!holes.empty()) row("Tube holes", holes.size(), tube, drilled(RecordKind::TubeHole, tube));
    if (plugged > 0) row("  of them plugged", plugged, tube, drilled(RecordKind::TubeHole, tube));
    if (added > 0) row("  of them added", added, tube, drilled(RecordKind::TubeHole, tube));
    if (!rods.empty()) row("Tie rods", rods.size(), rod, drilled(RecordKind::TieRod, rod));
    if (!bolts.empty()) row("Bolt holes", bolts.size(), bolt, drilled(RecordKind::BoltHole, bolt));
    if (!in.removed.empty()) row("Tubes removed", in.removed.size(), tube, "not drilled");

    if (in.passes && in.passes->plan.passes > 1) {
      y -= kLineMm + 3;
      Paper(x0, y, "TUBES PER PASS", 3.5);
      const std::vector<std::int32_t>& t = in.passes->table.tubes;
      for (std::size_t i = 0; i < t.size(); ++i) {
        if (i % 4 == 0) y -= kLineMm;
        Paper(x0 + 35 * static_cast<double>(i % 4), y,
              "Pass " + std::to_string(i + 1) + ": " + std::to_string(t[i]));
      }
      y -= kLineMm;
      Paper(x0, y,
            "Unbalance (max - min) / mean: " + FixedText(in.passes->table.Unbalance() * 100, 1) +
                " %");
    }

    if (in.design) {
      y -= kLineMm + 3;
      Paper(x0, y, "DESIGN DATA", 3.5);
      const auto values = design::FieldValues(*in.design);
      for (int i = 0; i < design::kDesignFieldCount; ++i) {
        const sys::Result<std::string> text = design::FormatNumber(
            values[static_cast<std::size_t>(i)].value, values[static_cast<std::size_t>(i)].kind);
        if (i % 2 == 0) y -= kLineMm - 0.5;
        Paper(x0 + 70 * static_cast<double>(i % 2), y,
              std::string(design::FieldName(i)) + ":" + (text ? *text : std::string("?")), 2.2);
      }
    }
    y -= kLineMm + 1;
    const bool fit = tube * 25.4 * s.scale >= 6;
    if (!in.numbers || !fit) {
      Paper(x0, y, "Tube numbers: see the tube map (perfograph map)");
    } else {
      Paper(x0, y, "Tube numbers ROW-POS: rows from the top, positions from the left");
    }
  }
};

}  // namespace

void StandardScale(double needMm, double roomMm, double& scale, std::string& text) {
  const double(*chosen)[2] = &kScales[std::size(kScales) - 1];
  for (const auto& sc : kScales) {
    if (needMm * sc[0] / sc[1] <= roomMm) {
      chosen = &sc;
      break;
    }
  }
  scale = (*chosen)[0] / (*chosen)[1];
  text = ScaleText(*chosen);
}

std::optional<SheetSize> SheetNamed(std::string_view name) {
  for (const SheetSize& s : kSheets)
    if (s.name == name) return s;
  return std::nullopt;
}

std::string_view SheetNames() { return "A3, A2, A1, B, C or D"; }

std::string_view LayerName(DrawingLayer layer) {
  switch (layer) {
    case DrawingLayer::Outline:
      return "OUTLINE";
    case DrawingLayer::Holes:
      return "TUBE_HOLES";
    case DrawingLayer::Plugged:
      return "PLUGGED";
    case DrawingLayer::TieRods:
      return "TIE_RODS";
    case DrawingLayer::Bolting:
      return "BOLTING";
    case DrawingLayer::CentreLines:
      return "CENTER_LINES";
    case DrawingLayer::PassLanes:
      return "PASS_LANES";
    case DrawingLayer::Removed:
      return "REMOVED";
    case DrawingLayer::Dimensions:
      return "DIMENSIONS";
    case DrawingLayer::Numbers:
      return "TUBE_NUMBERS";
    case DrawingLayer::Frame:
      return "FRAME";
  }
  return "0";
}

DrawingSheet ComposeDrawing(const DrawingInputs& in) {
  Composer c(in);
  c.s.sheet = in.sheet;
  c.Gather();
  c.ChooseScale();
  c.Geometry();
  c.Passes();
  c.Dimensions();
  c.Numbers();
  c.Column();
  return std::move(c.s);
}

}  // namespace perfo::output
