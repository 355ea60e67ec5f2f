#include "design/number_text.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "design/single.hpp"

namespace perfo::design {
namespace {

constexpr int kZoneWidth = 14;

// Appends `count` copies of `c`.
char* Repeat(char* out, char c, int count) {
  for (int i = 0; i < count; ++i) *out++ = c;
  return out;
}

// The real digits of a positive finite value. `precision` is 7 or 16.
char* RealDigits(char* out, double magnitude, int precision, char letter) {
  // The 16-significant-digit expansion, correctly rounded.
  char sci[32];
  const auto res =
      std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 15);
  // sci holds "d.ddddddddddddddde[+-]xx".
  char digits[17];
  digits[0] = sci[0];
  std::memcpy(digits + 1, sci + 2, 15);
  const char* ep = sci + 17;  // at 'e'
  int exp10 = 0;
  std::from_chars(ep + (ep[1] == '+' ? 2 : 1), res.ptr, exp10);
  int n = 16;
  if (precision == 7) {
    // Round the 16-digit expansion to 7 digits, half up on the 8th digit.
    n = 7;
    if (digits[7] >= '5') {
      int i = 6;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {
        digits[0] = '1';
        for (int k = 1; k < 7; ++k) digits[k] = '0';
        ++exp10;
      }
    }
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  const int e = exp10 - (n - 1);  // value = D x 10^e
  const int p = precision;
  if (std::abs(e) <= p && e + n <= p) {
    if (e + n <= 0) {
      *out++ = '.';
      out = Repeat(out, '0', -(e + n));
      std::memcpy(out, digits, static_cast<std::size_t>(n));
      out += n;
    } else if (e >= 0) {
      std::memcpy(out, digits, static_cast<std::size_t>(n));
      out += n;
      out = Repeat(out, '0', e);
    } else {
      const int before = e + n;
      std::memcpy(out, digits, static_cast<std::size_t>(before));
      out += before;
      *out++ = '.';
      std::memcpy(out, digits + before, static_cast<std::size_t>(n - before));
      out += n - before;
    }
    return out;
  }
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    std::memcpy(out, digits + 1, static_cast<std::size_t>(n - 1));
    out += n - 1;
  }
  *out++ = letter;
  *out++ = exp10 < 0 ? '-' : '+';
  const int x = std::abs(exp10);
  if (x < 10) *out++ = '0';
  out = std::to_chars(out, out + 4, x).ptr;
  return out;
}

bool IsBlank(int c) { return c == ' '; }

// Reads the characters of a number item (up to a blank, comma, CR or the
// end; line feeds left out) into `scratch` unless the buffer holds it whole.
// An item longer than kMaxItemLength sets `tooLong` (the rest of it is left
// unread).
std::string_view TakeNumberItem(sys::InputChannel& in, std::string& scratch, bool& tooLong) {
  const char* p = in.Current();
  const char* end = in.BufferEnd();
  const char* q = p;
  while (q < end) {
    const char c = *q;
    if (c == ' ' || c == ',' || c == '\r' || c == '\n' || c == sys::InputChannel::kCtrlZ) break;
    ++q;
  }
  if (q < end && *q != '\n' && static_cast<std::size_t>(q - p) <= kMaxItemLength) {
    in.Advance(static_cast<std::size_t>(q - p));
    return std::string_view(p, static_cast<std::size_t>(q - p));
  }
  scratch.clear();
  for (std::size_t taken = 0;; ++taken) {
    const int c = in.Peek();
    if (c == sys::InputChannel::kEnd || c == ' ' || c == ',' || c == '\r') break;
    if (taken == kMaxItemLength) {
      tooLong = true;
      break;
    }
    in.Get();
    if (c != '\n') scratch += static_cast<char>(c);
  }
  return scratch;
}

double RadixInteger(std::string_view digits, int radix, bool* overflow) {
  unsigned long long v = 0;
  for (char c : digits) {
    int d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (radix == 16 && c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (radix == 16 && c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    if (d >= radix) break;
    v = v * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
    if (v > 0xFFFFFFFFull) {
      *overflow = true;
      return 0;
    }
  }
  if (v <= 0xFFFF) return v > 0x7FFF ? static_cast<double>(v) - 65536.0 : static_cast<double>(v);
  return v > 0x7FFFFFFFull ? static_cast<double>(v) - 4294967296.0 : static_cast<double>(v);
}

}  // namespace

std::size_t FormatNumberTo(char* out, double value, NumberKind kind, char exponentLetter) {
  char* p = out;
  switch (kind) {
    case NumberKind::Integer: {
      if (!std::isfinite(value) || std::fabs(value) >= 9.2e18) return 0;
      const long long v = static_cast<long long>(std::nearbyint(value));
      *p++ = v < 0 ? '-' : ' ';
      const unsigned long long mag =
          v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
      p = std::to_chars(p, p + 24, mag).ptr;
      return static_cast<std::size_t>(p - out);
    }
    case NumberKind::Single: {
      const float f = ToSingle(value);
      if (!std::isfinite(f)) return 0;
      const double widened = f;
      *p++ = std::signbit(widened) && widened != 0 ? '-' : ' ';
      if (widened == 0) {
        *p++ = '0';
      } else {
        p = RealDigits(p, std::fabs(widened), 7, exponentLetter ? exponentLetter : 'E');
      }
      return static_cast<std::size_t>(p - out);
    }
    case NumberKind::Double: {
      if (!std::isfinite(value)) return 0;
      *p++ = value < 0 ? '-' : ' ';
      if (value == 0) {
        *p++ = '0';
      } else {
        p = RealDigits(p, std::fabs(value), 16, exponentLetter ? exponentLetter : 'D');
      }
      return static_cast<std::size_t>(p - out);
    }
  }
  return 0;
}

double DoubleDigitsCeiling(double value, int unitsAbove) {
  if (!(value > 0) || !std::isfinite(value)) return value;
  // The exact decimal expansion (a double has at most 767 significant
  // digits): the first 16 digits, one unit more when anything follows.
  char exact[800];
  const auto res =
      std::to_chars(exact, exact + sizeof exact, value, std::chars_format::scientific, 780);
  if (res.ec != std::errc()) return value;
  const char* e =
      static_cast<const char*>(std::memchr(exact, 'e', static_cast<std::size_t>(res.ptr - exact)));
  if (e == nullptr) return value;
  char digits[16];
  digits[0] = exact[0];
  std::memcpy(digits + 1, exact + 2, 15);
  int exp10 = 0;
  std::from_chars(e + (e[1] == '+' ? 2 : 1), res.ptr, exp10);
  bool rest = false;
  for (const char* p = exact + 17; p < e; ++p) rest = rest || *p != '0';
  long long units = static_cast<long long>(unitsAbove) + (rest ? 1 : 0);
  for (; units > 0; --units) {
    int i = 15;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++exp10;
    }
  }
  char text[32];
  char* p = text;
  *p++ = digits[0];
  *p++ = '.';
  std::memcpy(p, digits + 1, 15);
  p += 15;
  *p++ = 'e';
  p = std::to_chars(p, text + sizeof text, exp10).ptr;
  double read = value;
  std::from_chars(text, p, read);
  return read;
}

sys::Result<std::string> FormatNumber(double value, NumberKind kind) {
  char buf[kMaxNumberText];
  const std::size_t n = FormatNumberTo(buf, value, kind);
  if (n == 0) return sys::Unexpected(sys::ErrorCode::Overflow);
  return std::string(buf, n);
}

void PrintSeparator(sys::OutputChannel& out, Separator sep) {
  switch (sep) {
    case Separator::None:
      out.Put("\r\n");
      break;
    case Separator::Semicolon:
      break;
    case Separator::Comma: {
      const int col = out.Column();
      const int next = (col / kZoneWidth + 1) * kZoneWidth;
      static const std::string kBlanks(kZoneWidth, ' ');
      out.PutPlain(std::string_view(kBlanks).substr(0, static_cast<std::size_t>(next - col)));
      break;
    }
  }
}

void PrintNumberWithLetter(sys::OutputChannel& out, double value, NumberKind kind, char letter,
                           Separator sep) {
  char buf[kMaxNumberText + 1];
  const std::size_t n = FormatNumberTo(buf, value, kind, letter);
  if (n == 0) {
    out.Fail(sys::ErrorCode::Overflow);
    return;
  }
  buf[n] = ' ';
  out.PutPlain(std::string_view(buf, n + 1));
  PrintSeparator(out, sep);
}

void PrintNumber(sys::OutputChannel& out, double value, NumberKind kind, Separator sep) {
  PrintNumberWithLetter(out, value, kind, 0, sep);
}

NumberTextCache::NumberTextCache(NumberKind kind, char exponentLetter, unsigned sizeBits)
    : kind_(kind),
      letter_(exponentLetter),
      sizeBits_(sizeBits < 1    ? 1
                : sizeBits > 20 ? 20
                                : sizeBits) {}

std::size_t NumberTextCache::FormatAndKeep(char* out, double value, std::uint64_t bits) {
  if (!entries_) entries_ = std::make_unique<Entry[]>(std::size_t{1} << sizeBits_);
  Entry& e = entries_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - sizeBits_)];
  const std::size_t n = FormatNumberTo(out, value, kind_, letter_);
  if (n != 0 && n <= kTextSize) {
    e.bits = bits;
    e.size = static_cast<std::uint8_t>(n);
    std::memcpy(e.text, out, n);
  }
  return n;
}

