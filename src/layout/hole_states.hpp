#pragma once
// The state of every hole of the last layout and its tube id, for the
// outputs that name single holes (the hole table, the tube map): the layout
// file's tube holes and tie rods, with the hole edits of the calculation
// that wrote it (the holes plugged and added, kept in the hole-edits work
// file beside the layout; the holes removed by hand, kept with the removed
// tubes). The ids number the positions the layout placed before any edit:
// its tube holes and tie rods, with the removed ones and without the added.

#include <optional>
#include <string>
#include <vector>

#include "layout/bundle_analysis.hpp"
#include "layout/geometry_record.hpp"
#include "layout/tube_ids.hpp"

namespace perfo::layout {

enum class HoleState : std::uint8_t { Tube, Plugged, TieRod, Added };
// "tube", "plugged", "tie_rod", "added".
const char* HoleStateWord(HoleState state);

// What the edits of a calculation did beyond the layout file's records.
struct HoleMarks {
  std::vector<Point> plugged;  // tube holes of the layout file, plugged
  std::vector<Point> added;    // tube holes of the layout file, added off the lattice
  std::vector<Point> removed;  // tube positions removed by hand (no record)
};

class HoleStates {
 public:
  HoleStates() = default;
  // `holes` and `rods`: the layout file's tube holes and tie rods.
  HoleStates(const std::vector<Point>& holes, const std::vector<Point>& rods,
             const HoleMarks& marks);
  // The id of a tube hole or tie rod of the layout ("12-7"); empty for an
  // added hole or a position the layout does not have.
  std::string IdOf(double x, double y) const;
  // The state of a tube hole or tie rod record at (x, y).
  HoleState StateOf(RecordKind kind, double x, double y) const;
  const TubeNumbering& Numbering() const { return numbering_; }
  bool Plugged(double x, double y) const;
  bool Added(double x, double y) const;
  std::size_t PluggedCount() const { return plugged_.size(); }

 private:
  TubeNumbering numbering_;
  std::vector<std::pair<long long, long long>> plugged_, added_;  // sorted keys
};

// Reads the layout file's tube holes and tie rods. A read failure is
// returned.
struct LayoutPositions {
  std::vector<Point> holes, rods;
};
sys::Result<LayoutPositions> ReadLayoutPositions();

}  // namespace perfo::layout
