// The drilling program's settings: their defaults, their ranges, and the
// speeds, feeds and depths each tool takes from them.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "output/drill_program.hpp"

namespace perfo::output {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

DrillSettings DefaultDrillSettings(LengthUnit units) {
  DrillSettings s;
  s.units = units;
  if (units == LengthUnit::Millimetre) {
    s.thickness = 25;
    s.cuttingSpeed = 25;
    s.feedPerRev = 0.2;
    s.retract = 2.5;
    s.clearance = 25;
    s.rapidRate = 5000;
    s.breakthrough = 1.3;
    s.tapSpeed = 9;
  } else {
    s.thickness = 1;
    s.cuttingSpeed = 80;
    s.feedPerRev = 0.008;
    s.retract = 0.1;
    s.clearance = 1;
    s.rapidRate = 200;
    s.breakthrough = 0.05;
    s.tapSpeed = 30;
  }
  return s;
}

std::vector<DrillSettingRange> DrillSettingRanges(LengthUnit units) {
  using S = DrillSettings;
  if (units == LengthUnit::Millimetre)
    return {
        {"the thickness", &S::thickness, 3, 600, "mm"},
        {"the cutting speed", &S::cuttingSpeed, 1.5, 300, "m/min"},
        {"the feed per revolution", &S::feedPerRev, 0.01, 1.25, "mm"},
        {"the retract height", &S::retract, 0.25, 100, "mm"},
        {"the clearance height", &S::clearance, 0.25, 500, "mm"},
        {"the rapid rate", &S::rapidRate, 250, 50000, "mm/min"},
        {"the breakthrough", &S::breakthrough, 0, 12.5, "mm"},
        {"the thread depth", &S::tapDepth, 1, 3, "tie-rod diameters"},
        {"the tapping speed", &S::tapSpeed, 1, 60, "m/min"},
        {"the spindle maximum", &S::maxSpindle, 100, 60000, "rpm"},
        {"the tool-change time", &S::toolChange, 0, 600, "s"},
    };
  return {
      {"the thickness", &S::thickness, 0.125, 24, "in."},
      {"the cutting speed", &S::cuttingSpeed, 5, 1000, "ft/min"},
      {"the feed per revolution", &S::feedPerRev, 0.0005, 0.05, "in."},
      {"the retract height", &S::retract, 0.01, 4, "in."},
      {"the clearance height", &S::clearance, 0.01, 20, "in."},
      {"the rapid rate", &S::rapidRate, 10, 2000, "in./min"},
      {"the breakthrough", &S::breakthrough, 0, 0.5, "in."},
      {"the thread depth", &S::tapDepth, 1, 3, "tie-rod diameters"},
      {"the tapping speed", &S::tapSpeed, 3, 200, "ft/min"},
      {"the spindle maximum", &S::maxSpindle, 100, 60000, "rpm"},
      {"the tool-change time", &S::toolChange, 0, 600, "s"},
  };
}

std::string SettingText(double v) {
  std::string text = FixedText(v, 4);
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string RangeText(const DrillSettingRange& r) {
  return "from " + SettingText(r.low) + " to " + SettingText(r.high) + " " + r.unit;
}

std::optional<std::string> DrillSettingsProblem(const DrillSettings& s) {
  for (const DrillSettingRange& r : DrillSettingRanges(s.units)) {
    const double v = s.*r.value;
    if (!(v >= r.low && v <= r.high)) return std::string(r.name) + " must be " + RangeText(r);
  }
  if (s.clearance < s.retract) return "the clearance height must be at least the retract height";
  return std::nullopt;
}

long SpindleSpeed(const DrillSettings& s, double diameter) {
  if (!(diameter > 0)) return 1;
  const double perMinute =
      s.units == LengthUnit::Millimetre ? 1000 * s.cuttingSpeed : 12 * s.cuttingSpeed;
  const double n = std::round(perMinute / (kPi * diameter));
  if (!(n >= 1)) return 1;
  return n > 1e9 ? 1000000000L : static_cast<long>(n);
}

long ToolSpindleSpeed(const DrillSettings& s, const DrillTool& tool) {
  if (tool.operation != DrillOperation::Tap)
    return SpindleSpeed(s, tool.drilled * PerInch(s.units));
  DrillSettings tapping = s;
  tapping.cuttingSpeed = s.tapSpeed;
  return SpindleSpeed(tapping, tool.drilled * PerInch(s.units));
}

double ToolFeedRate(const DrillSettings& s, const DrillTool& tool) {
  const double perRev =
      tool.operation == DrillOperation::Tap ? tool.pitch * PerInch(s.units) : s.feedPerRev;
  return static_cast<double>(ToolSpindleSpeed(s, tool)) * perRev;
}

double ToolDepth(const DrillSettings& s, const DrillTool& tool) {
  const double k = PerInch(s.units);
  const double point = 0.3 * tool.drilled * k;
  const double thread = s.tapDepth * tool.diameter * k;
  switch (tool.operation) {
    case DrillOperation::Through:
      return s.thickness + point + s.breakthrough;
    case DrillOperation::TapDrill:
      return thread + 4 * tool.pitch * k + point;
    case DrillOperation::Tap:
      return thread + 3 * tool.pitch * k;
  }
  return s.thickness;
}

bool Pecks(const DrillSettings& s, double diameter) {
  return s.thickness + 0.3 * diameter + s.breakthrough > 3 * diameter;
}

}  // namespace perfo::output