NumberValueCache::NumberValueCache(unsigned sizeBits)
    : sizeBits_(sizeBits < 1    ? 1
                : sizeBits > 20 ? 20
                                : sizeBits) {}

std::size_t NumberValueCache::Slot(std::string_view text) const {
  // The text's first and last eight bytes (or all of a shorter one) and its
  // length, mixed by one multiplication.
  std::uint64_t a = 0, b = 0;
  const std::size_t n = text.size();
  if (n >= 8) {
    std::memcpy(&a, text.data(), 8);
    std::memcpy(&b, text.data() + n - 8, 8);
  } else {
    std::memcpy(&a, text.data(), n);
  }
  const std::uint64_t h = (a ^ (b * 0xC2B2AE3D27D4EB4Full) ^ n) * 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> (64 - sizeBits_));
}

bool NumberValueCache::Find(std::string_view text, double& value) const {
  if (!entries_ || text.empty() || text.size() > kTextSize) return false;
  const Entry& e = entries_[Slot(text)];
  if (e.size != text.size() || std::memcmp(e.text, text.data(), text.size()) != 0) return false;
  value = e.value;
  return true;
}

void NumberValueCache::Keep(std::string_view text, double value) {
  if (text.empty() || text.size() > kTextSize) return;
  if (!entries_) entries_ = std::make_unique<Entry[]>(std::size_t{1} << sizeBits_);
  Entry& e = entries_[Slot(text)];
  e.value = value;
  e.size = static_cast<std::uint8_t>(text.size());
  std::memcpy(e.text, text.data(), text.size());
}

