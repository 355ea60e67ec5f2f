#include "output/dxf_writer.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "design/number_text.hpp"
#include "layout/geometry_record.hpp"
#include "output/output_files.hpp"

namespace perfo::output {
namespace {

using design::NumberKind;
using layout::GeometryRecord;
using layout::RecordKind;

// Some group codes are right-aligned in a field of three and some integer
// values in a field of six, as older drawing programs wrote them; readers
// take the numbers either way.
// clang-format off
constexpr std::array<std::string_view, 134> kHeaderLines = {
    // An empty HEADER section.
    "0", "SECTION", "2", "HEADER", "0", "ENDSEC",
    "0", "SECTION", "2", "TABLES",
    // Linetypes: solid, and the centre line's long dash, gap, short dash, gap.
    "0", "TABLE", "2", "LTYPE", "70", "2",
    "0", "LTYPE", "2", "CONTINUOUS", "70", "64", "3", "Solid line", "72", "65", "73", "0", "40", "0.0",
    "0", "LTYPE", "2", "CENTER", "70", "64", "3", "____ _ ____ _ ____", "72", "65", "73", "4", "40",
    "2.0", "49", "1.25", "49", "-0.25", "49", "0.25", "49", "-0.25",
    "0", "ENDTAB",
    // Layers with their colours and linetypes.
    "0", "TABLE", "2", "LAYER", "70", "6",
    "0", "LAYER", "  2", "0", " 70", "     0", "62", "7", "6", "CONTINUOUS",
    "  0", "LAYER", "  2", "MAIN", " 70", "     0", " 62", "     7", "  6", "CONTINUOUS",
    "  0", "LAYER", "  2", "TIE_RODS", "70", "     0", " 62", "1", "  6", "CONTINUOUS",
    "  0", "LAYER", "  2", "BOLT_HOLES", "70", "     0", " 62", "1", "  6", "CONTINUOUS",
    "  0", "LAYER", "  2", "TUBE_HOLES", "70", "     0", " 62", "5", "  6", "CONTINUOUS",
    "0", "LAYER", "  2", "CENTER", " 70", "     0", " 62", "     2", "  6", "CENTER",
    "  0", "ENDTAB",
    "0", "ENDSEC",
    "0", "SECTION", "2", "BLOCKS", "0", "ENDSEC",
    "0", "SECTION", "2", "ENTITIES",
};
// clang-format on

std::string JoinLines(const std::string_view* lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    text += lines[i];
    text += "\r\n";
  }
  return text;
}

std::string_view LayerOf(RecordKind kind) {
  switch (kind) {
    case RecordKind::TubeHole:
      return "Tube_Holes";
    case RecordKind::TieRod:
      return "Tie_Rods";
    case RecordKind::BoltHole:
      return "Bolt_Holes";
    case RecordKind::BoltCircle:
      return "Center";
    case RecordKind::TubeSheetDia:
    case RecordKind::OTL:
      return "Main";
    case RecordKind::CenterLine:
      return "CENTER";
  }
  return "";
}

// Builds one entity's lines in place, so that it reaches the channel in
// one piece.
class EntityText {
 public:
  // The longest entity: four values, the fixed lines and a layer name.
  // (The drawing's layer names are a dozen characters at most.)
  static constexpr std::size_t kMaxSize = 4 * (design::kMaxNumberText + 3) + 128;
  static_assert(kMaxSize <= sys::OutputChannel::kMaxSpan);
  // Assembled in place at the end of the channel's buffer.
  explicit EntityText(sys::OutputChannel& out) : begin_(out.Reserve(kMaxSize)), end_(begin_) {}

  void Text(std::string_view text) {
    text.copy(end_, text.size());
    end_ += text.size();
  }
  // One value line: the number's print item, with E as the exponent letter
  // (the cache's). False for a value that has no number text.
  bool Value(double value, design::NumberTextCache& cache) {
    const std::size_t n = cache.FormatTo(end_, value);
    if (n == 0) return false;
    end_ += n;
    Text(" \r\n");
    return true;
  }
  std::size_t Size() const { return static_cast<std::size_t>(end_ - begin_); }

