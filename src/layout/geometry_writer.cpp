// The layout file's records as the program writes them: one record a line
// in the number text forms, the tube field's lines formed once a row, and
// the records of each kind of circle and line.
#include <cmath>
#include <cstring>

#include "design/number_text.hpp"
#include "design/single.hpp"
#include "layout/geometry_record.hpp"

namespace perfo::layout {

using design::NumberKind;
using design::PrintNumber;
using design::PrintText;
using design::Separator;
using design::ToSingle;

void WriteRecord(sys::OutputChannel& out, const GeometryRecord& r) {
  switch (r.kind) {
    case RecordKind::TubeSheetDia:
    case RecordKind::BoltCircle:
    case RecordKind::OTL:
      PrintText(out, Keyword(r.kind), Separator::Semicolon);
      PrintText(out, ", 0, 0, ", Separator::Semicolon);
      PrintNumber(out, r.diameter, NumberKind::Double, Separator::Semicolon);
      PrintNumber(out, r.colour, NumberKind::Integer);
      break;
    case RecordKind::BoltHole:
    case RecordKind::TieRod:
    case RecordKind::TubeHole:
      PrintText(out, Keyword(r.kind), Separator::Semicolon);
      PrintText(out, r.kind == RecordKind::TubeHole ? " , " : ", ", Separator::Semicolon);
      PrintNumber(out, r.x, NumberKind::Double, Separator::Semicolon);
      PrintText(out, " , ", Separator::Semicolon);
      PrintNumber(out, r.y, NumberKind::Double, Separator::Semicolon);
      PrintText(out, " , ", Separator::Semicolon);
      PrintNumber(out, r.diameter, NumberKind::Single, Separator::Semicolon);
      PrintNumber(out, r.colour, NumberKind::Integer);
      break;
    case RecordKind::CenterLine:
      PrintText(out, "CenterLine, ", Separator::Semicolon);
      PrintNumber(out, r.x, NumberKind::Double, Separator::Semicolon);
      PrintText(out, ", ", Separator::Semicolon);
      PrintNumber(out, r.y, NumberKind::Double, Separator::Semicolon);
      PrintText(out, ", ", Separator::Semicolon);
      PrintNumber(out, r.x2, NumberKind::Double, Separator::Semicolon);
      PrintText(out, ", ", Separator::Semicolon);
      PrintNumber(out, r.y2, NumberKind::Double, Separator::Semicolon);
      PrintText(out, ", ", Separator::Semicolon);
      PrintNumber(out, r.colour, NumberKind::Integer);
      break;
  }
}

FieldLineWriter::LineForm FieldLineWriter::Form(std::string_view keyword, float diameter,
                                                std::int16_t colour) {
  LineForm f;
  std::memset(f.head, 0, sizeof f.head);
  std::memset(f.tail, 0, sizeof f.tail);
  std::memset(f.rowEnd, 0, sizeof f.rowEnd);
  std::memcpy(f.head, keyword.data(), keyword.size());
  f.headSize = keyword.size();
  // " , <d> <colour> " and the line end: the part after Y.
  char text[2 * design::kMaxNumberText + 8];
  char* p = text;
  std::memcpy(p, " , ", 3);
  p += 3;
  const std::size_t nd = design::FormatNumberTo(p, diameter, NumberKind::Single);
  f.ok = nd != 0;
  p += nd;
  *p++ = ' ';
  p += design::FormatNumberTo(p, colour, NumberKind::Integer);
  std::memcpy(p, " \r\n", 3);
  p += 3;
  // A single's text and a colour's are short: the tail always fits.
  f.tailSize = std::min(static_cast<std::size_t>(p - text), sizeof f.tail);
  std::memcpy(f.tail, text, f.tailSize);
  return f;
}

FieldLineWriter::FieldLineWriter(sys::OutputChannel& out, float tubeOD, float tieRodDia)
    : out_(out),
      hole_(Form("TubeHole , ", tubeOD, kColourTubeHole)),
      rod_(Form("TieRod, ", tieRodDia, kColourTieRod)) {}

bool FieldLineWriter::RowEnd(LineForm& form, double y, std::uint64_t bits) {
  char* p = form.rowEnd;
  const std::size_t ny = coordinates_.FormatTo(p, y);
  if (ny == 0) return false;
  p += ny;
  *p++ = ' ';
  std::memcpy(p, form.tail, form.tailSize);
  p += form.tailSize;
  form.rowEndSize = static_cast<std::size_t>(p - form.rowEnd);
  form.rowY = bits;
  return true;
}

void FieldLineWriter::Line(LineForm& form, double x, double y) {
  if (!form.ok) {
    out_.Fail(sys::ErrorCode::Overflow);
    return;
  }
  std::uint64_t yBits = 0;
  std::memcpy(&yBits, &y, sizeof yBits);
  if ((form.rowEndSize == 0 || form.rowY != yBits) && !RowEnd(form, y, yBits)) {
    out_.Fail(sys::ErrorCode::Overflow);
    return;
  }
  static_assert(kMaxLine <= sys::OutputChannel::kMaxSpan);
  char* const line = out_.Reserve(kMaxLine);
  char* p = line;
  std::memcpy(p, form.head, sizeof form.head);
  p += form.headSize;
  const std::size_t nx = coordinates_.FormatTo(p, x);
  if (nx == 0) {
    out_.Fail(sys::ErrorCode::Overflow);
    return;
  }
  p += nx;
  std::memcpy(p, "  , ", 4);
  p += 4;
  std::memcpy(p, form.rowEnd, sizeof form.rowEnd);
  p += form.rowEndSize;
  out_.Commit(static_cast<std::size_t>(p - line));
}

namespace {
GeometryRecord Circle(RecordKind kind, double x, double y, double diameter, std::int16_t colour) {
  GeometryRecord r;
  r.kind = kind;
  r.x = x;
  r.y = y;
  r.diameter = diameter;
  r.colour = colour;
  return r;
}
}  // namespace

GeometryRecord TubesheetRecord(double d) {
  return Circle(RecordKind::TubeSheetDia, 0, 0, d, kColourTubesheet);
}
GeometryRecord BoltCircleRecord(double d) {
  return Circle(RecordKind::BoltCircle, 0, 0, d, kColourBoltCircle);
}
GeometryRecord BoltHoleRecord(double x, double y, float d) {
  return Circle(RecordKind::BoltHole, x, y, d, kColourBoltHole);
}
GeometryRecord CenterLineRecord(double x1, double y1, double x2, double y2) {
  GeometryRecord r;
  r.kind = RecordKind::CenterLine;
  r.x = x1;
  r.y = y1;
  r.x2 = x2;
  r.y2 = y2;
  r.colour = kColourCenterLine;
  return r;
}
GeometryRecord TieRodRecord(double x, double y, float d) {
  return Circle(RecordKind::TieRod, x, y, d, kColourTieRod);
}
GeometryRecord TubeHoleRecord(double x, double y, float d) {
  return Circle(RecordKind::TubeHole, x, y, d, kColourTubeHole);
}
GeometryRecord OtlRecord(double d) { return Circle(RecordKind::OTL, 0, 0, d, kColourOtl); }

}  // namespace perfo::layout
