#pragma once
// Layouts, channels and the DXF reader check shared by the output tests.

#include <cstddef>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "layout/hole_sizes.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output::test {

// The scratch-file text of records, in the calculation's line forms.
std::string ScratchText(const std::vector<layout::GeometryRecord>& records);

// A tubesheet laid out like a calculated one: tubesheet circle, bolt circle
// and `boltHoles` bolt holes, the two centre lines, a lattice of tube holes
// of pitch `pitch` (triangular: rows `pitch` * sqrt(3) / 2 apart and every
// other row shifted by half a pitch; square otherwise) shifted by the
// offset, inside the outer tube limit `otl`, in the calculation's order
// (centre row, then the quadrants row by row outwards), a tie rod at each
// end of every fifth row, and the outer-tube-limit circle last.
struct LatticeShape {
  double tubesheet = 30;
  double otl = 26;
  double pitch = 0.9375;
  float tube = 0.75f;
  bool triangular = true;
  double offsetX = 0;
  double offsetY = 0;
  int boltHoles = 16;
};
std::vector<layout::GeometryRecord> LatticeLayout(const LatticeShape& shape);

// An output channel that fails with Disk Full after `room` bytes.
class FailingOutput final : public sys::OutputChannel {
 public:
  explicit FailingOutput(std::size_t room) : room_(room) {}
  ~FailingOutput() override { AbandonIfOpen(); }

 protected:
  sys::Status WriteBytes(std::string_view bytes) override;

 private:
  std::size_t room_;
};

// Runs the ezdxf checker on pairs of files (scratch file, its drawing);
// returns its exit code (0: every drawing read, audited clean and matched
// its records) and puts what it printed into `report`.
int CheckWithEzdxf(const std::vector<std::pair<std::string, std::string>>& pairs,
                   std::string& report);

// The hole-size table shipped in data/PFGDRILL.TXT.
const layout::HoleSizeTable& ShippedHoleSizes();

}  // namespace perfo::output::test
