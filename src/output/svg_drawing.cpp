#include "output/svg_drawing.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "output/output_files.hpp"
#include "output/pattern_viewer.hpp"
#include "platform/gfx/palette.hpp"
#include "platform/sys/files.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using layout::RecordKind;

// The viewer's world window is the tubesheet enlarged by half a percent.
constexpr double kWorldMargin = 1.005f;
// The viewer draws its world window 500 pixels wide.
constexpr double kViewerPixels = 500;

struct Group {
  RecordKind kind;
  const char* id;
  std::int16_t colour;
};
constexpr Group kGroups[] = {
    {RecordKind::TubeSheetDia, "tubesheet", layout::kColourTubesheet},
    {RecordKind::BoltCircle, "bolt-circle", layout::kColourBoltCircle},
    {RecordKind::BoltHole, "bolt-holes", layout::kColourBoltHole},
    {RecordKind::CenterLine, "centre-lines", layout::kColourCenterLine},
    {RecordKind::TubeHole, "tube-holes", layout::kColourTubeHole},
    {RecordKind::TieRod, "tie-rods", layout::kColourTieRod},
    {RecordKind::OTL, "outer-tube-limit", layout::kColourOtl},
};

// "#RRGGBB" of a colour number, taken modulo 16 as the viewer does.
std::string ColourText(int colour) {
  const gfx::Rgb c = gfx::kVgaPalette[static_cast<std::size_t>(colour & 15)];
  static const char kHex[] = "0123456789ABCDEF";
  std::string text = "#";
  for (const std::uint8_t v : {c.r, c.g, c.b}) {
    text += kHex[v >> 4];
    text += kHex[v & 15];
  }
  return text;
}

// Builds one element in place.
class Element {
 public:
  explicit Element(int decimals) : decimals_(decimals) {}
  void Clear() { end_ = buffer_; }
  void Text(std::string_view t) {
    t.copy(end_, t.size());
    end_ += t.size();
  }
  // An attribute ` name="value"`; false for a value without a fixed text.
  bool Attribute(std::string_view name, double value) {
    Text(" ");
    Text(name);
    Text("=\"");
    const std::size_t n = FormatFixedTo(end_, value, decimals_);
    end_ += n;
    Text("\"");
    return n > 0;
  }
  std::string_view View() const {
    return std::string_view(buffer_, static_cast<std::size_t>(end_ - buffer_));
  }

 private:
  int decimals_;
  char buffer_[6 * kMaxFixedText + 160];
  char* end_ = buffer_;
};

void WriteElement(sys::OutputChannel& out, Element& e, const GeometryRecord& r, double k,
                  std::int16_t groupColour) {
  e.Clear();
  bool ok;
  if (r.kind == RecordKind::CenterLine) {
    e.Text("<line");
    ok = e.Attribute("x1", r.x * k);
    ok = e.Attribute("y1", r.y * k) && ok;
    ok = e.Attribute("x2", r.x2 * k) && ok;
    ok = e.Attribute("y2", r.y2 * k) && ok;
  } else {
    e.Text("<circle");
    ok = e.Attribute("cx", r.x * k);
    ok = e.Attribute("cy", r.y * k) && ok;
    ok = e.Attribute("r", std::fabs(r.diameter) / 2 * k) && ok;
  }
  if ((r.colour & 15) != (groupColour & 15)) {
    e.Text(" stroke=\"");
    e.Text(ColourText(r.colour));
    e.Text("\"");
  }
  e.Text("/>\n");
  if (!ok) {
    out.Fail(sys::ErrorCode::Overflow);
    return;
  }
  out.Put(e.View());
}

}  // namespace