void PrintNumber(sys::OutputChannel& out, NumberTextCache& cache, double value, Separator sep) {
  char buf[kMaxNumberText + 1];
  const std::size_t n = cache.FormatTo(buf, value);
  if (n == 0) {
    out.Fail(sys::ErrorCode::Overflow);
    return;
  }
  buf[n] = ' ';
  out.PutPlain(std::string_view(buf, n + 1));
  PrintSeparator(out, sep);
}

void PrintText(sys::OutputChannel& out, std::string_view text, Separator sep) {
  out.Put(text);
  PrintSeparator(out, sep);
}

namespace {

// The common item, a plain decimal number such as "-12.5" or "1.5D-07":
// converted by from_chars straight from a copy on the stack. Anything else
// (a sign "+", "&H", an exponent without digits, a range error) takes the
// general path.
bool ConvertPlainItem(std::string_view item, double* value) {
  if (item.empty()) return false;
  const char first = item[0];
  if (!((first >= '0' && first <= '9') || first == '.' || first == '-')) return false;
  const char* end = item.data() + item.size();
  auto res = std::from_chars(item.data(), end, *value);
  if (res.ec == std::errc() && res.ptr == end) return std::isfinite(*value);
  if (res.ec != std::errc() || (*res.ptr != 'D' && *res.ptr != 'd')) return false;
  // The double form's exponent letter: the same text with E.
  constexpr std::size_t kMax = 48;
  if (item.size() > kMax) return false;
  char buf[kMax];
  std::memcpy(buf, item.data(), item.size());
  buf[res.ptr - item.data()] = 'e';
  res = std::from_chars(buf, buf + item.size(), *value);
  return res.ec == std::errc() && res.ptr == buf + item.size() && std::isfinite(*value);
}

}  // namespace

std::string TrimmedNumberText(double value, NumberKind kind) {
  char text[kMaxNumberText];
  const std::size_t size = FormatNumberTo(text, value, kind);
  const std::size_t skip = size > 0 && text[0] == ' ' ? 1 : 0;
  return std::string(text + skip, size - skip);
}

