#include "layout/geometry_record.hpp"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <system_error>

#include "design/number_text.hpp"
#include "design/single.hpp"
#include "platform/sys/files.hpp"

namespace perfo::layout {

using design::NumberKind;
using design::PrintNumber;
using design::PrintText;
using design::Separator;
using design::ToSingle;

std::string_view Keyword(RecordKind kind) {
  switch (kind) {
    case RecordKind::TubeSheetDia:
      return "TubeSheetDia";
    case RecordKind::BoltCircle:
      return "BoltCircle";
    case RecordKind::BoltHole:
      return "BoltHole";
    case RecordKind::CenterLine:
      return "CenterLine";
    case RecordKind::TieRod:
      return "TieRod";
    case RecordKind::TubeHole:
      return "TubeHole";
    case RecordKind::OTL:
      return "OTL";
  }
  return "";
}

bool KindOfKeyword(std::string_view keyword, RecordKind& kind) {
  static constexpr RecordKind kAll[] = {RecordKind::TubeSheetDia, RecordKind::BoltCircle,
                                        RecordKind::BoltHole,     RecordKind::CenterLine,
                                        RecordKind::TieRod,       RecordKind::TubeHole,
                                        RecordKind::OTL};
  for (RecordKind k : kAll) {
    if (Keyword(k) == keyword) {
      kind = k;
      return true;
    }
  }
  return false;
}

namespace {

// The fast reading of a record whose items lie whole in the channel's
// buffer in their plain forms, as the program writes them. Anything else
// (an item across a buffer refill, a quoted text, a line feed inside an
// item, "&H" numbers, a leading "+", digits beyond a plain conversion) is
// left untouched for the general item readers, so both read alike.

constexpr char kCtrlZ = sys::InputChannel::kCtrlZ;

bool EndsNumberItem(char c) {
  return c == ' ' || c == ',' || c == '\r' || c == '\n' || c == kCtrlZ;
}

// A keyword found whole in the buffer: its kind (known false for another
// text). False, with nothing consumed, when the general reader must take it.
bool FastKeyword(sys::InputChannel& in, RecordKind& kind, bool& known) {
  const char* p = in.Current();
  const char* end = in.BufferEnd();
  const char* s = p;
  while (s < end && *s == ' ') ++s;
  if (s == end || *s == '"') return false;
  const char* q = s;
  while (q < end && *q != ',' && *q != '\r') {
    if (*q == '\n' || *q == kCtrlZ) return false;
    ++q;
  }
  if (q == end) return false;
  const char* t = q;
  while (t > s && t[-1] == ' ') --t;
  known = KindOfKeyword(std::string_view(s, static_cast<std::size_t>(t - s)), kind);
  in.Advance(static_cast<std::size_t>(q - p));
  design::SkipSeparator(in);
  return true;
}

// The value of a plain decimal item's text (optional minus, digits with an
// optional point, optional E or D exponent), converted by from_chars; false
// for any other text.
bool PlainValue(const char* s, std::size_t n, double& v) {
  char text[64];
  if (n >= sizeof text) return false;
  std::size_t i = 0;
  int digits = 0;
  if (s[i] == '-') text[i] = s[i], ++i;
  for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) text[i] = s[i], ++digits;
  if (i < n && s[i] == '.') {
    text[i] = '.';
    for (++i; i < n && s[i] >= '0' && s[i] <= '9'; ++i) text[i] = s[i], ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    text[i++] = 'e';
    if (i < n && (s[i] == '+' || s[i] == '-')) text[i] = s[i], ++i;
    const std::size_t first = i;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i) text[i] = s[i];
    if (i == first) return false;
  }
  if (i != n) return false;
  const auto res = std::from_chars(text, text + n, v);
  return res.ec == std::errc() && res.ptr == text + n && std::isfinite(v);
}

// The text of the number item at the reading position (the blanks and line
// feeds before it passed over) when it lies whole in the buffer; empty when
// the general item reader must take it.
std::string_view ItemInBuffer(const sys::InputChannel& in) {
  const char* end = in.BufferEnd();
  const char* s = in.Current();
  while (s < end && (*s == ' ' || *s == '\n')) ++s;
  const char* q = s;
  while (q < end && !EndsNumberItem(*q)) ++q;
  if (q == end || q == s || *q == '\n' || *q == kCtrlZ) return {};
  return std::string_view(s, static_cast<std::size_t>(q - s));
}