namespace {

// Takes one record into the plan: the size it asks for, the tubesheet's
// size once, the tube holes counted and the other records kept.
class PlanBuilder {
 public:
  explicit PlanBuilder(SvgPlan& plan) : plan_(plan) {}
  void Add(const GeometryRecord& r) {
    if (r.kind == RecordKind::CenterLine) {
      extent_ =
          std::max({extent_, std::fabs(r.x), std::fabs(r.y), std::fabs(r.x2), std::fabs(r.y2)});
    } else {
      const double radius = std::fabs(r.diameter) / 2;
      extent_ = std::max({extent_, std::fabs(r.x) + radius, std::fabs(r.y) + radius});
    }
    if (r.kind == RecordKind::TubeSheetDia && !haveTubesheet_) {
      haveTubesheet_ = true;
      plan_.halfSize =
          static_cast<double>(static_cast<float>(r.diameter) * static_cast<float>(kWorldMargin)) /
          2;
    }
    if (r.kind == RecordKind::TubeHole) {
      ++plan_.tubeHoles;
    } else {
      plan_.others.push_back(r);
    }
  }
  bool HaveTubesheet() const { return haveTubesheet_; }
  // The size once every record was taken.
  void Finish() {
    if (!haveTubesheet_) plan_.halfSize = extent_ * kWorldMargin;
    if (!(plan_.halfSize > 0) || !std::isfinite(plan_.halfSize)) plan_.halfSize = 1;
  }

 private:
  SvgPlan& plan_;
  bool haveTubesheet_ = false;
  double extent_ = 0;
};

// The status of a drawing given up for two reads: a failure, so that the
// output is dropped; never reported.
OutputStatus GivenUp() { return OutputStatus::WriteFailure(sys::ErrorCode::BadFileMode); }

// Whether a kind's group comes before the tube holes' in the drawing.
bool DrawnBeforeTubeHoles(RecordKind kind) {
  for (const Group& g : kGroups) {
    if (g.kind == RecordKind::TubeHole) return false;
    if (g.kind == kind) return true;
  }
  return false;
}

// The centres of the plugged holes, on the grid of a millionth of an inch
// the tube ids match on.
class PluggedCentres {
 public:
  explicit PluggedCentres(const std::vector<layout::Point>* plugged) {
    if (!plugged) return;
    for (const layout::Point& p : *plugged) keys_.push_back(Key(p.x, p.y));
    std::sort(keys_.begin(), keys_.end());
  }
  bool Has(const GeometryRecord& r) const {
    return !keys_.empty() && std::binary_search(keys_.begin(), keys_.end(), Key(r.x, r.y));
  }