double ReadBackValue(double value, NumberKind kind) {
  char text[kMaxNumberText];
  const std::size_t size = FormatNumberTo(text, value, kind);
  if (size == 0) return value;
  // A positive value's text starts with its blank sign position.
  const std::size_t skip = text[0] == ' ' ? 1 : 0;
  bool overflow = false;
  const double read = ConvertNumberItem(std::string_view(text + skip, size - skip), &overflow);
  return overflow ? value : read;
}

double ConvertNumberItem(std::string_view item, bool* overflow) {
  *overflow = false;
  double plain = 0;
  if (ConvertPlainItem(item, &plain)) return plain;
  if (item.size() >= 2 && item[0] == '&') {
    const char r = item[1];
    if (r == 'H' || r == 'h') return RadixInteger(item.substr(2), 16, overflow);
    if (r == 'O' || r == 'o') return RadixInteger(item.substr(2), 8, overflow);
    return RadixInteger(item.substr(1), 8, overflow);
  }
  std::size_t i = 0;
  bool negative = false;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) negative = item[i++] == '-';
  // The significant digits, without leading zeros and the point, and the
  // power of ten that scales them; at most kKeep digits are kept.
  constexpr std::size_t kKeep = 780;
  std::string kept;
  long scale = 0;
  bool seenPoint = false;
  bool anyDigit = false;
  for (; i < item.size(); ++i) {
    const char c = item[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
      const bool keep = kept.size() < kKeep && !(kept.empty() && c == '0');
      if (keep) kept += c;
      if (seenPoint) {
        if (keep || kept.empty()) --scale;
      } else if (!keep && !kept.empty()) {
        ++scale;
      }
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!anyDigit || kept.empty()) return negative && anyDigit ? -0.0 : 0.0;
  long exponent = 0;
  if (i < item.size() && (item[i] == 'E' || item[i] == 'e' || item[i] == 'D' || item[i] == 'd')) {
    std::size_t j = i + 1;
    bool expNegative = false;
    if (j < item.size() && (item[j] == '+' || item[j] == '-')) expNegative = item[j++] == '-';
    while (j < item.size() && item[j] >= '0' && item[j] <= '9') {
      if (exponent < 100000) exponent = exponent * 10 + (item[j] - '0');
      ++j;
    }
    if (expNegative) exponent = -exponent;
  }
  const long power = scale + exponent;
  std::string text = kept;
  text += 'e';
  text += std::to_string(power);
  double v = 0;
  const auto res = std::from_chars(text.data(), text.data() + text.size(), v);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small rounds to zero; too large is an overflow.
    const long magnitude = static_cast<long>(kept.size()) - 1 + power;
    if (magnitude < 0) return negative ? -0.0 : 0.0;
    *overflow = true;
    return 0;
  }
  if (res.ec != std::errc() || !std::isfinite(v)) {
    *overflow = true;
    return 0;
  }
  return negative ? -v : v;
}

namespace {

// Skips the blanks and line feeds before a number item; fails when no
// item follows.
sys::Status StartNumberItem(sys::InputChannel& in) {
  for (std::size_t skipped = 0;; ++skipped) {
    const int c = in.Peek();
    if (c != ' ' && c != '\n') break;
    if (skipped == kMaxItemLength) return sys::Unexpected(sys::ErrorCode::LineBufferOverflow);
    in.Get();
  }
  if (in.AtEnd()) {
    if (in.error() != sys::ErrorCode::None) return sys::Unexpected(in.error());
    return sys::Unexpected(sys::ErrorCode::InputPastEnd);
  }
  return {};
}

sys::Result<double> ReadNumberInRange(sys::InputChannel& in, NumberKind kind, double intLimit,
                                      std::string* itemText = nullptr) {
  if (sys::Status started = StartNumberItem(in); !started) return sys::Unexpected(started.error());
  std::string scratch;
  bool tooLong = false;
  const std::string_view item = TakeNumberItem(in, scratch, tooLong);
  if (tooLong) return sys::Unexpected(sys::ErrorCode::LineBufferOverflow);
  if (itemText) itemText->assign(item);
  bool overflow = false;
  double v = ConvertNumberItem(item, &overflow);
  SkipSeparator(in);
  if (overflow) return sys::Unexpected(sys::ErrorCode::Overflow);
  switch (kind) {
    case NumberKind::Integer: {
      const double r = std::nearbyint(v);
      if (r < -intLimit || r > intLimit - 1) return sys::Unexpected(sys::ErrorCode::Overflow);
      return r == 0 ? 0.0 : r;
    }
    case NumberKind::Single: {
      const float f = ToSingle(v);
      if (!std::isfinite(f)) return sys::Unexpected(sys::ErrorCode::Overflow);
      return static_cast<double>(f);
    }
    case NumberKind::Double:
      return v;
  }
  return v;
}

}  // namespace