// Reads past an item found by ItemInBuffer and the separator after it.
void PassItem(sys::InputChannel& in, std::string_view item) {
  in.Advance(static_cast<std::size_t>(item.data() + item.size() - in.Current()));
  design::SkipSeparator(in);
}

// A number item found whole in the buffer in plain decimal form. False,
// with nothing consumed, when the general reader must take it.
bool FastNumber(sys::InputChannel& in, NumberKind kind, sys::Result<double>& result,
                design::NumberValueCache& values) {
  const std::string_view item = ItemInBuffer(in);
  if (item.empty()) return false;
  // A layout repeats its texts (a column's X on many rows): each distinct
  // text is converted once.
  double v = 0;
  if (!values.Find(item, v)) {
    if (!PlainValue(item.data(), item.size(), v)) return false;
    values.Keep(item, v);
  }
  PassItem(in, item);
  switch (kind) {
    case NumberKind::Integer: {
      const double r = std::nearbyint(v);
      if (r < -32768.0 || r > 32767.0) {
        result = sys::Unexpected(sys::ErrorCode::Overflow);
      } else {
        result = r == 0 ? 0.0 : r;
      }
      break;
    }
    case NumberKind::Single: {
      const float f = ToSingle(v);
      if (!std::isfinite(f)) {
        result = sys::Unexpected(sys::ErrorCode::Overflow);
      } else {
        result = static_cast<double>(f);
      }
      break;
    }
    case NumberKind::Double:
      result = v;
      break;
  }
  return true;
}

// Reads past a number item: found whole in the buffer, or by the general
// item reader.
sys::Status SkipItem(sys::InputChannel& in) {
  const std::string_view item = ItemInBuffer(in);
  if (item.empty() || item.size() > design::kMaxItemLength) return design::SkipNumber(in);
  PassItem(in, item);
  return {};
}

sys::Result<double> ReadItem(sys::InputChannel& in, NumberKind kind,
                             design::NumberValueCache& values) {
  sys::Result<double> v = 0.0;
  if (FastNumber(in, kind, v, values)) return v;
  return design::ReadNumber(in, kind);
}

// One scan of a whole record line found in the buffer, as the program
// writes it in either separator style: the keyword, each number item with
// the blanks and the one comma after it, and the line end. The line's CR
// ends every loop, so the scan needs no other bound. The digits of a plain
// item are gathered as they are passed; up to 2^53 with at most 22 digits
// after the point, the quotient of two exactly held doubles is the
// correctly rounded value that from_chars gives too. Other items go through
// PlainValue. Anything the item readers would read otherwise (a quoted or
// unknown keyword, a line feed or Ctrl-Z inside the line, an item that is
// not plain, a value out of its kind's range, the line ending before the
// last item, the CR at the buffer's end) makes the scan fail, and the
// record is left to them untouched.
class RecordScan {
 public:
  // `p` the reading position, `cr` the first CR after it, before `end`.
  RecordScan(const char* p, const char* cr, const char* end)
      : p_(p), cr_(cr), lastCr_(cr + 1 == end) {}
  const char* Position() const { return p_; }

  // The tube hole's keyword and its comma, the most common start of a
  // line, in one comparison (the line's CR lies at least 9 bytes on).
  bool TubeHole() {
    if (cr_ - p_ < 9 || std::memcmp(p_, "TubeHole", 8) != 0) return false;
    const char* q = p_ + 8;
    while (*q == ' ') ++q;
    if (*q != ',') return false;
    p_ = q + 1;
    return true;
  }

  // The keyword's kind, up to its comma.
  bool Keyword(RecordKind& kind) {
    while (*p_ == ' ') ++p_;
    const char* s = p_;
    while (*p_ != ',' && *p_ != '\r') {
      if (*p_ == '\n' || *p_ == kCtrlZ || *p_ == '"') return false;
      ++p_;
    }
    const char* t = p_;
    while (t > s && t[-1] == ' ') --t;
    if (!KindOfKeyword(std::string_view(s, static_cast<std::size_t>(t - s)), kind)) return false;
    return Separator(false);
  }

