#include "output_fixtures.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace perfo::output::test {

using layout::GeometryRecord;

std::string ScratchText(const std::vector<GeometryRecord>& records) {
  sys::StringOutput out;
  for (const GeometryRecord& r : records) layout::WriteRecord(out, r);
  return out.Text();
}

std::vector<GeometryRecord> LatticeLayout(const LatticeShape& s) {
  std::vector<GeometryRecord> records;
  records.push_back(layout::TubesheetRecord(s.tubesheet));
  if (s.boltHoles > 0) {
    const double boltCircle = s.tubesheet - 1.5;
    records.push_back(layout::BoltCircleRecord(boltCircle));
    const double step = 360.0 / s.boltHoles;
    double a = step / 2;
    for (int i = 0; i < s.boltHoles; ++i, a += step) {
      const double rad = a * 3.1415901184082031 / 180;
      records.push_back(layout::BoltHoleRecord(boltCircle / 2 * std::cos(rad),
                                               boltCircle / 2 * std::sin(rad), 0.75f));
    }
  }
  const double e = s.tubesheet / 2 + s.tube;
  records.push_back(layout::CenterLineRecord(0, -e, 0, e));
  records.push_back(layout::CenterLineRecord(-e, 0, e, 0));

  const double rowStep = s.triangular ? s.pitch * std::sqrt(3.0) / 2 : s.pitch;
  const double limit = (s.otl - s.tube) / 2;
  double reached = 0;
  const auto inside = [&](double x, double y) { return std::sqrt(x * x + y * y) <= limit; };
  const auto hole = [&](double x, double y, bool tieRod) {
    reached = std::max(reached, 2 * std::sqrt(x * x + y * y) + s.tube);
    records.push_back(tieRod ? layout::TieRodRecord(x, y, 0.375f)
                             : layout::TubeHoleRecord(x, y, s.tube));
  };
  // The rows of one half, from the centre row outwards; the centre row once.
  const int rows = static_cast<int>(limit / rowStep) + 1;
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const double sx = quadrant == 0 || quadrant == 3 ? 1 : -1;
    const double sy = quadrant < 2 ? 1 : -1;
    for (int row = quadrant < 2 ? 0 : 1; row < rows; ++row) {
      const double y = sy * row * rowStep + s.offsetY;
      const double shift = s.triangular && row % 2 ? s.pitch / 2 : 0;
      std::vector<double> xs;
      for (int col = 0; col * s.pitch + shift <= limit + std::fabs(s.offsetX); ++col) {
        // The column on the centre line belongs to the right half.
        if (sx < 0 && col == 0 && shift == 0) continue;
        const double x = sx * (col * s.pitch + shift) + s.offsetX;
        if (inside(x, y)) xs.push_back(x);
      }
      for (std::size_t i = 0; i < xs.size(); ++i) {
        hole(xs[i], y, row % 5 == 2 && i + 1 == xs.size());
      }
    }
  }
  records.push_back(layout::OtlRecord(reached));
  return records;
}

sys::Status FailingOutput::WriteBytes(std::string_view bytes) {
  if (bytes.size() > room_) return sys::Unexpected(sys::ErrorCode::DiskFull);
  room_ -= bytes.size();
  return {};
}

int CheckWithEzdxf(const std::vector<std::pair<std::string, std::string>>& pairs,
                   std::string& report) {
  std::string command = std::string("/usr/bin/python3 '") + PERFO_DXF_CHECK + "'";
  for (const auto& [scratch, dxf] : pairs) command += " '" + scratch + "' '" + dxf + "'";
  command += " 2>&1";
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return -1;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) report.append(buf, n);
  const int status = ::pclose(p);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const layout::HoleSizeTable& ShippedHoleSizes() {
  static const layout::HoleSizeTable table = [] {
    layout::HoleSizeTableRead read = layout::ReadHoleSizeTable(PERFO_HOLE_SIZES);
    EXPECT_EQ(read.error, "");
    return read.table;
  }();
  return table;
}

}  // namespace perfo::output::test
