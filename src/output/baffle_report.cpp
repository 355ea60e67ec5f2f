#include "output/baffle_report.hpp"

#include "output/shop_units.hpp"

namespace perfo::output {
namespace {

std::string Text(double v, int decimals) {
  const std::string text = FixedText(v, decimals);
  return text.empty() ? "?" : text;
}

}  // namespace

std::vector<std::string> BaffleCheckLines(const layout::BaffleFigures& s) {
  // Each check on a line of its own, its rule and table row indented below,
  // within a result window's width.
  std::vector<std::string> out;
  const double tube = static_cast<double>(s.record.TubeOD);
  out.push_back("Baffles: " + std::to_string(s.stack.positions.size()) + ", spacing inlet " +
                Text(s.stack.inletSpace, 3) + ", central " + Text(s.stack.spacing, 3) +
                ", outlet " + Text(s.stack.outletSpace, 3) + " in");
  out.push_back("  tube length between the tubesheets " + Text(s.stack.tubeLength, 3) + " in");
  out.push_back("Baffle OD: " + Text(s.od, 4) + " in, shell less " + Text(s.clearance.value, 4) +
                " in");
  out.push_back("  " + s.clearance.row);
  const bool close = s.tubeHoleDiameter - tube < layout::kBaffleHoleOver - 1e-12;
  out.push_back("Baffle tube holes: " + Text(s.tubeHoleDiameter, 4) + " in, tube OD + " +
                (close ? "1/64" : "1/32") + " in");
  out.push_back(std::string("  TEMA RCB-4.2") +
                (close ? ": tubes of 1-1/4 in. or less, span over 36 in." : ""));
  out.push_back("Baffle thickness: " + Text(s.thickness.value, 4) + " in for " +
                Text(s.centralLength, 3) + " in between central baffles");
  if (s.windowTubes && s.stack.positions.size() > 1)
    out.push_back("  (twice the spacing: window tubes rest on every other baffle)");
  out.push_back("  " + s.thickness.row);
  const bool within = s.longestSpan <= s.spanLimit.value;
  out.push_back("Longest unsupported tube span: " + Text(s.longestSpan, 3) + " in, limit " +
                Text(s.spanLimit.value, 0) + " in: " + (within ? "within" : "ABOVE THE LIMIT"));
  out.push_back("  " + s.spanLimit.row);
  if (!s.tieRodRule.problem.empty()) {
    out.push_back("Tie rods: " + s.tieRodRule.problem);
    return out;
  }
  const int rods = static_cast<int>(s.tieRods.size());
  const double d = static_cast<double>(s.record.TieRodDia);
  const char* verdict = rods < s.tieRodRule.count          ? "FEWER THAN THE TABLE"
                        : d + 1e-9 < s.tieRodRule.diameter ? "THINNER THAN THE TABLE"
                                                           : "within";
  out.push_back("Tie rods: " + std::to_string(rods) + " of " + Text(d, 4) + " in, at least " +
                std::to_string(s.tieRodRule.count) + " of " + Text(s.tieRodRule.diameter, 4) +
                " in: " + verdict);
  out.push_back("  " + s.tieRodRule.row);
  return out;
}

}  // namespace perfo::output
