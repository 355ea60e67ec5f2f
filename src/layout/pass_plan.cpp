#include "layout/pass_plan.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "design/number_text.hpp"
#include "layout/geometry_record.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/sys/files.hpp"

namespace perfo::layout {
namespace {

using design::LaneDirection;
using design::NumberKind;
using design::PassArrangement;

constexpr double kPi = 3.141592653589793;
// Lattice lines closer than this share of the pitch lie on both sides of a
// lane (45 and 60 degrees: 0.707 and 0.5 pitch); farther ones (30 and 90
// degrees: 0.866 and 1 pitch) give up only the nearest line.
constexpr double kCloseLines = 0.8;
// Relative slack in the line tests, so that a line exactly one spacing
// (or half a spacing) off the lane is judged alike wherever rounding put it.
constexpr double kSlack = 1e-9;

// Area of the strip of a unit circle between its centre line and the chord
// at u (negative below): (u sqrt(1 - u^2) + asin u) / 2 on each side, twice.
double StripArea(double u) { return u * std::sqrt(1 - u * u) + std::asin(u); }

}  // namespace

bool PassPlan::RemovesLines() const {
  if (split && !split->engineLane) return true;
  return std::any_of(strips.begin(), strips.end(),
                     [](const PartitionLane& l) { return !l.engineLane; });
}

std::optional<PartitionLine> PartitionChord(const PartitionLane& lane, double otl) {
  const double r = otl / 2;
  if (!(std::fabs(lane.at) < r)) return std::nullopt;
  const double half = std::sqrt(r * r - lane.at * lane.at);
  if (lane.axis == LaneAxis::Horizontal) return PartitionLine{-half, lane.at, half, lane.at};
  return PartitionLine{lane.at, -half, lane.at, half};
}

std::vector<PartitionLine> PartitionLines(const PassPlan& plan, double otl) {
  std::vector<PartitionLine> lines;
  if (plan.split) {
    if (auto l = PartitionChord(*plan.split, otl)) lines.push_back(*l);
  }
  for (const PartitionLane& lane : plan.strips) {
    if (auto l = PartitionChord(lane, otl)) lines.push_back(*l);
  }
  return lines;
}

std::vector<double> EqualAreaChords(int strips) {
  std::vector<double> chords;
  for (int k = 1; k < strips; ++k) {
    // The strips below the chord hold k / n of the circle's area pi.
    const double target = kPi * (static_cast<double>(k) / strips - 0.5);
    double lo = -1, hi = 1;
    for (int i = 0; i < 200 && hi - lo > 1e-15; ++i) {
      const double mid = (lo + hi) / 2;
      (StripArea(mid) < target ? lo : hi) = mid;
    }
    chords.push_back(k * 2 == strips ? 0.0 : (lo + hi) / 2);
  }
  return chords;
}

PassPlan PlanPasses(const design::DesignData& d, const design::PassSettings& s,
                    const Lattice& lattice) {
  PassPlan plan;
  plan.passes = design::IsPassCount(s.Passes) ? s.Passes : 1;
  plan.arrangement = s.Arrangement;
  if (plan.passes == 1) return plan;

  const double tube = static_cast<double>(d.TubeOD);
  const double radius = (d.OuterTubeLimit - tube) / 2;  // R', the circle of tube centres
  const bool laneStart =
      d.PatternStart == static_cast<std::int16_t>(design::PatternStart::PassPartitionLanes);
  const bool ownHorizontal = laneStart && d.HorizontalLane > 0;
  const bool ownVertical = laneStart && d.VerticalLane > 0;
  const double rowSpacing = lattice.v;
  const double columnSpacing = lattice.staggered ? lattice.h / 2 : lattice.h;

  // A lane that takes lines out, with the widths the side file gives or
  // the design's own.
  auto removing = [&](LaneAxis axis, double at) {
    PartitionLane l;
    l.axis = axis;
    l.at = at;
    const bool horizontal = axis == LaneAxis::Horizontal;
    const std::optional<double>& own = horizontal ? s.HorizontalLaneWidth : s.VerticalLaneWidth;
    const double designs = horizontal ? d.HorizontalLane : d.VerticalLane;
    l.width = own.value_or(designs > 0 ? designs : kDefaultLaneWidth);
    l.lineSpacing = horizontal ? rowSpacing : columnSpacing;
    l.nearestLineOnly = l.lineSpacing > kCloseLines * d.TubePitch;
    return l;
  };
  // The centre lane of a direction: the engine's own when the design has
  // one, on the lattice's centre line; else one that takes lines out.
  auto centre = [&](LaneAxis axis) {
    const bool horizontal = axis == LaneAxis::Horizontal;
    if (horizontal ? ownHorizontal : ownVertical) {
      PartitionLane l;
      l.axis = axis;
      l.at = horizontal ? d.OffsetY : d.OffsetX;
      l.width = horizontal ? d.HorizontalLane : d.VerticalLane;
      l.engineLane = true;
      return l;
    }
    return removing(axis, 0);
  };

  if (plan.arrangement == PassArrangement::Ribbon) {
    const LaneAxis axis =
        s.RibbonLanes == LaneDirection::Vertical ? LaneAxis::Vertical : LaneAxis::Horizontal;
    for (double u : EqualAreaChords(plan.passes)) {
      plan.strips.push_back(u == 0 ? centre(axis) : removing(axis, u * radius));
      plan.strips.back().further = !plan.strips.back().engineLane;
    }
    return plan;
  }

  // Quadrant: the halving lane is horizontal unless the design's only lane
  // is vertical (then six passes turn by 90 degrees).
  const LaneAxis halving = !ownHorizontal && ownVertical && plan.passes != 4 && plan.passes != 8
                               ? LaneAxis::Vertical
                               : LaneAxis::Horizontal;
  const LaneAxis across =
      halving == LaneAxis::Horizontal ? LaneAxis::Vertical : LaneAxis::Horizontal;
  plan.split = centre(halving);
  switch (plan.passes) {
    case 4:
      plan.strips.push_back(centre(across));
      break;
    case 6:
      plan.strips.push_back(removing(across, -kSixPassLane * radius));
      plan.strips.push_back(removing(across, kSixPassLane * radius));
      plan.strips[0].further = plan.strips[1].further = true;
      break;
    case 8:
      plan.strips.push_back(removing(across, -kEightPassLane * radius));
      plan.strips.push_back(centre(across));
      plan.strips.push_back(removing(across, kEightPassLane * radius));
      plan.strips[0].further = plan.strips[2].further = true;
      break;
    default:
      break;
  }
  return plan;
}

bool LaneRemoves(const PartitionLane& lane, double across, double tube) {
  if (lane.engineLane) return false;
  const double off = std::fabs(across - lane.at);
  // Tubes that reach into the lane.
  if (off < (lane.width + tube) / 2) return true;
  if (lane.nearestLineOnly) return off <= lane.lineSpacing / 2 * (1 + kSlack);
  return off < lane.lineSpacing * (1 - kSlack);
}

bool PlanRemoves(const PassPlan& plan, double x, double y, double tube) {
  auto removes = [&](const PartitionLane& l) {
    return LaneRemoves(l, l.axis == LaneAxis::Horizontal ? y : x, tube);
  };
  if (plan.split && removes(*plan.split)) return true;
  return std::any_of(plan.strips.begin(), plan.strips.end(), removes);
}

int PassOf(const PassPlan& plan, double x, double y) {
  if (plan.strips.empty() && !plan.split) return 1;
  // How many lanes across lie before the hole, in the order they are
  // numbered: left to right for vertical lanes, top to bottom for
  // horizontal ones.
  int before = 0;
  for (const PartitionLane& l : plan.strips) {
    if (l.axis == LaneAxis::Vertical ? l.at < x : l.at > y) ++before;
  }
  if (!plan.split) return 1 + before;
  const int perHalf = static_cast<int>(plan.strips.size()) + 1;
  const bool firstHalf =
      plan.split->axis == LaneAxis::Horizontal ? y > plan.split->at : x < plan.split->at;
  return firstHalf ? 1 + before : 2 * perHalf - before;
}

std::int32_t PassTable::Total() const {
  std::int32_t total = 0;
  for (std::int32_t n : tubes) total += n;
  return total;
}

double PassTable::Unbalance() const {
  if (tubes.empty() || Total() == 0) return 0;
  const auto [lo, hi] = std::minmax_element(tubes.begin(), tubes.end());
  const double mean = static_cast<double>(Total()) / static_cast<double>(tubes.size());
  return static_cast<double>(*hi - *lo) / mean;
}

std::vector<std::string> PassTableLines(const PassTable& table, const PassPlan* plan) {
  std::vector<std::string> lines{"Tubes per pass"};
  char buf[design::kMaxNumberText];
  for (std::size_t i = 0; i < table.tubes.size(); ++i) {
    std::string line = "Pass";
    line.append(buf, design::FormatNumberTo(buf, static_cast<double>(i + 1), NumberKind::Integer));
    line += ':';
    line.append(buf, design::FormatNumberTo(buf, table.tubes[i], NumberKind::Integer));
    lines.push_back(std::move(line));
  }
  // The unbalance in per cent with one decimal.
  const double percent = std::round(table.Unbalance() * 1000) / 10;
  char pct[32];
  const std::to_chars_result r =
      std::to_chars(pct, pct + sizeof pct, percent, std::chars_format::fixed, 1);
  lines.push_back("Unbalance (max - min) / mean: " + std::string(pct, r.ptr) + " %");
  if (table.Unbalance() > kUnbalanceLimit)
    lines.push_back("Warning: the passes differ by more than 5 % of the mean");
  if (!plan) return lines;
  auto lane = [&](const PartitionLane& l) {
    if (l.engineLane) return;
    char at[32];
    const std::to_chars_result w = std::to_chars(
        at, at + sizeof at, std::round(l.at * 1e4) / 1e4 + 0.0, std::chars_format::fixed, 4);
    lines.push_back(std::string(l.axis == LaneAxis::Horizontal ? "Horizontal lane at y = "
                                                               : "Vertical lane at x = ") +
                    std::string(at, w.ptr) + " in");
  };
  if (plan->split) lane(*plan->split);
  for (const PartitionLane& l : plan->strips) lane(l);
  return lines;
}

namespace {

constexpr const char* kAxisWords[] = {"Horizontal", "Vertical"};
constexpr const char* kArrangementWords[] = {"Quadrant", "Ribbon"};

void WriteLane(sys::OutputChannel& out, const char* keyword, const PartitionLane& l) {
  design::PrintText(out, keyword, design::Separator::Semicolon);
  design::PrintText(out, kAxisWords[l.axis == LaneAxis::Vertical ? 1 : 0],
                    design::Separator::Semicolon);
  design::PrintText(out, ", ", design::Separator::Semicolon);
  design::PrintNumber(out, l.at, NumberKind::Double, design::Separator::Semicolon);
  design::PrintText(out, ", ", design::Separator::Semicolon);
  design::PrintNumber(out, l.width, NumberKind::Double, design::Separator::Semicolon);
  design::PrintText(out, ", ", design::Separator::Semicolon);
  design::PrintNumber(out, l.engineLane ? 1 : 0, NumberKind::Integer);
}

}  // namespace

void WritePassLines(sys::OutputChannel& out, const PassFile& f) {
  design::PrintText(out, "Passes,", design::Separator::Semicolon);
  design::PrintNumber(out, f.plan.passes, NumberKind::Integer);
  design::PrintText(out, "Arrangement, ", design::Separator::Semicolon);
  design::PrintText(
      out, kArrangementWords[f.plan.arrangement == design::PassArrangement::Ribbon ? 1 : 0]);
  design::PrintText(out, "TubeCount,", design::Separator::Semicolon);
  design::PrintNumber(out, f.tubeCount, NumberKind::Integer);
  if (f.plan.split) WriteLane(out, "Split, ", *f.plan.split);
  for (const PartitionLane& l : f.plan.strips) WriteLane(out, "Strip, ", l);
  WriteLayoutLines(out, f.layouts);
}

sys::Status WritePassFile(const PassFile& f) {
  auto opened =
      sys::CreateForWriting(kPassFileName, sys::WriteMode::Replace, /*followLinks=*/false);
  if (!opened) return sys::Unexpected(opened.error());
  WritePassLines(**opened, f);
  return (*opened)->Close();
}

namespace {

// Why a pass file does not hold together, for the message that says it is
// ignored.
struct NotTogether {
  std::string reason;
};

// Reads the rest of a lane line. A device failure is the channel's error;
// anything else that is no lane is a reason.
std::optional<NotTogether> ReadLane(sys::InputChannel& in, PartitionLane& l) {
  sys::Result<std::string> axis = design::ReadText(in);
  if (!axis) return NotTogether{"a lane line cut short"};
  if (*axis != kAxisWords[0] && *axis != kAxisWords[1])
    return NotTogether{"a lane along \"" + *axis + "\""};
  l.axis = *axis == kAxisWords[1] ? LaneAxis::Vertical : LaneAxis::Horizontal;
  double values[3];
  for (double& v : values) {
    sys::Result<double> n = design::ReadNumber(in, NumberKind::Double);
    if (!n) return NotTogether{"a lane line cut short or beyond the number range"};
    v = *n;
  }
  if (!std::isfinite(values[0]) || !std::isfinite(values[1]) || values[1] < 0)
    return NotTogether{"a lane of no position or width"};
  if (values[2] != 0 && values[2] != 1) return NotTogether{"a lane of no known kind"};
  l.at = values[0];
  l.width = values[1];
  l.engineLane = values[2] != 0;
  return std::nullopt;
}

struct ParsedPassFile {
  PassFile file;
  std::optional<NotTogether> notTogether;
};

ParsedPassFile ParsePassFile(sys::InputChannel& in) {
  ParsedPassFile parsed;
  PassFile& f = parsed.file;
  auto fail = [&parsed](std::string reason) {
    parsed.notTogether = NotTogether{std::move(reason)};
    return parsed;
  };
  bool sawPasses = false, sawCount = false, sawArrangement = false;
  while (!in.AtEnd()) {
    sys::Result<std::string> key = design::ReadText(in);
    if (!key) return fail("a line too long");
    if (*key == "Passes" || *key == "TubeCount") {
      bool& seen = *key == "Passes" ? sawPasses : sawCount;
      if (seen) return fail("a second " + *key + " line");
      seen = true;
      sys::Result<double> n = design::ReadNumber32(in);
      if (!n) return fail("a " + *key + " line cut short or beyond the number range");
      if (*key == "Passes") {
        if (!design::IsPassCount(static_cast<int>(*n)))
          return fail("a pass count that is not 1, 2, 4, 6 or 8");
        f.plan.passes = static_cast<std::int16_t>(*n);
      } else {
        if (*n < 0) return fail("a negative tube count");
        f.tubeCount = static_cast<std::int32_t>(*n);
      }
    } else if (*key == "Arrangement") {
      if (sawArrangement) return fail("a second Arrangement line");
      sawArrangement = true;
      sys::Result<std::string> word = design::ReadText(in);
      if (!word || (*word != kArrangementWords[0] && *word != kArrangementWords[1]))
        return fail("an arrangement that is neither Quadrant nor Ribbon");
      f.plan.arrangement = *word == kArrangementWords[1] ? design::PassArrangement::Ribbon
                                                         : design::PassArrangement::Quadrant;
    } else if (*key == "Layout") {
      std::optional<LayoutDigest> layout = ReadLayoutLine(in);
      if (!layout) return fail("a Layout line of no layout");
      if (f.layouts.size() == kMaxLayoutsBound) return fail("too many Layout lines");
      f.layouts.push_back(*layout);
    } else if (*key == "Split" || *key == "Strip") {
      PartitionLane l;
      if (std::optional<NotTogether> bad = ReadLane(in, l)) return fail(bad->reason);
      if (*key == "Split") {
        if (f.plan.split) return fail("a second Split line");
        f.plan.split = l;
      } else {
        // More lanes than any pass count has: no plan, however it goes on.
        if (f.plan.strips.size() == 7) return fail("more lanes than 8 passes have");
        f.plan.strips.push_back(l);
      }
    } else {
      return fail("a line \"" + *key + "\" of no pass file");
    }
  }
  if (!sawPasses || !sawCount) return fail("no Passes or no TubeCount line");
  if (std::string why = PlanHoldsTogether(f.plan); !why.empty()) return fail(why);
  return parsed;
}

}  // namespace

std::string PlanHoldsTogether(const PassPlan& plan) {
  if (!design::IsPassCount(plan.passes)) return "a pass count that is not 1, 2, 4, 6 or 8";
  const std::size_t passes = static_cast<std::size_t>(plan.passes);
  const bool ribbon = plan.arrangement == design::PassArrangement::Ribbon;
  // A quadrant plan halves the field and divides each half by the lanes
  // across; a ribbon plan has only its parallel lanes.
  const bool split = !ribbon && passes > 1;
  const std::size_t strips = passes == 1 ? 0 : ribbon ? passes - 1 : passes / 2 - 1;
  auto lanes = [](std::size_t n) { return std::to_string(n) + (n == 1 ? " lane" : " lanes"); };
  if (plan.split.has_value() != split)
    return split ? "no halving lane for " + std::to_string(passes) + " passes"
                 : "a halving lane for " + std::to_string(passes) + " passes";
  if (plan.strips.size() != strips)
    return lanes(plan.strips.size()) + " where " + std::to_string(passes) + " passes have " +
           lanes(strips);
  for (std::size_t i = 0; i < plan.strips.size(); ++i) {
    const PartitionLane& l = plan.strips[i];
    if (split ? l.axis == plan.split->axis : l.axis != plan.strips.front().axis)
      return "lanes that do not cross the field as its passes do";
    if (i > 0 && !(plan.strips[i - 1].at < l.at)) return "lanes out of order";
  }
  return {};
}

sys::Result<PassFileRead> ParsePassLines(sys::InputChannel& in) {
  ParsedPassFile parsed = ParsePassFile(in);
  if (in.error() != sys::ErrorCode::None) return sys::Unexpected(in.error());
  PassFileRead read;
  if (parsed.notTogether) {
    read.ignored = parsed.notTogether->reason;
  } else {
    read.file = std::move(parsed.file);
  }
  return read;
}

namespace {

// The pass file as it stands, whatever layout it names.
sys::Result<PassFileRead> ReadAnyPassFile() {
  if (!sys::RegularFileExists(kPassFileName)) return PassFileRead{};
  auto opened = sys::OpenForReading(kPassFileName, /*followLinks=*/false);
  if (!opened) return sys::Unexpected(opened.error());
  sys::Result<PassFileRead> read = ParsePassLines(**opened);
  (void)(*opened)->Close();
  return read;
}

}  // namespace

sys::Result<PassFileRead> ReadPassFile(const LayoutDigest& layout, std::int32_t tubeCount) {
  sys::Result<PassFileRead> read = ReadAnyPassFile();
  if (!read || !read->file) return read;
  if (!NamesLayout(read->file->layouts, layout)) {
    read->file.reset();
  } else if (read->file->tubeCount != tubeCount) {
    read->file.reset();
    read->ignored = "a tube count other than its layout's";
  }
  return read;
}

sys::Status RebindPassFile(const LayoutDigest& from, const LayoutDigest& to) {
  sys::Result<PassFileRead> read = ReadAnyPassFile();
  if (!read) return sys::Unexpected(read.error());
  if (!read->file || !NamesLayout(read->file->layouts, from)) return {};
  AddLayout(read->file->layouts, to);
  return WritePassFile(*read->file);
}

LayoutPasses ReadLayoutPassPlan(LayoutPassesFailure& failure) {
  LayoutPasses result;
  if (!sys::RegularFileExists(kPassFileName)) return result;
  const sys::Result<LayoutDigest> layout = CurrentLayoutDigest();
  if (!layout) {
    failure = {layout.error(), kLayoutFileName};
    return result;
  }
  sys::Result<PassFileRead> read = ReadAnyPassFile();
  if (!read) {
    failure = {read.error(), kPassFileName};
    return result;
  }
  result.ignored = std::move(read->ignored);
  // A plan that holds together numbers every hole within its passes.
  if (read->file && NamesLayout(read->file->layouts, *layout)) {
    result.plan = read->file->plan;
    result.fromPassFile = true;
  }
  return result;
}

LayoutPasses ReadLayoutPasses(LayoutPassesFailure& failure) {
  LayoutPasses result;
  result.table.tubes = {0};
  std::vector<std::pair<double, double>> holes;
  {
    auto in = sys::OpenForReading(kLayoutFileName);
    if (!in) {
      failure = {in.error(), kLayoutFileName};
      return result;
    }
    GeometryReader reader(**in);
    GeometryRecord record;
    for (;;) {
      sys::Result<bool> more = reader.Next(record);
      if (!more) {
        failure = {more.error(), kLayoutFileName};
        return result;
      }
      if (!*more) break;
      if (record.kind == RecordKind::TubeHole) holes.emplace_back(record.x, record.y);
    }
    (void)(*in)->Close();
  }
  const std::int32_t count = static_cast<std::int32_t>(holes.size());
  sys::Result<PassFileRead> file = PassFileRead{};
  if (sys::RegularFileExists(kPassFileName)) {
    const sys::Result<LayoutDigest> layout = CurrentLayoutDigest();
    if (!layout) {
      failure = {layout.error(), kLayoutFileName};
      return result;
    }
    file = ReadPassFile(*layout, count);
    if (!file) {
      failure = {file.error(), kPassFileName};
      return result;
    }
  }
  result.ignored = std::move(file->ignored);
  if (file->file) {
    result.plan = file->file->plan;
    result.fromPassFile = true;
  }
  std::vector<std::int32_t> tubes(static_cast<std::size_t>(result.plan.passes), 0);
  for (const auto& [x, y] : holes) {
    const int pass = PassOf(result.plan, x, y);
    // A plan that numbers a hole outside its passes is no plan of this
    // layout: the layout is one pass.
    if (pass < 1 || pass > result.plan.passes) {
      result = LayoutPasses{};
      result.table.tubes = {count};
      result.ignored = "a hole numbered outside its passes";
      return result;
    }
    ++tubes[static_cast<std::size_t>(pass - 1)];
  }
  result.table.tubes = std::move(tubes);
  return result;
}

}  // namespace perfo::layout