 private:
  char* begin_;
  char* end_;
};

// Each distinct coordinate and radius is formatted once.
struct DxfNumbers {
  design::NumberTextCache coordinates{NumberKind::Double, 'E'};
  design::NumberTextCache radii{NumberKind::Single, 'E', 6};
};

void WriteEntity(sys::OutputChannel& out, const GeometryRecord& r, DxfNumbers& numbers,
                 std::string_view layer = std::string_view()) {
  design::NumberTextCache& xy = numbers.coordinates;
  EntityText e(out);
  bool ok = true;
  if (r.kind == RecordKind::CenterLine) {
    e.Text("0\r\nLINE\r\n8\r\n");
    e.Text(layer.empty() ? std::string_view("CENTER") : layer);
    e.Text("\r\n10\r\n");
    ok = e.Value(r.x, xy);
    e.Text("20\r\n");
    ok = ok && e.Value(r.y, xy);
    e.Text("30\r\n0.0\r\n11\r\n");
    ok = ok && e.Value(r.x2, xy);
    e.Text("21\r\n");
    ok = ok && e.Value(r.y2, xy);
    e.Text("31\r\n0.0\r\n");
  } else {
    e.Text("0\r\nCIRCLE\r\n8\r\n");
    e.Text(layer.empty() ? LayerOf(r.kind) : layer);
    e.Text("\r\n10\r\n");
    ok = e.Value(r.x, xy);
    e.Text("20\r\n");
    ok = ok && e.Value(r.y, xy);
    e.Text("30\r\n0.0\r\n40\r\n");
    // The radius is halved in single precision, as the diameter is held.
    const float radius = static_cast<float>(r.diameter) / 2.0f;
    ok = ok && e.Value(radius, numbers.radii);
  }
  if (!ok) {
    out.Fail(sys::ErrorCode::Overflow);
    return;
  }
  out.Commit(e.Size());
}

constexpr std::string_view kPassLanesLayer = "PASS_LANES";

std::string PassLayer(int pass) { return "PASS_" + std::to_string(pass); }

// Removed tubes: grey, apart from every colour the drawing's own layers and
// the first pass layers take.
constexpr int kRemovedTubesColour = 8;
// Plugged holes: magenta.
constexpr int kPluggedColour = 6;

std::pair<long long, long long> PointKey(double x, double y) {
  return {std::llround(x * 1e6), std::llround(y * 1e6)};
}

// The header with layers added to the layer table: the table's count
// raised, the layers after the last one of the drawing's own: the pass
// lanes and pass layers, then the removed tubes' layer.
std::string ExtendedHeader(const DxfPasses* passes, bool removedLayer, bool pluggedLayer) {
  const auto* begin = kHeaderLines.data();
  const auto* end = begin + kHeaderLines.size();
  const std::string_view table[] = {"2", "LAYER", "70"};
  const auto* count = std::search(begin, end, std::begin(table), std::end(table)) + 3;
  const auto* endTab = std::find(count, end, std::string_view("  0"));
  while (endTab + 1 < end && endTab[1] != "ENDTAB") endTab = std::find(endTab + 1, end, "  0");
  const int passLayers = passes && passes->holeLayers ? passes->plan.passes : 0;
  const int added = (passes ? 1 + passLayers : 0) + (removedLayer ? 1 : 0) + (pluggedLayer ? 1 : 0);
  std::string text = JoinLines(begin, static_cast<std::size_t>(count - begin));
  text += std::to_string(std::stoi(std::string(*count)) + added) + "\r\n";
  text += JoinLines(count + 1, static_cast<std::size_t>(endTab - count - 1));
  auto layer = [&](std::string_view name, int colour) {
    text += "  0\r\nLAYER\r\n  2\r\n";
    text += name;
    text += "\r\n 70\r\n     0\r\n 62\r\n" + std::to_string(colour) + "\r\n  6\r\nCONTINUOUS\r\n";
  };
  if (passes) {
    layer(kPassLanesLayer, 3);
    // Pass colours cycle through the drawing colours 1 to 6.
    for (int p = 1; p <= passLayers; ++p) layer(PassLayer(p), 1 + (p - 1) % 6);
  }
  if (removedLayer) layer(kRemovedTubesLayer, kRemovedTubesColour);
  if (pluggedLayer) layer(kPluggedLayer, kPluggedColour);
  text += JoinLines(endTab, static_cast<std::size_t>(end - endTab));
  return text;
}

}  // namespace

