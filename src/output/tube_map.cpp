#include "output/tube_map.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "layout/geometry_record.hpp"
#include "output/drawing_pdf.hpp"
#include "output/drawing_sheet.hpp"
#include "output/output_files.hpp"
#include "output/shop_units.hpp"

namespace perfo::output {
namespace {

using layout::GeometryRecord;
using layout::HoleState;
using layout::RecordKind;

// An A3 sheet less its margins holds the tubesheet: 277 mm across.
constexpr double kSheetMillimetres = 277;
// The smallest tube, as printed, that holds its id legibly.
constexpr double kSmallestNumberedTube = 6;

std::string Num(double v) { return FixedText(v, 4); }

void Circle(sys::OutputChannel& out, double x, double y, double r) {
  out.Put("<circle cx=\"" + Num(x) + "\" cy=\"" + Num(-y) + "\" r=\"" + Num(r) + "\"/>\n");
}

std::string Percent(std::int64_t part, std::int64_t whole) {
  return whole > 0 ? FixedText(100.0 * static_cast<double>(part) / static_cast<double>(whole), 1)
                   : std::string("0.0");
}

}  // namespace

bool TubeIdsFit(double tube, double tubesheet) {
  return tubesheet > 0 && tube * kSheetMillimetres / tubesheet >= kSmallestNumberedTube;
}

namespace {

// What the map draws, read from the layout file.
struct MapContent {
  std::vector<GeometryRecord> holes;  // tube holes and tie rods
  std::vector<GeometryRecord> bolts;
  double tubesheet = 0, tube = 0;
};

sys::Result<MapContent> ReadMap(sys::InputChannel& scratch) {
  MapContent m;
  layout::GeometryReader reader(scratch);
  GeometryRecord r;
  for (;;) {
    const sys::Result<bool> next = reader.Next(r);
    if (!next) return sys::Unexpected(next.error());
    if (!*next) break;
    if (r.kind == RecordKind::TubeSheetDia) m.tubesheet = r.diameter;
    if (r.kind == RecordKind::BoltHole) m.bolts.push_back(r);
    if (r.kind == RecordKind::TubeHole || r.kind == RecordKind::TieRod) m.holes.push_back(r);
    if (r.kind == RecordKind::TubeHole) m.tube = std::max(m.tube, r.diameter);
  }
  return m;
}

// The legend: the tubes with the plugged share, each pass's, and a word on
// the ids.
std::vector<std::string> Legend(const MapContent& m, const TubeMapInputs& in, bool numbers) {
  std::int64_t tubes = 0, plugged = 0;
  std::vector<std::int64_t> passTubes, passPlugged;
  if (in.passes && in.passes->passes > 1) {
    passTubes.assign(static_cast<std::size_t>(in.passes->passes), 0);
    passPlugged = passTubes;
  }
  for (const GeometryRecord& h : m.holes) {
    if (h.kind != RecordKind::TubeHole) continue;
    const bool isPlugged = in.states->StateOf(h.kind, h.x, h.y) == HoleState::Plugged;
    ++tubes;
    plugged += isPlugged;
    if (!passTubes.empty()) {
      const std::size_t p = static_cast<std::size_t>(layout::PassOf(*in.passes, h.x, h.y) - 1);
      ++passTubes[p];
      passPlugged[p] += isPlugged;
    }
  }
  std::vector<std::string> legend;
  legend.push_back("Tubes: " + std::to_string(tubes) + ", plugged " + std::to_string(plugged) +
                   " (" + Percent(plugged, tubes) + " %), removed by hand " +
                   std::to_string(in.removed.size()));
  for (std::size_t p = 0; p < passTubes.size(); ++p) {
    legend.push_back("Pass " + std::to_string(p + 1) + ": " + std::to_string(passTubes[p]) +
                     " tubes, plugged " + std::to_string(passPlugged[p]) + " (" +
                     Percent(passPlugged[p], passTubes[p]) + " %)");
  }
  legend.push_back(numbers ? "Tube ids ROW-POS: rows from the top, positions from the left"
                           : "Tube ids left out at this scale: perfograph map --numbers all "
                             "draws them");
  return legend;
}

OutputStatus WriteSvgMap(const MapContent& m, sys::OutputChannel& out, const TubeMapInputs& in) {
  const std::vector<GeometryRecord>& holes = m.holes;
  const std::vector<GeometryRecord>& bolts = m.bolts;
  const double tubesheet = m.tubesheet, tube = m.tube;
  double reach = tubesheet / 2;
  for (const GeometryRecord& h : holes)
    reach = std::max(reach, std::hypot(h.x, h.y) + h.diameter / 2);
  if (!(reach > 0)) reach = 1;
  const double margin = reach * 0.02;
  const double half = reach + margin;
  const int legendLines = 2 + (in.passes && in.passes->passes > 1 ? in.passes->passes : 0);
  const double lineHeight = half / 30;
  const double height = 2 * half + (legendLines + 1) * lineHeight;
  const double stroke = half / 1000;

  out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
  out.Put("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" + Num(2 * half) +
          "in\" height=\"" + Num(height) + "in\" viewBox=\"" + Num(-half) + " " + Num(-half) + " " +
          Num(2 * half) + " " + Num(height) + "\">\n");
  out.Put("<title>Tube map</title>\n<rect x=\"" + Num(-half) + "\" y=\"" + Num(-half) +
          "\" width=\"" + Num(2 * half) + "\" height=\"" + Num(height) + "\" fill=\"white\"/>\n");
  out.Put("<g id=\"tubesheet\" fill=\"none\" stroke=\"black\" stroke-width=\"" + Num(stroke) +
          "\">\n");
  if (tubesheet > 0) Circle(out, 0, 0, tubesheet / 2);
  for (const GeometryRecord& b : bolts) Circle(out, b.x, b.y, b.diameter / 2);
  out.Put("</g>\n");

  struct Group {
    const char* id;
    HoleState state;
    const char* style;
  };
  const Group groups[] = {
      {"tube-holes", HoleState::Tube, "fill=\"none\" stroke=\"black\""},
      {"plugged", HoleState::Plugged, "fill=\"#a0a0a0\" stroke=\"black\""},
      {"tie-rods", HoleState::TieRod, "fill=\"black\" stroke=\"black\""},
      {"added", HoleState::Added, "fill=\"none\" stroke=\"#0050ff\""},
  };
  for (const Group& g : groups) {
    out.Put(std::string("<g id=\"") + g.id + "\" " + g.style + " stroke-width=\"" + Num(stroke) +
            "\">\n");
    for (const GeometryRecord& h : holes) {
      if (in.states->StateOf(h.kind, h.x, h.y) == g.state) Circle(out, h.x, h.y, h.diameter / 2);
    }
    out.Put("</g>\n");
    if (out.Failed()) return OutputStatus::WriteFailure(out.error());
  }
  out.Put("<g id=\"removed\" fill=\"none\" stroke=\"#e00000\" stroke-dasharray=\"" + Num(tube / 8) +
          "\" stroke-width=\"" + Num(stroke) + "\">\n");
  for (const layout::Point& p : in.removed) Circle(out, p.x, p.y, tube / 2);
  out.Put("</g>\n");

  const bool numbers = in.allNumbers || TubeIdsFit(tube, tubesheet);
  if (numbers) {
    out.Put("<g id=\"numbers\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"" +
            Num(tube * 0.28) + "\" text-anchor=\"middle\" fill=\"black\">\n");
    for (const GeometryRecord& h : holes) {
      const std::string id = in.states->IdOf(h.x, h.y);
      if (id.empty()) continue;
      const bool dark = h.kind == RecordKind::TieRod;
      out.Put("<text x=\"" + Num(h.x) + "\" y=\"" + Num(-h.y + tube * 0.1) + "\"" +
              (dark ? " fill=\"white\"" : "") + ">" + id + "</text>\n");
    }
    for (const layout::Point& p : in.removed) {
      const std::string id = in.states->IdOf(p.x, p.y);
      if (!id.empty())
        out.Put("<text x=\"" + Num(p.x) + "\" y=\"" + Num(-p.y + tube * 0.1) +
                "\" fill=\"#e00000\">" + id + "</text>\n");
    }
    out.Put("</g>\n");
  }

  const std::vector<std::string> legend = Legend(m, in, numbers);
  out.Put("<g id=\"legend\" font-family=\"Helvetica, Arial, sans-serif\" font-size=\"" +
          Num(lineHeight * 0.7) + "\" fill=\"black\">\n");
  for (std::size_t i = 0; i < legend.size(); ++i) {
    out.Put("<text x=\"" + Num(-half + margin) + "\" y=\"" +
            Num(half + lineHeight * static_cast<double>(i + 1)) + "\">" + legend[i] + "</text>\n");
  }
  out.Put("</g>\n</svg>\n");
  if (out.Failed()) return OutputStatus::WriteFailure(out.error());
  const sys::Status flushed = out.Flush();
  if (!flushed) return OutputStatus::WriteFailure(flushed.error());
  return {};
}

// The map on an A3 sheet, to the largest standard scale that fits, drawn by
// the review drawing's PDF writer.
OutputStatus WritePdfMap(const MapContent& m, sys::OutputChannel& out, const TubeMapInputs& in) {
  DrawingSheet sheet;
  sheet.sheet = *SheetNamed("A3");
  double reach = m.tubesheet;
  for (const GeometryRecord& h : m.holes)
    reach = std::max(reach, 2 * std::hypot(h.x, h.y) + h.diameter);
  constexpr double kMargin = 10, kLegend = 40;
  const double room =
      std::min(sheet.sheet.widthMm - 2 * kMargin, sheet.sheet.heightMm - 2 * kMargin - kLegend);
  StandardScale(std::max(reach, 1e-3) * 25.4 * 1.05, room, sheet.scale, sheet.scaleText);
  sheet.originXMm = sheet.sheet.widthMm / 2;
  sheet.originYMm = kMargin + kLegend + room / 2;
  if (m.tubesheet > 0) sheet.circles.push_back({0, 0, m.tubesheet / 2, DrawingLayer::Outline});
  for (const GeometryRecord& b : m.bolts)
    sheet.circles.push_back({b.x, b.y, b.diameter / 2, DrawingLayer::Bolting});
  const double printed = m.tube * 25.4 * sheet.scale;
  const bool numbers = in.allNumbers || printed >= 6;
  for (const GeometryRecord& h : m.holes) {
    const HoleState state = in.states->StateOf(h.kind, h.x, h.y);
    const DrawingLayer layer = state == HoleState::Plugged  ? DrawingLayer::Plugged
                               : state == HoleState::TieRod ? DrawingLayer::TieRods
                                                            : DrawingLayer::Holes;
    sheet.circles.push_back({h.x, h.y, h.diameter / 2, layer,
                             state == HoleState::Plugged || state == HoleState::TieRod});
    const std::string id = in.states->IdOf(h.x, h.y);
    if (numbers && !id.empty())
      sheet.texts.push_back({h.x, h.y - m.tube * 0.1, std::min(2.0, printed * 0.22), id,
                             TextAlign::Centre, DrawingLayer::Numbers});
  }
  for (const layout::Point& p : in.removed) {
    sheet.circles.push_back({p.x, p.y, m.tube / 2, DrawingLayer::Removed, false, true});
    const std::string id = in.states->IdOf(p.x, p.y);
    if (numbers && !id.empty())
      sheet.texts.push_back({p.x, p.y - m.tube * 0.1, std::min(2.0, printed * 0.22), id,
                             TextAlign::Centre, DrawingLayer::Numbers});
  }
  std::vector<std::string> legend = Legend(m, in, numbers);
  legend.insert(legend.begin(), "TUBE MAP, scale " + sheet.scaleText);
  for (std::size_t i = 0; i < legend.size(); ++i)
    sheet.paperTexts.push_back({kMargin, kMargin + kLegend - 6 - 5 * static_cast<double>(i), 3,
                                legend[i], TextAlign::Left, DrawingLayer::Frame});
  return WriteDrawingPdf(sheet, out);
}

}  // namespace

OutputStatus WriteTubeMap(sys::InputChannel& scratch, sys::OutputChannel& out,
                          const TubeMapInputs& in) {
  const sys::Result<MapContent> m = ReadMap(scratch);
  if (!m) return OutputStatus::ReadFailure(m.error());
  return in.pdf ? WritePdfMap(*m, out, in) : WriteSvgMap(*m, out, in);
}

OutputStatus MakeTubeMapFile(const std::string& scratchPath, const std::string& mapPath,
                             const TubeMapInputs& inputs) {
  return WriteFileFromScratch(scratchPath, mapPath,
                              [&inputs](sys::InputChannel& scratch, sys::OutputChannel& out) {
                                return WriteTubeMap(scratch, out, inputs);
                              });
}

}  // namespace perfo::output
