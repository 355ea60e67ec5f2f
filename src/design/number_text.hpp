#pragma once
// The number text forms: the one way the program writes numbers, into data
// files, scratch files, DXF drawings, listings, reports and window texts, and
// the one way it reads them back.
//
// A number text is a sign position (a blank, or "-" for a negative value;
// zero, negative zero too, gets the blank) followed by the digits. Integers
// print their decimal digits. Reals print at most P significant digits
// (7 for singles, 16 for doubles), without a zero before the point of a
// value below 1 (.75), in fixed notation while the exponent allows it and
// otherwise as 1.234568E+07 (singles) or 1D+16 (doubles). A print item is
// the number text plus one trailing blank.
//
// A value that is not finite has no number text: formatting it fails with
// Overflow (error 6), so no file ever holds "inf" or "nan".

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::design {

enum class NumberKind : std::uint8_t {
  Integer,  // 16- or 32-bit signed integer
  Single,   // 32-bit IEEE 754
  Double,   // 64-bit IEEE 754
};

// What follows a print item or a text item.
enum class Separator : std::uint8_t {
  None,       // end of the statement: CR LF
  Semicolon,  // nothing: the next item follows directly
  Comma,      // blanks up to the start of the next 14-column print zone
};

// Longest number text: sign, 16 digits, point, and up to 16 zeros of fixed
// notation, or an exponent.
constexpr std::size_t kMaxNumberText = 40;

// Writes the number text of `value` into `out` (at least kMaxNumberText
// bytes) and returns its length, or 0 when the value is not finite. A Single
// is first rounded to single precision; an Integer is printed from its
// integral value (the caller passes an integer). `exponentLetter` replaces
// the form's letter (E or D) when not 0.
std::size_t FormatNumberTo(char* out, double value, NumberKind kind, char exponentLetter = 0);

// The double read from the smallest decimal of 16 significant digits that
// is not below `value` (positive and finite), or from the decimal that lies
// `unitsAbove` units of its 16th digit higher. Used to store a limit whose
// double number text must not read back below what it bounds. Returns
// `value` unchanged for a value that is not positive and finite.
double DoubleDigitsCeiling(double value, int unitsAbove = 0);

// The value that the number text of `value` reads back as: a value of 17
// significant digits comes back one unit of its last place off, every other
// value as itself. A value the program fills in and keeps in the design is
// taken in this form before it is used, so a saved design lays out as the
// one calculated. A value that is not finite is returned unchanged.
double ReadBackValue(double value, NumberKind kind);

// The number text of a value without the blank sign position of a value
// that is not negative (".5", "-.25", "12"), as the sizing results show
// shells and offsets; empty for a value that is not finite.
std::string TrimmedNumberText(double value, NumberKind kind = NumberKind::Double);

// The number text of a value (sign position and digits, no trailing blank).
// Fails with Overflow for a value that is not finite.
sys::Result<std::string> FormatNumber(double value, NumberKind kind);

// The number texts of one kind, formatted once for each distinct value: a
// layout repeats its numbers (a column's X on every row of its parity, the
// Y of a row on each of its holes, the diameters everywhere), so a writer
// of many numbers keeps one of these. Direct-mapped on the value's bits; a
// cached text is reused only for a value whose bits are equal, so the text
// is always exactly FormatNumberTo's.
class NumberTextCache {
 public:
  // 2^sizeBits entries (32 bytes each), allocated on first use.
  explicit NumberTextCache(NumberKind kind, char exponentLetter = 0, unsigned sizeBits = 14);
  // As FormatNumberTo for the cache's kind and letter (`out` holds at
  // least kMaxNumberText bytes, all of which it may use).
  std::size_t FormatTo(char* out, double value) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (entries_) {
      // Fibonacci hashing: the high bits of the product mix every bit of
      // the value, the low mantissa bits where neighbouring coordinates
      // differ too.
      const Entry& e = entries_[(bits * 0x9E3779B97F4A7C15ull) >> (64 - sizeBits_)];
      if (e.size != 0 && e.bits == bits) {
        // The whole text field, a copy of known size: the bytes past the
        // text are the caller's to overwrite.
        std::memcpy(out, e.text, kTextSize);
        return e.size;
      }
    }
    return FormatAndKeep(out, value, bits);
  }

 private:
  std::size_t FormatAndKeep(char* out, double value, std::uint64_t bits);

  // The longest text of a finite value: sign, 16 digits, point and a
  // three-digit exponent ("-1.234567890123456D-307"), or a point and 16
  // zeros and digits in fixed notation.
  static constexpr std::size_t kTextSize = 23;
  static_assert(kTextSize <= kMaxNumberText);
  struct Entry {
    std::uint64_t bits = 0;
    std::uint8_t size = 0;  // 0: empty
    char text[kTextSize];
  };
  NumberKind kind_;
  char letter_;
  unsigned sizeBits_;
  std::unique_ptr<Entry[]> entries_;
};