 private:
  static std::pair<long long, long long> Key(double x, double y) {
    return {std::llround(x * 1e6), std::llround(y * 1e6)};
  }
  std::vector<std::pair<long long, long long>> keys_;
};

// Writes the drawing of `plan`; `tubeHoles(write)` hands each tube hole of
// the group to `write` (false once the output failed) and returns how the
// reading went.
template <class TubeHoles>
OutputStatus WriteDrawing(const SvgPlan& plan, TubeHoles&& tubeHoles, sys::OutputChannel& out,
                          LengthUnit units, const layout::PassPlan* passes,
                          const std::vector<layout::Point>* plugged) {
  const PluggedCentres pluggedCentres(plugged);
  std::vector<GeometryRecord> pluggedHoles;
  const double k = PerInch(units);
  const int decimals = Decimals(units);
  const std::string unit(UnitName(units));
  const double size = 2 * plan.halfSize * k;
  const double pixel = size / kViewerPixels;
  // The size is written with more decimals so that a reader's pixel scale
  // matches the viewer's closely.
  const std::string sizeText = FixedText(size, 6);
  const std::string corner = FixedText(-size / 2, decimals);
  if (sizeText.empty() || corner.empty())
    return OutputStatus::WriteFailure(sys::ErrorCode::Overflow);
  out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n");
  out.Put(std::string("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"") +
          sizeText + unit + "\" height=\"" + sizeText + unit + "\" viewBox=\"" +
          FixedText(-size / 2, 6) + " " + FixedText(-size / 2, 6) + " " + sizeText + " " +
          sizeText + "\" preserveAspectRatio=\"none\">\n");
  out.Put(std::string("<title>Tubesheet layout (") + unit + ")</title>\n");
  out.Put(std::string("<rect id=\"background\" x=\"") + FixedText(-size / 2, 6) + "\" y=\"" +
          FixedText(-size / 2, 6) + "\" width=\"" + sizeText + "\" height=\"" + sizeText +
          "\" fill=\"#000000\"/>\n");
  // Y grows upward in the layout.
  out.Put(std::string("<g transform=\"scale(1,-1)\" fill=\"none\" stroke-width=\"") +
          FixedText(pixel, 6) + "\">\n");
  Element element(decimals);
  for (const Group& g : kGroups) {
    out.Put(std::string("<g id=\"") + g.id + "\" stroke=\"" + ColourText(g.colour) + "\"");
    if (g.kind == RecordKind::CenterLine) {
      // The viewer's dot pattern: lit, dark, lit, five dark.
      const std::string p = FixedText(pixel, 6);
      out.Put(std::string(" stroke-dasharray=\"") + p + " " + p + " " + p + " " +
              FixedText(5 * pixel, 6) + "\"");
    }
    out.Put(">\n");
    if (g.kind == RecordKind::TubeHole) {
      const OutputStatus read = tubeHoles([&](const GeometryRecord& r) {
        if (pluggedCentres.Has(r)) {
          pluggedHoles.push_back(r);
          return true;
        }
        WriteElement(out, element, r, k, g.colour);
        return !out.Failed();
      });
      if (!read) return read;
      if (out.Failed()) return OutputStatus::WriteFailure(out.error());
    } else {
      for (const GeometryRecord& r : plan.others) {
        if (r.kind != g.kind) continue;
        WriteElement(out, element, r, k, g.colour);
      }
    }
    out.Put("</g>\n");
    if (g.kind == RecordKind::TubeHole && !pluggedHoles.empty()) {
      const std::string colour = ColourText(kPluggedColour);
      out.Put("<g id=\"plugged-holes\" stroke=\"" + colour + "\" fill=\"" + colour + "\">\n");
      for (GeometryRecord r : pluggedHoles) {
        r.colour = kPluggedColour;
        WriteElement(out, element, r, k, kPluggedColour);
      }
      out.Put("</g>\n");
    }
    if (out.Failed()) return OutputStatus::WriteFailure(out.error());
  }
  if (passes && passes->DrawsPartitionLines()) {
    constexpr std::int16_t kPartitionColour = 14;
    double otl = 0;
    for (const GeometryRecord& r : plan.others)
      if (r.kind == RecordKind::OTL) otl = r.diameter;
    out.Put(std::string("<g id=\"pass-lanes\" stroke=\"") + ColourText(kPartitionColour) + "\">\n");
    for (const layout::PartitionLine& l : layout::PartitionLines(*passes, otl)) {
      GeometryRecord line;
      line.kind = RecordKind::CenterLine;
      line.x = l.x1;
      line.y = l.y1;
      line.x2 = l.x2;
      line.y2 = l.y2;
      line.colour = kPartitionColour;
      WriteElement(out, element, line, k, kPartitionColour);
    }
    out.Put("</g>\n");
  }
  out.Put("</g>\n</svg>\n");
  const sys::Status flushed = out.Flush();
  if (!flushed) return OutputStatus::WriteFailure(flushed.error());
  return {};
}

}  // namespace

sys::Result<SvgPlan> PlanSvgDrawing(sys::InputChannel& scratch) {
  SvgPlan plan;
  PlanBuilder builder(plan);
  layout::GeometryReader reader(scratch);
  GeometryRecord r;
  for (;;) {
    const sys::Result<bool> next = reader.Next(r);
    if (!next) return sys::Unexpected(next.error());
    if (!*next) break;
    builder.Add(r);
  }
  builder.Finish();
  return plan;
}

OutputStatus WriteSvgDrawing(const SvgPlan& plan, sys::InputChannel& scratchAgain,
                             sys::OutputChannel& out, LengthUnit units,
                             const layout::PassPlan* passes,
                             const std::vector<layout::Point>* plugged) {
  const auto tubeHoles = [&scratchAgain](const auto& write) -> OutputStatus {
    layout::GeometryReader reader(scratchAgain);
    GeometryRecord r;
    for (;;) {
      const sys::Result<bool> next = reader.Next(r);
      if (!next) return OutputStatus::ReadFailure(next.error());
      if (!*next) return {};
      if (r.kind == RecordKind::TubeHole && !write(r)) return {};
    }
  };
  return WriteDrawing(plan, tubeHoles, out, units, passes, plugged);
}

OutputStatus WriteSvgDrawingInOneRead(sys::InputChannel& scratch, sys::OutputChannel& out,
                                      LengthUnit units, const layout::PassPlan* passes,
                                      bool& oneRead, const std::vector<layout::Point>* plugged) {
  oneRead = true;
  SvgPlan plan;
  PlanBuilder builder(plan);
  layout::GeometryReader reader(scratch);
  GeometryRecord r;
  // Up to the first tube hole.
  bool tubeHole = false;
  for (;;) {
    const sys::Result<bool> next = reader.Next(r);
    if (!next) return OutputStatus::ReadFailure(next.error());
    if (!*next) break;
    if (r.kind == RecordKind::TubeHole) {
      tubeHole = true;
      break;
    }
    builder.Add(r);
  }
  if (!tubeHole) {
    builder.Finish();
    return WriteDrawing(
        plan, [](const auto&) { return OutputStatus{}; }, out, units, passes, plugged);
  }
  if (!builder.HaveTubesheet()) {
    oneRead = false;
    return GivenUp();
  }
  builder.Finish();
  // The first tube hole is in hand; the rest follow, and the records of the
  // later groups are kept on the way (the plan's size stands: the
  // tubesheet was read).
  const auto tubeHoles = [&](const auto& write) -> OutputStatus {
    if (!write(r)) return {};
    for (;;) {
      const sys::Result<bool> next = reader.Next(r);
      if (!next) return OutputStatus::ReadFailure(next.error());
      if (!*next) return {};
      if (r.kind == RecordKind::TubeHole) {
        if (!write(r)) return {};
      } else if (DrawnBeforeTubeHoles(r.kind)) {
        oneRead = false;
        return GivenUp();
      } else {
        builder.Add(r);
      }
    }
  };
  return WriteDrawing(plan, tubeHoles, out, units, passes, plugged);
}

OutputStatus MakeSvgFile(const std::string& scratchPath, const std::string& drawingPath,
                         LengthUnit units, const layout::PassPlan* passes,
                         const std::vector<layout::Point>* plugged) {
  bool oneRead = true;
  OutputStatus once = WriteFileFromScratch(
      scratchPath, drawingPath, [&](sys::InputChannel& scratch, sys::OutputChannel& out) {
        return WriteSvgDrawingInOneRead(scratch, out, units, passes, oneRead, plugged);
      });
  if (oneRead) return once;
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(scratchPath);
  if (!in) return OutputStatus::ReadFailure(in.error(), scratchPath);
  sys::Result<SvgPlan> plan = PlanSvgDrawing(**in);
  if (!plan) return OutputStatus::ReadFailure(plan.error(), scratchPath);
  const sys::Status closed = (*in)->Close();
  if (!closed) return OutputStatus::ReadFailure(closed.error(), scratchPath);
  return WriteFileFromScratch(scratchPath, drawingPath,
                              [&](sys::InputChannel& scratch, sys::OutputChannel& out) {
                                return WriteSvgDrawing(*plan, scratch, out, units, passes, plugged);
                              });
}

}  // namespace perfo::output
