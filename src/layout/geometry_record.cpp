#include "layout/geometry_record.hpp"

#include <cstring>

#include "shell/number_text.hpp"

namespace perfo::layout {

using shell::NumberKind;
using shell::PrintNumber;
using shell::PrintText;
using shell::Separator;

std::string_view Keyword(RecordKind kind) {
  switch (kind) {
    case RecordKind::TubeSheetDia: return "TubeSheetDia";
    case RecordKind::BoltCircle: return "BoltCircle";
    case RecordKind::BoltHole: return "BoltHole";
    case RecordKind::CenterLine: return "CenterLine";
    case RecordKind::TieRod: return "TieRod";
    case RecordKind::TubeHole: return "TubeHole";
    case RecordKind::OTL: return "OTL";
  }
  return "";
}

bool KindOfKeyword(std::string_view keyword, RecordKind& kind) {
  static constexpr RecordKind kAll[] = {RecordKind::TubeSheetDia, RecordKind::BoltCircle, RecordKind::BoltHole,
                                        RecordKind::CenterLine,   RecordKind::TieRod,     RecordKind::TubeHole,
                                        RecordKind::OTL};
  for (RecordKind k : kAll) {
    if (Keyword(k) == keyword) {
      kind = k;
      return true;
    }
  }
  return false;
}

bool IsCircle(RecordKind kind) { return kind != RecordKind::CenterLine; }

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

namespace {

// " , <d> <colour> " without the line end: the part after Y of a field line.
std::size_t FieldTail(char* out, float diameter, std::int16_t colour, bool& ok) {
  char* p = out;
  std::memcpy(p, " , ", 3);
  p += 3;
  const std::size_t nd = shell::FormatNumberTo(p, diameter, NumberKind::Single);
  ok = nd != 0;
  p += nd;
  *p++ = ' ';
  p += shell::FormatNumberTo(p, colour, NumberKind::Integer);
  *p++ = ' ';
  return static_cast<std::size_t>(p - out);
}

}  // namespace

FieldLineWriter::FieldLineWriter(sys::OutputChannel& out, float tubeOD, float tieRodDia) : out_(out) {
  holeTailSize_ = FieldTail(holeTail_, tubeOD, kColourTubeHole, tubeOk_);
  rodTailSize_ = FieldTail(rodTail_, tieRodDia, kColourTieRod, rodOk_);
}

bool FieldLineWriter::Format(Number& n, double value) {
  if (n.valid && n.value == value) return true;
  const std::size_t size = shell::FormatNumberTo(n.text, value, NumberKind::Double);
  if (size == 0) {
    n.valid = false;
    out_.Fail(sys::ErrorCode::Overflow);
    return false;
  }
  n.text[size] = ' ';
  n.size = size + 1;
  n.value = value;
  n.valid = true;
  return true;
}

void FieldLineWriter::Line(std::string_view keyword, Number& x, Number& y, double xValue, double yValue,
                           const char* tail, std::size_t tailSize) {
  if (!Format(x, xValue) || !Format(y, yValue)) return;
  char line[192];
  char* p = line;
  std::memcpy(p, keyword.data(), keyword.size());
  p += keyword.size();
  std::memcpy(p, x.text, x.size);
  p += x.size;
  std::memcpy(p, " , ", 3);
  p += 3;
  std::memcpy(p, y.text, y.size);
  p += y.size;
  std::memcpy(p, tail, tailSize);
  p += tailSize;
  out_.PutPlain(std::string_view(line, static_cast<std::size_t>(p - line)));
  out_.Put("\r\n");
}

void FieldLineWriter::TubeHole(double x, double y) {
  if (!tubeOk_) {
    out_.Fail(sys::ErrorCode::Overflow);
    return;
  }
  Line("TubeHole , ", x_, y_, x, y, holeTail_, holeTailSize_);
}

void FieldLineWriter::TieRod(double x, double y) {
  if (!rodOk_) {
    out_.Fail(sys::ErrorCode::Overflow);
    return;
  }
  Line("TieRod, ", rodX_, rodY_, x, y, rodTail_, rodTailSize_);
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

GeometryRecord TubesheetRecord(double d) { return Circle(RecordKind::TubeSheetDia, 0, 0, d, kColourTubesheet); }
GeometryRecord BoltCircleRecord(double d) { return Circle(RecordKind::BoltCircle, 0, 0, d, kColourBoltCircle); }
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
GeometryRecord TieRodRecord(double x, double y, float d) { return Circle(RecordKind::TieRod, x, y, d, kColourTieRod); }
GeometryRecord TubeHoleRecord(double x, double y, float d) {
  return Circle(RecordKind::TubeHole, x, y, d, kColourTubeHole);
}
GeometryRecord OtlRecord(double d) { return Circle(RecordKind::OTL, 0, 0, d, kColourOtl); }

sys::Result<bool> GeometryReader::Next(GeometryRecord& r) {
  for (;;) {
    if (!first_ && in_.AtEnd()) {
      if (in_.error() != sys::ErrorCode::None) return sys::Unexpected(in_.error());
      return false;
    }
    first_ = false;
    sys::Result<std::string> keyword = shell::ReadText(in_);
    if (!keyword) return sys::Unexpected(keyword.error());
    RecordKind kind;
    if (!KindOfKeyword(*keyword, kind)) continue;
    r = GeometryRecord{};
    r.kind = kind;
    const auto number = [this](NumberKind k, double& into) -> sys::ErrorCode {
      sys::Result<double> v = shell::ReadNumber(in_, k);
      if (!v) return v.error();
      into = *v;
      return sys::ErrorCode::None;
    };
    double colour = 0;
    sys::ErrorCode e = number(NumberKind::Double, r.x);
    if (e == sys::ErrorCode::None) e = number(NumberKind::Double, r.y);
    if (kind == RecordKind::CenterLine) {
      if (e == sys::ErrorCode::None) e = number(NumberKind::Double, r.x2);
      if (e == sys::ErrorCode::None) e = number(NumberKind::Double, r.y2);
    } else {
      if (e == sys::ErrorCode::None) e = number(NumberKind::Single, r.diameter);
    }
    if (e == sys::ErrorCode::None) e = number(NumberKind::Integer, colour);
    if (e != sys::ErrorCode::None) return sys::Unexpected(e);
    r.colour = static_cast<std::int16_t>(colour);
    return true;
  }
}

}  // namespace perfo::layout