std::string_view DxfHeader() {
  static const std::string text = JoinLines(kHeaderLines.data(), kHeaderLines.size());
  return text;
}

std::string_view DxfTrailer() { return "0\r\nENDSEC\r\n  0\r\nEOF\r\n"; }

OutputStatus WriteDxf(sys::InputChannel& scratch, sys::OutputChannel& dxf, const DxfPasses* passes,
                      const layout::RemovedTubes* removed,
                      const std::vector<layout::Point>* plugged) {
  std::vector<std::pair<long long, long long>> pluggedAt;
  if (plugged) {
    for (const layout::Point& p : *plugged) pluggedAt.push_back(PointKey(p.x, p.y));
    std::sort(pluggedAt.begin(), pluggedAt.end());
  }
  if (passes || removed || !pluggedAt.empty()) {
    dxf.Put(ExtendedHeader(passes, removed != nullptr, !pluggedAt.empty()));
  } else {
    dxf.Put(DxfHeader());
  }
  layout::GeometryReader reader(scratch);
  GeometryRecord record;
  double otl = 0;
  std::vector<std::string> passLayers;
  if (passes && passes->holeLayers) {
    for (int p = 1; p <= passes->plan.passes; ++p) passLayers.push_back(PassLayer(p));
  }
  DxfNumbers numbers;
  for (;;) {
    const sys::Result<bool> next = reader.Next(record);
    if (!next) return OutputStatus::ReadFailure(next.error());
    if (!*next) break;
    if (record.kind == RecordKind::OTL) otl = record.diameter;
    if (!pluggedAt.empty() && record.kind == RecordKind::TubeHole &&
        std::binary_search(pluggedAt.begin(), pluggedAt.end(), PointKey(record.x, record.y))) {
      WriteEntity(dxf, record, numbers, kPluggedLayer);
    } else if (!passLayers.empty() && record.kind == RecordKind::TubeHole) {
      const int pass = layout::PassOf(passes->plan, record.x, record.y);
      WriteEntity(dxf, record, numbers, passLayers[static_cast<std::size_t>(pass - 1)]);
    } else {
      WriteEntity(dxf, record, numbers);
    }
    if (dxf.Failed()) return OutputStatus::WriteFailure(dxf.error());
  }
  if (passes) {
    for (const layout::PartitionLine& l : layout::PartitionLines(passes->plan, otl)) {
      GeometryRecord line;
      line.kind = RecordKind::CenterLine;
      line.x = l.x1;
      line.y = l.y1;
      line.x2 = l.x2;
      line.y2 = l.y2;
      WriteEntity(dxf, line, numbers, kPassLanesLayer);
    }
    if (dxf.Failed()) return OutputStatus::WriteFailure(dxf.error());
  }
  if (removed) {
    for (const layout::Point& p : removed->centres) {
      const GeometryRecord tube = layout::TubeHoleRecord(p.x, p.y, removed->tubeOD);
      WriteEntity(dxf, tube, numbers, kRemovedTubesLayer);
      if (dxf.Failed()) return OutputStatus::WriteFailure(dxf.error());
    }
  }
  dxf.Put(DxfTrailer());
  const sys::Status flushed = dxf.Flush();
  if (!flushed) return OutputStatus::WriteFailure(flushed.error());
  return {};
}

OutputStatus MakeDxfFile(const std::string& scratchPath, const std::string& dxfPath,
                         const DxfPasses* passes, const layout::RemovedTubes* removed,
                         const std::vector<layout::Point>* plugged) {
  return WriteFileFromScratch(
      scratchPath, dxfPath,
      [passes, removed, plugged](sys::InputChannel& scratch, sys::OutputChannel& dxf) {
        return WriteDxf(scratch, dxf, passes, removed, plugged);
      });
}

}  // namespace perfo::output
