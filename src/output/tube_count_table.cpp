#include "output/tube_count_table.hpp"

#include <string_view>

#include "design/number_text.hpp"

namespace perfo::output {
namespace {

constexpr const char* kTypeNames[] = {"Triangular", "Triangular Rotated", "Square",
                                      "Square Rotated"};

std::string ShellText(double shell) { return design::TrimmedNumberText(shell); }

std::string CountText(std::int32_t count) { return count < 0 ? "-" : std::to_string(count); }

std::string PadLeft(const std::string& s, std::size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

std::string TableText(const TubeCounts& table) {
  // Columns of 16: the pattern names over two lines.
  std::string text = PadLeft("Shell I.D.", kShellColumn);
  for (const char* name : {"Triangular", "Triangular", "Square", "Square"})
    text += PadLeft(name, kCountColumn);
  text += '\n';
  text.append(kShellColumn, ' ');
  for (const char* name : {"", "Rotated", "", "Rotated"}) text += PadLeft(name, kCountColumn);
  text += "\n";
  for (std::size_t i = 0; i < table.shells.size(); ++i) {
    text += PadLeft(ShellText(table.shells[i]), kShellColumn);
    for (std::int32_t c : table.counts[i]) text += PadLeft(CountText(c), kCountColumn);
    text += "\n";
  }
  return text;
}

std::string TableCsv(const TubeCounts& table) {
  std::string text = "Shell I.D.";
  for (const char* name : kTypeNames) text += std::string(",") + name;
  text += "\n";
  for (std::size_t i = 0; i < table.shells.size(); ++i) {
    text += ShellText(table.shells[i]);
    for (std::int32_t c : table.counts[i]) {
      text += ',';
      if (c >= 0) text += std::to_string(c);
    }
    text += "\n";
  }
  return text;
}

sys::Status WriteTableText(sys::OutputChannel& out, const TubeCounts& table) {
  const std::string text = TableText(table);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    design::PrintText(out, std::string_view(text).substr(start, end - start));
    start = end + 1;
  }
  if (out.Failed()) return sys::Unexpected(out.error());
  return {};
}

}  // namespace perfo::output
