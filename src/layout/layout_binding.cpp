#include "layout/layout_binding.hpp"

#include <algorithm>
#include <cmath>

#include "design/number_text.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"

namespace perfo::layout {

void WriteLayoutLines(sys::OutputChannel& out, const std::vector<LayoutDigest>& layouts) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const LayoutDigest& l : layouts) {
    design::PrintText(out, "Layout,", design::Separator::Semicolon);
    design::PrintNumber(out, static_cast<double>(l.size), design::NumberKind::Double,
                        design::Separator::Semicolon);
    char hex[16];
    for (int i = 0; i < 16; ++i) hex[i] = kHex[(l.hash >> (60 - 4 * i)) & 15];
    design::PrintText(out, ", ", design::Separator::Semicolon);
    design::PrintText(out, std::string_view(hex, sizeof hex));
  }
}

std::optional<LayoutDigest> ReadLayoutLine(sys::InputChannel& in) {
  const sys::Result<double> size = design::ReadNumber(in, design::NumberKind::Double);
  // Byte counts up to 2^53 are exact doubles.
  if (!size || !(*size >= 0) || *size > 9007199254740992.0 || std::floor(*size) != *size)
    return std::nullopt;
  const sys::Result<std::string> hex = design::ReadText(in);
  if (!hex || hex->size() != 16) return std::nullopt;
  LayoutDigest l;
  l.size = static_cast<std::uint64_t>(*size);
  for (char c : *hex) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    l.hash = l.hash << 4 | static_cast<std::uint64_t>(v);
  }
  return l;
}

void AddLayout(std::vector<LayoutDigest>& layouts, const LayoutDigest& layout) {
  if (NamesLayout(layouts, layout)) return;
  layouts.push_back(layout);
  if (layouts.size() > kMaxLayoutsBound)
    layouts.erase(layouts.begin(), layouts.end() - static_cast<std::ptrdiff_t>(kMaxLayoutsBound));
}

bool NamesLayout(const std::vector<LayoutDigest>& layouts, const LayoutDigest& layout) {
  return std::find(layouts.begin(), layouts.end(), layout) != layouts.end();
}

bool WorkFileNames(const char* path, const LayoutDigest& layout) {
  if (!sys::RegularFileExists(path)) return false;
  auto opened = sys::OpenForReading(path, /*followLinks=*/false);
  if (!opened) return false;
  sys::InputChannel& in = **opened;
  // Line by line: the keyword, then the rest of the line skipped unless it
  // is a layout line.
  while (!in.AtEnd()) {
    const sys::Result<std::string> key = design::ReadText(in);
    if (!key) return false;
    if (*key == "Layout") {
      if (const std::optional<LayoutDigest> named = ReadLayoutLine(in); named && *named == layout)
        return true;
    }
    for (int c = in.Peek(); c != sys::InputChannel::kEnd && c != '\n'; c = in.Peek()) in.Get();
    in.Get();
  }
  return false;
}

sys::Result<LayoutDigest> CurrentLayoutDigest() { return sys::DigestOfFile(kLayoutFileName); }

}  // namespace perfo::layout
