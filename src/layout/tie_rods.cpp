/*
 * Turns a tie-rod count into the heights at which quadrant rows end in rods, and hands them to the
 * tube field one at a time. TieRodOrdinates computes them and WriteTieRodOrdinates prints them as
 * text. That text goes either to the ordinate file, read by TieRodOrdinateReader, or to a string
 * that StoredOrdinates parses at once. Both sources must be opened again before each new pass
 * through the list.
 */
#include "layout/tie_rods.hpp"

#include <cmath>

#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "design/number_text.hpp"
#include "design/single.hpp"

namespace perfo::layout {
namespace {

using design::ToSingle;

// Angles in radians, single precision, from pi taken as 3.14159.
constexpr float k45 = 0.7853975f;
constexpr float k22_5 = 0.39269876f;
constexpr float k67_5 = 1.1780963f;
constexpr float k30 = 0.5235984f;
constexpr float k60 = 1.0471967f;

double Ordinate(float angle, double radius) {
  return std::sin(static_cast<double>(angle)) * radius;
}

}  // namespace

// Four quadrants give 4 or 8 rods; two row-end rods complete 6 = 4 + 2 and 10 = 8 + 2, and 12 = 8
// + 2 + 2 needs the column ends too.
bool CentreRowEndsHoldTieRods(std::int16_t n) { return n == 6 || n == 10 || n == 12; }
bool CentreColumnEndsHoldTieRods(std::int16_t n) { return n == 12; }

// Keep each list ascending: the quadrant rows move outward and the next ordinate is read only once
// a rod falls due. For 8 rods and radius 10 the heights are about 3.83 and 9.24.
std::vector<double> TieRodOrdinates(std::int16_t n, double radius) {
  switch (n) {
    case -1:
      return {0.0};
    case 4:
    case 6:
      return {Ordinate(k45, radius)};
    case 8:
      return {Ordinate(k22_5, radius), Ordinate(k67_5, radius)};
    case 10:
      return {Ordinate(k30, radius), Ordinate(k67_5, radius)};
    case 12:
      return {Ordinate(k30, radius), Ordinate(k60, radius)};
    default:
      return {};
  }
}

double LaneEndDistance(double shellID, double baffleClearance, float tieRodDia) {
  // Shell 20, clearance 0.1875 and rod 0.375 give 19.8125 / 2 - 0.375 = 9.53125.
  const float baffleEdge = ToSingle(shellID - baffleClearance);
  return static_cast<double>(baffleEdge) / 2 - static_cast<double>(tieRodDia);
}

void WriteTieRodOrdinates(sys::OutputChannel& out, std::int16_t n, double outerTubeLimit) {
  const std::vector<double> ordinates = TieRodOrdinates(n, outerTubeLimit / 2);
  if (ordinates.empty()) return;
  for (double e : ordinates) design::PrintNumber(out, e, design::NumberKind::Double);
  design::PrintNumber(out, outerTubeLimit, design::NumberKind::Double);
}

sys::Status WriteTieRodFile(std::int16_t n, double outerTubeLimit) {
  // Created even for a count without ordinates, so that the reader finds an empty file to open.
  auto out = sys::CreateForWriting(kTieRodFileName, sys::WriteMode::FixedName);
  if (!out) return sys::Unexpected(out.error());
  WriteTieRodOrdinates(**out, n, outerTubeLimit);
  return (*out)->Close();
}

StoredOrdinates::StoredOrdinates(std::int16_t n, double outerTubeLimit) {
  // Through the text form, so that each value is the one the file gives.
  sys::StringOutput text;
  WriteTieRodOrdinates(text, n, outerTubeLimit);
  if (text.Failed()) return;  // a limit without a text form: no ordinates
  sys::StringInput in(text.Text());
  while (!in.AtEnd()) {
    sys::Result<double> v = design::ReadNumber(in, design::NumberKind::Double);
    if (!v) break;
    values_.push_back(*v);
  }
}

sys::Result<std::optional<double>> StoredOrdinates::Next() {
  if (next_ >= values_.size()) return std::optional<double>{};
  return std::optional<double>{values_[next_++]};
}

sys::Status TieRodOrdinateReader::Open() {
  // A quadrant that stopped on an error may have left the channel open.
  if (in_) (void)in_->Close();
  in_.reset();
  auto in = sys::OpenForReading(kTieRodFileName, /*followLinks=*/false);
  if (!in) return sys::Unexpected(in.error());
  in_ = std::move(*in);
  return {};
}

sys::Result<std::optional<double>> TieRodOrdinateReader::Next() {
  if (!in_ || in_->AtEnd()) {
    // A failed channel must not pass for the end of the list.
    if (in_ && in_->error() != sys::ErrorCode::None) return sys::Unexpected(in_->error());
    return std::optional<double>{};
  }
  sys::Result<double> v = design::ReadNumber(*in_, design::NumberKind::Double);
  if (!v) return sys::Unexpected(v.error());
  return std::optional<double>{*v};
}

sys::Status TieRodOrdinateReader::Close() {
  if (!in_) return {};
  sys::Status s = in_->Close();
  in_.reset();
  return s;
}

}  // namespace perfo::layout
