#pragma once
// Tie rods: where they take the places of tube holes. The count asks for rods
// at the ends of the centre row, at the ends of the centre column, and at the
// outer ends of the quadrant rows nearest to fixed angles (the ordinates,
// heights above the horizontal centre line); with pass-partition lanes, rods
// stand at the lane ends instead of the centre row or column.
//
// The ordinates travel through the tie-rod ordinate file "TRDATA.TMP": one
// double a line, the ordinates of one quadrant ascending, then the outer tube
// limit as an end mark that no row reaches. Each quadrant reads it afresh.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::layout {

// Rods at both ends of the centre row (and at the horizontal lane's ends).
bool CentreRowEndsHoldTieRods(std::int16_t tieRodCount);
// Rods at both ends of the centre column (and at the vertical lane's ends).
bool CentreColumnEndsHoldTieRods(std::int16_t tieRodCount);

// The ordinates of one quadrant for a count, ascending, for an outer tube
// limit radius (inches). Empty for a count the table does not list.
std::vector<double> TieRodOrdinates(std::int16_t tieRodCount, double radius);

// The distance of a lane-end rod from the centre: one rod diameter inside the
// baffle edge, (shell - clearance, held in single) / 2 - rod diameter.
double LaneEndDistance(double shellID, double baffleClearance, float tieRodDia);

// Writes the ordinate file: the ordinates, then the end mark (the outer tube
// limit diameter), or nothing at all for a count without ordinates.
sys::Status WriteTieRodFile(std::int16_t tieRodCount, double outerTubeLimit);

// Reads the ordinate file from its start, one ordinate at a time; the file
// never is read past its end.
class TieRodOrdinateReader {
 public:
  // Opens the file (never through a link).
  sys::Status Open();
  // The next ordinate; nothing once the file is used up. A read failure is
  // an error.
  sys::Result<std::optional<double>> Next();
  sys::Status Close();

 private:
  std::unique_ptr<sys::InputChannel> in_;
};

}  // namespace perfo::layout