  // A number item of a kind and its separator; `last` for the record's
  // last item, whose separator may be the line end.
  bool Number(NumberKind kind, double& into, bool last) {
    while (*p_ == ' ') ++p_;
    const char* const s = p_;
    const bool negative = *p_ == '-';
    p_ += negative;
    std::uint64_t digits = 0;
    int count = 0;
    int fraction = 0;
    for (unsigned d; (d = static_cast<unsigned>(*p_ - '0')) < 10; ++p_, ++count)
      digits = digits * 10 + d;
    if (*p_ == '.') {
      for (unsigned d; (d = static_cast<unsigned>(*++p_ - '0')) < 10; ++fraction)
        digits = digits * 10 + d;
    }
    count += fraction;
    double v = 0;
    constexpr std::uint64_t kExact = std::uint64_t{1} << 53;
    if (count > 0 && count <= 19 && digits <= kExact && fraction <= 22 && Ends(*p_)) {
      v = static_cast<double>(digits) / kPowers[fraction];
      if (negative) v = -v;
    } else {
      while (!Ends(*p_)) {
        if (*p_ == '\n' || *p_ == kCtrlZ) return false;
        ++p_;
      }
      if (!PlainValue(s, static_cast<std::size_t>(p_ - s), v)) return false;
    }
    switch (kind) {
      case NumberKind::Integer: {
        const double r = std::nearbyint(v);
        if (r < -32768.0 || r > 32767.0) return false;
        into = r == 0 ? 0.0 : r;
        break;
      }
      case NumberKind::Single: {
        const float f = ToSingle(v);
        if (!std::isfinite(f)) return false;
        into = static_cast<double>(f);
        break;
      }
      case NumberKind::Double:
        into = v;
        break;
    }
    return Separator(last);
  }

 private:
  static constexpr double kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                       1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  // What ends a number item within the line.
  static bool Ends(char c) { return c == ' ' || c == ',' || c == '\r'; }

  // As SkipSeparator: the blanks, then one comma, or the CR and its LF,
  // which only the last item may reach (past it the line's bound is gone).
  bool Separator(bool last) {
    while (*p_ == ' ') ++p_;
    if (*p_ == ',') {
      ++p_;
    } else if (*p_ == '\r') {
      if (!last || lastCr_) return false;
      ++p_;
      if (*p_ == '\n') ++p_;
    }
    return true;
  }

  const char* p_;
  const char* cr_;
  bool lastCr_;  // the CR is the buffer's last byte: whether a LF follows is unknown
};

}  // namespace

GeometryReader::Scanned GeometryReader::ScanRecord(std::uint8_t kinds, GeometryRecord& r) {
  const char* p = in_.Current();
  const char* end = in_.BufferEnd();
  const void* found =
      p == nullptr ? nullptr : std::memchr(p, '\r', static_cast<std::size_t>(end - p));
  if (found == nullptr) return Scanned::No;
  const char* cr = static_cast<const char*>(found);
  RecordScan scan(p, cr, end);
  RecordKind kind = RecordKind::TubeHole;
  if (!scan.TubeHole() && !scan.Keyword(kind)) return Scanned::No;
  GeometryRecord read;
  read.kind = kind;
  if (!scan.Number(NumberKind::Double, read.x, false)) return Scanned::No;
  // The rest of the line, from the blanks after X's comma to the LF: the
  // same on every hole of a row, so it is converted once.
  const char* rest = scan.Position();
  const std::size_t restSize =
      cr + 1 < end && cr[1] == '\n' ? static_cast<std::size_t>(cr + 2 - rest) : 0;
  if (restSize != 0 && restSize == tail_.size && kind == tail_.kind &&
      std::memcmp(rest, tail_.text, restSize) == 0) {
    read.y = tail_.y;
    read.x2 = tail_.x2;
    read.y2 = tail_.y2;
    read.diameter = tail_.diameter;
    read.colour = tail_.colour;
    in_.Advance(static_cast<std::size_t>(cr + 2 - p));
  } else {
    double colour = 0;
    const bool ok =
        scan.Number(NumberKind::Double, read.y, false) &&
        (kind == RecordKind::CenterLine ? scan.Number(NumberKind::Double, read.x2, false) &&
                                              scan.Number(NumberKind::Double, read.y2, false)
                                        : scan.Number(NumberKind::Single, read.diameter, false)) &&
        scan.Number(NumberKind::Integer, colour, true);
    if (!ok) return Scanned::No;
    read.colour = static_cast<std::int16_t>(colour);
    in_.Advance(static_cast<std::size_t>(scan.Position() - p));
    // Kept only where the line end was read with the rest: the same bytes
    // then read the same way.
    if (restSize != 0 && restSize <= sizeof tail_.text && scan.Position() == cr + 2) {
      tail_.size = restSize;
      tail_.kind = kind;
      std::memcpy(tail_.text, rest, restSize);
      tail_.y = read.y;
      tail_.x2 = read.x2;
      tail_.y2 = read.y2;
      tail_.diameter = read.diameter;
      tail_.colour = read.colour;
    }
  }
  if ((kinds & KindBit(kind)) == 0) return Scanned::Skipped;
  r = read;
  return Scanned::Wanted;
}

