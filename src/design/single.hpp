#pragma once
// Rounding a double to single precision, the one narrowing of the program
// (number texts of singles, data-file and scratch-file items read as
// singles, the layout's single-precision values): to nearest, ties to even,
// and to an infinity beyond the single range (which a plain conversion
// leaves undefined), so that an absurd design shows up as a value that is
// not finite.

#include <cmath>
#include <limits>

namespace perfo::design {

inline float ToSingle(double v) {
  // Halfway between the largest single and 2^128: from here on, nearest is
  // infinity.
  constexpr double kOverflow = 0x1.ffffffp127;
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  if (std::fabs(v) >= kOverflow) return v > 0 ? kInfinity : -kInfinity;
  return static_cast<float>(v);
}

}  // namespace perfo::design
