#include "layout/hole_states.hpp"

#include <algorithm>
#include <cmath>

#include "platform/sys/files.hpp"

namespace perfo::layout {
namespace {

std::pair<long long, long long> KeyOf(double x, double y) {
  return {std::llround(x * 1e6), std::llround(y * 1e6)};
}

std::vector<std::pair<long long, long long>> Keys(const std::vector<Point>& points) {
  std::vector<std::pair<long long, long long>> keys;
  for (const Point& p : points) keys.push_back(KeyOf(p.x, p.y));
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

bool In(const std::vector<std::pair<long long, long long>>& keys, double x, double y) {
  return std::binary_search(keys.begin(), keys.end(), KeyOf(x, y));
}

}  // namespace

const char* HoleStateWord(HoleState state) {
  switch (state) {
    case HoleState::Tube:
      return "tube";
    case HoleState::Plugged:
      return "plugged";
    case HoleState::TieRod:
      return "tie_rod";
    case HoleState::Added:
      return "added";
  }
  return "tube";
}

HoleStates::HoleStates(const std::vector<Point>& holes, const std::vector<Point>& rods,
                       const HoleMarks& marks)
    : plugged_(Keys(marks.plugged)), added_(Keys(marks.added)) {
  std::vector<Point> placed;
  placed.reserve(holes.size() + rods.size() + marks.removed.size());
  for (const Point& h : holes)
    if (!In(added_, h.x, h.y)) placed.push_back(h);
  placed.insert(placed.end(), rods.begin(), rods.end());
  placed.insert(placed.end(), marks.removed.begin(), marks.removed.end());
  numbering_ = TubeNumbering(placed);
}

std::string HoleStates::IdOf(double x, double y) const {
  if (In(added_, x, y)) return {};
  const std::optional<TubeId> id = numbering_.IdOf(x, y);
  return id ? TubeIdText(*id) : std::string();
}

bool HoleStates::Plugged(double x, double y) const { return In(plugged_, x, y); }
bool HoleStates::Added(double x, double y) const { return In(added_, x, y); }

HoleState HoleStates::StateOf(RecordKind kind, double x, double y) const {
  if (kind == RecordKind::TieRod) return HoleState::TieRod;
  if (Added(x, y)) return HoleState::Added;
  if (Plugged(x, y)) return HoleState::Plugged;
  return HoleState::Tube;
}

sys::Result<LayoutPositions> ReadLayoutPositions() {
  auto in = sys::OpenForReading(kLayoutFileName);
  if (!in) return sys::Unexpected(in.error());
  GeometryReader reader(**in);
  GeometryRecord r;
  LayoutPositions p;
  const std::uint8_t kinds = KindBit(RecordKind::TubeHole) | KindBit(RecordKind::TieRod);
  for (;;) {
    const sys::Result<bool> next = reader.NextOf(kinds, r);
    if (!next) return sys::Unexpected(next.error());
    if (!*next) break;
    if (r.kind == RecordKind::TubeHole) p.holes.push_back({r.x, r.y});
    if (r.kind == RecordKind::TieRod) p.rods.push_back({r.x, r.y});
  }
  (void)(*in)->Close();
  return p;
}

}  // namespace perfo::layout
