#pragma once
// Lengths and numbers of the shop outputs (drilling programs, the hole
// table, the vector drawing): the layout is in inches, the shop may want
// millimetres, and CNC controls, drill-file readers and spreadsheets want
// plain decimal numbers with a fixed number of decimals and never an
// exponent: 0.0001 in. or 0.001 mm.

#include <cstddef>
#include <string>
#include <string_view>

namespace perfo::output {

enum class LengthUnit : unsigned char { Inch, Millimetre };

// The unit's length of one inch: layout lengths times this factor are in
// the unit (1 for inches, 25.4 for millimetres).
double PerInch(LengthUnit unit);
// Decimals of the unit's fixed form: 4 for inches, 3 for millimetres.
int Decimals(LengthUnit unit);
// "in" or "mm".
std::string_view UnitName(LengthUnit unit);

// Longest fixed text written: sign, 15 digits before the point, point and
// up to 6 decimals.
constexpr std::size_t kMaxFixedText = 24;

// Writes `value` with `decimals` decimals into `out` (at least kMaxFixedText
// bytes), rounded half away from zero, "-" only for a value that is still
// negative after rounding (no "-0.0000"), and returns the length. Returns 0
// for a value that is not finite or 1e15 or more in magnitude.
std::size_t FormatFixedTo(char* out, double value, int decimals);
// Writes a length given in steps of its last decimal (12500 steps with 4
// decimals: "1.2500") into `out` (at least kMaxFixedText bytes); returns the
// length.
std::size_t FormatStepsTo(char* out, long long steps, int decimals);
// As FormatFixedTo, as a string ("" for no text).
std::string FixedText(double value, int decimals);

}  // namespace perfo::output
