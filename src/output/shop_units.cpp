#include "output/shop_units.hpp"

#include <charconv>
#include <cmath>

namespace perfo::output {

double PerInch(LengthUnit unit) { return unit == LengthUnit::Millimetre ? 25.4 : 1.0; }

int Decimals(LengthUnit unit) { return unit == LengthUnit::Millimetre ? 3 : 4; }

std::string_view UnitName(LengthUnit unit) { return unit == LengthUnit::Millimetre ? "mm" : "in"; }

std::size_t FormatFixedTo(char* out, double value, int decimals) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e15 || decimals < 0 || decimals > 6) return 0;
  // Rounding on the scaled integer, half away from zero, so that the text
  // does not depend on the binary digits beyond the last decimal shown
  // (0.00005 in. is 0.0001, as a reader's own rounding would give).
  double scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  const double scaled = std::round(value * scale);
  if (std::fabs(scaled) >= 9e15) return 0;
  return FormatStepsTo(out, static_cast<long long>(scaled), decimals);
}

std::size_t FormatStepsTo(char* out, long long steps, int decimals) {
  long long scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  char* p = out;
  unsigned long long magnitude = static_cast<unsigned long long>(steps);
  if (steps < 0) {
    *p++ = '-';
    magnitude = 0 - magnitude;
  }
  const unsigned long long s = static_cast<unsigned long long>(scale);
  p = std::to_chars(p, out + kMaxFixedText, magnitude / s).ptr;
  if (decimals > 0) {
    unsigned long long fraction = magnitude % s;
    *p++ = '.';
    char* digits = p + decimals;
    for (char* d = digits; d > p;) {
      *--d = static_cast<char>('0' + fraction % 10);
      fraction /= 10;
    }
    p = digits;
  }
  return static_cast<std::size_t>(p - out);
}

std::string FixedText(double value, int decimals) {
  char buffer[kMaxFixedText];
  return std::string(buffer, FormatFixedTo(buffer, value, decimals));
}

}  // namespace perfo::output