sys::Result<double> ReadNumber(sys::InputChannel& in, NumberKind kind) {
  return ReadNumberInRange(in, kind, 32768.0);
}

sys::Result<double> ReadNumber(sys::InputChannel& in, NumberKind kind, std::string& item) {
  item.clear();
  return ReadNumberInRange(in, kind, 32768.0, &item);
}

bool IsWholeNumber(std::string_view item) {
  const auto digits = [&item](std::size_t from, int radix) {
    std::size_t n = 0;
    for (std::size_t i = from; i < item.size(); ++i, ++n) {
      const char c = item[i];
      const bool digit =
          radix == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : c >= '0' && c <= '7';
      if (!digit) return false;
    }
    return n > 0;
  };
  if (item.size() >= 2 && item[0] == '&') {
    if (item[1] == 'H' || item[1] == 'h') return digits(2, 16);
    if (item[1] == 'O' || item[1] == 'o') return digits(2, 8);
    return digits(1, 8);
  }
  std::size_t i = 0;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
  bool anyDigit = false;
  bool seenPoint = false;
  for (; i < item.size(); ++i) {
    const char c = item[i];
    if (c >= '0' && c <= '9') {
      anyDigit = true;
    } else if (c == '.' && !seenPoint) {
      seenPoint = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return false;
  if (i == item.size()) return true;
  const char e = item[i];
  if (e != 'E' && e != 'e' && e != 'D' && e != 'd') return false;
  ++i;
  if (i < item.size() && (item[i] == '+' || item[i] == '-')) ++i;
  if (i == item.size()) return false;
  for (; i < item.size(); ++i) {
    if (item[i] < '0' || item[i] > '9') return false;
  }
  return true;
}

sys::Status SkipNumber(sys::InputChannel& in) {
  if (sys::Status started = StartNumberItem(in); !started) return started;
  std::string scratch;
  bool tooLong = false;
  (void)TakeNumberItem(in, scratch, tooLong);
  if (tooLong) return sys::Unexpected(sys::ErrorCode::LineBufferOverflow);
  SkipSeparator(in);
  return {};
}

sys::Result<double> ReadNumber32(sys::InputChannel& in) {
  return ReadNumberInRange(in, NumberKind::Integer, 2147483648.0);
}

sys::Result<std::string> ReadText(sys::InputChannel& in) {
  // Every byte of the item counts against kMaxItemLength, the blanks before
  // it too: an input that never ends an item fails instead of filling
  // memory.
  std::size_t length = 0;
  const auto tooLong = [&length] { return ++length > kMaxItemLength; };
  const sys::Unexpected overlong(sys::ErrorCode::LineBufferOverflow);
  while (IsBlank(in.Peek())) {
    if (tooLong()) return overlong;
    in.Get();
  }
  if (in.AtEnd()) {
    if (in.error() != sys::ErrorCode::None) return sys::Unexpected(in.error());
    return sys::Unexpected(sys::ErrorCode::InputPastEnd);
  }
  std::string text;
  if (in.Peek() == '"') {
    in.Get();
    for (;;) {
      const int c = in.Get();
      if (c == sys::InputChannel::kEnd || c == '"') break;
      if (tooLong()) return overlong;
      text += static_cast<char>(c);
    }
    // Anything between the closing quote and the separator is dropped.
    for (;;) {
      const int c = in.Peek();
      if (c == sys::InputChannel::kEnd || c == ' ' || c == ',' || c == '\r') break;
      if (tooLong()) return overlong;
      in.Get();
    }
  } else {
    for (;;) {
      const int c = in.Peek();
      if (c == sys::InputChannel::kEnd || c == ',' || c == '\r') break;
      if (tooLong()) return overlong;
      in.Get();
      if (c != '\n') text += static_cast<char>(c);
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
  }
  SkipSeparator(in);
  return text;
}

}  // namespace perfo::design
