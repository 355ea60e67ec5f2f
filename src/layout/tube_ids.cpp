#include "layout/tube_ids.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace perfo::layout {
namespace {

long long Key(double v) { return std::llround(v * 1e6); }

}  // namespace

std::string TubeIdText(TubeId id) {
  return std::to_string(id.row) + "-" + std::to_string(id.position);
}

std::optional<TubeId> ParseTubeId(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 >= text.size()) return std::nullopt;
  TubeId id;
  auto whole = [](std::string_view s, std::int32_t& out) {
    if (s.empty() || s[0] == '0' || s[0] == '+') return false;
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && out > 0;
  };
  if (!whole(text.substr(0, dash), id.row) || !whole(text.substr(dash + 1), id.position))
    return std::nullopt;
  return id;
}

TubeNumbering::TubeNumbering(const std::vector<Point>& positions) {
  std::map<long long, std::pair<double, std::vector<double>>, std::greater<long long>> rows;
  for (const Point& p : positions) {
    auto& row = rows[Key(p.y)];
    if (row.second.empty()) row.first = p.y;
    row.second.push_back(p.x);
  }
  for (auto& [key, row] : rows) {
    std::sort(row.second.begin(), row.second.end());
    // One id a position, however often a position was given.
    row.second.erase(std::unique(row.second.begin(), row.second.end(),
                                 [](double a, double b) { return Key(a) == Key(b); }),
                     row.second.end());
    rowKey_.push_back(key);
    rowY_.push_back(row.first);
    rowX_.push_back(std::move(row.second));
  }
}

std::size_t TubeNumbering::Positions() const {
  std::size_t n = 0;
  for (const auto& row : rowX_) n += row.size();
  return n;
}

std::optional<TubeId> TubeNumbering::IdOf(double x, double y) const {
  const long long ky = Key(y);
  const auto r = std::lower_bound(rowKey_.begin(), rowKey_.end(), ky, std::greater<long long>());
  if (r == rowKey_.end() || *r != ky) return std::nullopt;
  const std::size_t row = static_cast<std::size_t>(r - rowKey_.begin());
  const std::vector<double>& xs = rowX_[row];
  const long long kx = Key(x);
  const auto c =
      std::lower_bound(xs.begin(), xs.end(), kx, [](double a, long long k) { return Key(a) < k; });
  if (c == xs.end() || Key(*c) != kx) return std::nullopt;
  return TubeId{static_cast<std::int32_t>(row + 1), static_cast<std::int32_t>(c - xs.begin() + 1)};
}

std::optional<Point> TubeNumbering::PositionOf(TubeId id) const {
  if (id.row < 1 || static_cast<std::size_t>(id.row) > rowY_.size()) return std::nullopt;
  const std::size_t row = static_cast<std::size_t>(id.row - 1);
  if (id.position < 1 || static_cast<std::size_t>(id.position) > rowX_[row].size())
    return std::nullopt;
  return Point{rowX_[row][static_cast<std::size_t>(id.position - 1)], rowY_[row]};
}

}  // namespace perfo::layout
