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
// The counting mode of the calculation keeps the same values in memory
// (StoredOrdinates), exactly as the file would give them back.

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
// The same lines into any channel.
void WriteTieRodOrdinates(sys::OutputChannel& out, std::int16_t tieRodCount,
                          double outerTubeLimit);

// The ordinates as a quadrant reads them: from the start, one at a time.
class OrdinateSource {
 public:
  virtual ~OrdinateSource() = default;
  // Starts again from the first ordinate.
  virtual sys::Status Open() = 0;
  // The next ordinate; nothing once the list is used up. A read failure is
  // an error.
  virtual sys::Result<std::optional<double>> Next() = 0;
  virtual sys::Status Close() = 0;
};

// Reads the ordinate file from its start, one ordinate at a time; the file
// never is read past its end.
class TieRodOrdinateReader final : public OrdinateSource {
 public:
  // Opens the file (never through a link).
  sys::Status Open() override;
  sys::Result<std::optional<double>> Next() override;
  sys::Status Close() override;

 private:
  std::unique_ptr<sys::InputChannel> in_;
};

// The ordinates in memory, each the value its line in the ordinate file
// reads back as (the 16-digit text form), end mark included. Never fails.
class StoredOrdinates final : public OrdinateSource {
 public:
  StoredOrdinates(std::int16_t tieRodCount, double outerTubeLimit);
  sys::Status Open() override {
    next_ = 0;
    return {};
  }
  sys::Result<std::optional<double>> Next() override;
  sys::Status Close() override { return {}; }

 private:
  std::vector<double> values_;
  std::size_t next_ = 0;
};

}  // namespace perfo::layout
