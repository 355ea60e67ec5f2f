#include "jobs/standard_shells.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "design/number_text.hpp"
#include "platform/sys/files.hpp"

namespace perfo::jobs {

StandardShells ReadStandardShells(const std::string& path) {
  StandardShells shells;
  auto in = sys::OpenForReading(path, /*followLinks=*/true);
  if (!in) {
    shells.error = sys::ErrorText(in.error());
    return shells;
  }
  std::string line;
  int number = 0;
  auto flush = [&]() -> bool {
    ++number;
    const std::string whole = std::move(line);
    line.clear();
    std::string_view text(whole);
    if (const std::size_t hash = text.find('#'); hash != std::string_view::npos)
      text = text.substr(0, hash);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
      text.remove_suffix(1);
    if (text.empty()) return true;
    bool overflow = false;
    const double v = design::ConvertNumberItem(text, &overflow);
    if (overflow || !(v > 0) || !std::isfinite(v) ||
        text.find_first_not_of("0123456789.") != std::string_view::npos) {
      shells.error = "line " + std::to_string(number) + ": not a shell inside diameter";
      return false;
    }
    shells.sizes.push_back(v);
    return true;
  };
  for (;;) {
    const int c = (*in)->Get();
    if (c == sys::InputChannel::kEnd) break;
    if (c == '\n') {
      if (!flush()) return shells;
    } else {
      line += static_cast<char>(c);
    }
  }
  if ((*in)->error() != sys::ErrorCode::None) {
    shells.error = sys::ErrorText((*in)->error());
    return shells;
  }
  if (!line.empty() && !flush()) return shells;
  std::sort(shells.sizes.begin(), shells.sizes.end());
  shells.sizes.erase(std::unique(shells.sizes.begin(), shells.sizes.end()), shells.sizes.end());
  if (shells.sizes.empty()) shells.error = "no shell sizes";
  return shells;
}

std::string FindStandardShells(const std::vector<std::string>& directories) {
  if (sys::RegularFileExists(kStandardShellsFileName)) return kStandardShellsFileName;
  for (const std::string& dir : directories) {
    const std::string path = dir + "/" + kStandardShellsFileName;
    if (sys::RegularFileExists(path)) return path;
  }
  return {};
}

}  // namespace perfo::jobs