sys::Result<bool> GeometryReader::Next(GeometryRecord& r) { return Read(0xFF, r); }

sys::Result<bool> GeometryReader::NextOf(std::uint8_t kinds, GeometryRecord& r) {
  return Read(kinds, r);
}

sys::Result<bool> GeometryReader::SkipNext() {
  GeometryRecord unused;
  return Read(0, unused, true);
}

sys::Result<bool> GeometryReader::Read(std::uint8_t kinds, GeometryRecord& r, bool stopAfterSkip) {
  for (;;) {
    if (!first_ && in_.AtEnd()) {
      if (in_.error() != sys::ErrorCode::None) return sys::Unexpected(in_.error());
      return false;
    }
    first_ = false;
    if (const Scanned scanned = ScanRecord(kinds, r); scanned != Scanned::No) {
      if (scanned == Scanned::Wanted || stopAfterSkip) return true;
      continue;
    }
    RecordKind kind = RecordKind::TubeHole;
    bool known = false;
    if (!FastKeyword(in_, kind, known)) {
      sys::Result<std::string> keyword = design::ReadText(in_);
      if (!keyword) return sys::Unexpected(keyword.error());
      known = KindOfKeyword(*keyword, kind);
    }
    if (!known) continue;
    if ((kinds & KindBit(kind)) == 0) {
      // X, Y, diameter and colour; a centre line has two ends.
      const int items = kind == RecordKind::CenterLine ? 5 : 4;
      for (int i = 0; i < items; ++i) {
        if (sys::Status skipped = SkipItem(in_); !skipped) return sys::Unexpected(skipped.error());
      }
      if (stopAfterSkip) return true;
      continue;
    }
    r = GeometryRecord{};
    r.kind = kind;
    const auto number = [this](NumberKind k, double& into) -> sys::ErrorCode {
      sys::Result<double> v = ReadItem(in_, k, values_);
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

sys::Status ReadNumberPair(sys::InputChannel& in, NumberKind kind, double& first, double& second) {
  const char* p = in.Current();
  const char* end = in.BufferEnd();
  if (const void* cr =
          p == nullptr ? nullptr : std::memchr(p, '\r', static_cast<std::size_t>(end - p))) {
    RecordScan scan(p, static_cast<const char*>(cr), end);
    double a = 0, b = 0;
    if (scan.Number(kind, a, false) && scan.Number(kind, b, true)) {
      in.Advance(static_cast<std::size_t>(scan.Position() - p));
      first = a;
      second = b;
      return {};
    }
  }
  const sys::Result<double> a = design::ReadNumber(in, kind);
  if (!a) return sys::Unexpected(a.error());
  const sys::Result<double> b = design::ReadNumber(in, kind);
  if (!b) return sys::Unexpected(b.error());
  first = *a;
  second = *b;
  return {};
}

sys::Result<std::int32_t> CountTubeHoles(const std::string& path) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(path);
  if (!in) return sys::Unexpected(in.error());
  GeometryReader reader(**in);
  GeometryRecord record;
  std::int32_t count = 0;
  for (;;) {
    const sys::Result<bool> more = reader.NextOf(KindBit(RecordKind::TubeHole), record);
    if (!more) return sys::Unexpected(more.error());
    if (!*more) break;
    if (count < INT32_MAX) ++count;
  }
  if (sys::Status closed = (*in)->Close(); !closed) return sys::Unexpected(closed.error());
  return count;
}

sys::Result<bool> HoldsLayout(const std::string& path) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(path);
  if (!in) return sys::Unexpected(in.error());
  GeometryReader reader(**in);
  // An empty file, or one without a record of a known kind, ends without
  // one; a record cut short is an error as for any reader. The numbers are
  // not converted: a value out of range is the business of the reader that
  // needs it (the listing reads past a tubesheet record it never uses).
  const sys::Result<bool> first = reader.SkipNext();
  if (!first) {
    if (first.error() == sys::ErrorCode::InputPastEnd) return false;
    return sys::Unexpected(first.error());
  }
  return *first;
}

}  // namespace perfo::layout
