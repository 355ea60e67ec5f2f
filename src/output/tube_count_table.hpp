#pragma once
// The tube-count table as text: shell sizes down, the four pattern types
// across, as the batch command prints it, the interactive window shows it
// and a file keeps it; and as CSV for spreadsheets.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

struct TubeCounts {
  std::vector<double> shells;
  // counts[i][t]: shell i, pattern type t + 1 (Triangular, Triangular
  // Rotated, Square, Square Rotated); -1 where the layout was refused.
  std::vector<std::array<std::int32_t, 4>> counts;
};

// The table as text (two heading lines, then a line per shell, the shell in
// 10 columns and each count in 16; "-" for a refused layout), or as CSV (a
// heading line, then a line per shell; an empty field for a refused layout).
// Lines end in "\n".
constexpr std::size_t kShellColumn = 10;
constexpr std::size_t kCountColumn = 16;
constexpr int kTableHeadingLines = 2;
std::string TableText(const TubeCounts& table);
std::string TableCsv(const TubeCounts& table);
// Writes the table's text lines to `out` with CR LF; fails as the channel does.
sys::Status WriteTableText(sys::OutputChannel& out, const TubeCounts& table);

}  // namespace perfo::output