// The values of number item texts already converted, for a reader of many
// recurring items (the layout file's coordinates). Direct-mapped on a hash
// of the text; a kept value is reused only for an equal text.
class NumberValueCache {
 public:
  // 2^sizeBits entries (32 bytes each), allocated on first use.
  explicit NumberValueCache(unsigned sizeBits = 14);
  // The value kept for `text`, if any.
  bool Find(std::string_view text, double& value) const;
  // Keeps the value converted from `text` (a text too long is not kept).
  void Keep(std::string_view text, double value);

 private:
  static constexpr std::size_t kTextSize = 23;
  struct Entry {
    double value = 0;
    std::uint8_t size = 0;  // 0: empty
    char text[kTextSize];
  };
  std::size_t Slot(std::string_view text) const;
  unsigned sizeBits_;
  std::unique_ptr<Entry[]> entries_;
};

// PrintNumber through a cache of the value's kind.
void PrintNumber(sys::OutputChannel& out, NumberTextCache& cache, double value,
                 Separator sep = Separator::None);

// Writes the print item of a value (number text and one blank), then the
// separator. A value that is not finite fails the channel with Overflow.
void PrintNumber(sys::OutputChannel& out, double value, NumberKind kind,
                 Separator sep = Separator::None);
// As PrintNumber, with another exponent letter (the DXF writes E for both).
void PrintNumberWithLetter(sys::OutputChannel& out, double value, NumberKind kind, char letter,
                           Separator sep = Separator::None);

// Writes a text item unchanged, then the separator.
void PrintText(sys::OutputChannel& out, std::string_view text, Separator sep = Separator::None);

// Writes only a separator (CR LF, nothing, or blanks to the next zone).
void PrintSeparator(sys::OutputChannel& out, Separator sep);

// The longest item the readers take, in bytes, the blanks and line feeds
// before it included: far above anything the program writes (a line of a
// layout file is about 80 bytes). A longer item fails with
// LineBufferOverflow (error 23), so an input that never ends an item ends in
// an error instead of filling memory.
constexpr std::size_t kMaxItemLength = 4096;

// Reads the next number item and converts it to the kind. Integers are
// rounded to the nearest whole number (ties to even) and must fit 16 bits;
// singles must fit a single and doubles a double, else Overflow (the item
// is consumed all the same). No more items: InputPastEnd. Longer than
// kMaxItemLength: LineBufferOverflow.
//
// An item that is not a number at all converts as far as it looks like one:
// "12abc" reads as 12, and an item with no leading number ("abc", "NaN", an
// empty item between two commas) reads as 0. "&H" and "&O" items are
// hexadecimal and octal integers (up to 4 digits' worth a 16-bit value in two's
// complement, as "&HFFFF" is -1; up to 32 bits a 32-bit one; more is Overflow).
sys::Result<double> ReadNumber(sys::InputChannel& in, NumberKind kind);

// As ReadNumber, keeping the item's text in `item` (line feeds inside it
// left out), so that a caller can tell an item that is a number in full.
sys::Result<double> ReadNumber(sys::InputChannel& in, NumberKind kind, std::string& item);

// Whether an item is a number in full, as the program writes numbers and
// ReadNumber takes them: an optional sign, digits with an optional point and
// fraction (at least one digit), an optional exponent of E or D (either
// case) with an optional sign and at least one digit; or "&H" with
// hexadecimal digits, "&O" or "&" with octal ones. "12abc", "2O", "abc" and
// the empty item are not: ReadNumber reads them as their leading number, or 0.
bool IsWholeNumber(std::string_view item);

// Reads past the next number item as ReadNumber does (the same item and
// separator), without converting it. No more items: InputPastEnd.
sys::Status SkipNumber(sys::InputChannel& in);

// As ReadNumber, for a 32-bit integer target (the tube count).
sys::Result<double> ReadNumber32(sys::InputChannel& in);

// Reads the next text item (a keyword of the layout scratch file). No more
// items: InputPastEnd. Longer than kMaxItemLength: LineBufferOverflow.
sys::Result<std::string> ReadText(sys::InputChannel& in);

// Skips what ends an item after its text: blanks, then one comma, or a CR
// and the line feed after it. The item readers above do so; a faster reader
// of the same items (the scratch file's) calls it to read them alike.
inline void SkipSeparator(sys::InputChannel& in) {
  while (in.Peek() == ' ') in.Get();
  const int c = in.Peek();
  if (c == ',') {
    in.Get();
  } else if (c == '\r') {
    in.Get();
    if (in.Peek() == '\n') in.Get();
  }
}

// Converts an item's text as ReadNumber does, to a double (no range check of
// the target kind). Exposed for the fields of the input pages.
double ConvertNumberItem(std::string_view item, bool* overflow);

}  // namespace perfo::design
