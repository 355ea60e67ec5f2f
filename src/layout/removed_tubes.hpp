#pragma once
// The tubes taken out of the field: under the shell inlet, the holes of a
// U-tube bundle without a partner for the other leg, and the tubes taken out
// of the larger passes to hold a pass tolerance. Their centres and reasons
// are kept in the work file "PERFOGRA.INL" beside the layout file by the
// calculation that took them out, so that the drawings can show them on a
// layer of their own.
// The layout file itself never holds them: they are not counted, listed or
// drilled.
//
// The file is written as the field is generated and put in place only when
// complete; a layout that takes nothing out under the inlet leaves no such
// file (and removes an older one). It names the tube count and the tube
// diameter of its layout, and is taken only for a layout that has them: a
// file left by an earlier layout is not used for a newer one.
//
// Lines, each ended by CR LF, numbers in the program's number text forms:
//   TubeOD, d          the tube diameter (single precision)
//   Removed, x, y      one line per tube taken out, in generation order:
//                      "Removed" under the shell inlet, "Unpaired" a U-tube
//                      hole without its other leg, "PassBalance" a tube
//                      taken out to hold the pass tolerance
//   TubeCount, n       the tube holes of the layout it belongs to (last)
// Lengths are inches, from the tubesheet centre.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/bundle_analysis.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::layout {

inline constexpr const char* kRemovedTubesFileName = "PERFOGRA.INL";

// Why a tube position of the field is no hole.
enum class RemovedReason : std::uint8_t { UnderInlet, Unpaired, PassBalance };

struct RemovedTubes {
  float tubeOD = 0;
  std::vector<Point> centres;
  std::vector<RemovedReason> reasons;  // one for each centre
  std::int32_t tubeCount = 0;  // of the layout the file belongs to
};

// Writes the file tube by tube: opened at the first tube, put in place by
// Close only when every line was written (a failure leaves any file that
// was there).
class RemovedTubesWriter {
 public:
  RemovedTubesWriter();
  ~RemovedTubesWriter();
  RemovedTubesWriter(const RemovedTubesWriter&) = delete;
  RemovedTubesWriter& operator=(const RemovedTubesWriter&) = delete;

  // One tube taken out; the first opens the file with the tube diameter.
  void Add(double x, double y, float tubeOD, RemovedReason reason = RemovedReason::UnderInlet);
  // Whether any tube was added.
  bool Any() const { return opened_; }
  // True once opening or writing failed.
  bool Failed() const;
  // Ends the file with the layout's tube count and puts it in place. The
  // first failure of the whole file is returned; without any tube added
  // nothing is written and nothing fails.
  sys::Status Close(std::int32_t tubeCount);

 private:
  std::unique_ptr<sys::OutputChannel> out_;
  sys::ErrorCode openError_ = sys::ErrorCode::None;
  bool opened_ = false;
};

// Writes a whole file (replaced only when complete).
sys::Status WriteRemovedTubesFile(const RemovedTubes& tubes);

// Reads the file: nothing when there is none, or when it does not belong to
// a layout of `tubeCount` tube holes of diameter `tubeOD` (none for a
// layout without a tube hole). A file that cannot be read or parsed is an
// error.
sys::Result<std::optional<RemovedTubes>> ReadRemovedTubesFile(std::int32_t tubeCount,
                                                              std::optional<float> tubeOD);

// The removed tubes of the last layout: its tube holes counted in the
// layout file, then the file that belongs to them, if any. A read failure
// names the file.
struct LayoutReadFailure {
  sys::ErrorCode error = sys::ErrorCode::None;
  std::string path;
};
std::optional<RemovedTubes> ReadLayoutRemovedTubes(LayoutReadFailure& failure);

}  // namespace perfo::layout
