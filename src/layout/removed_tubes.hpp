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
// complete, after the layout file it belongs to; a layout that takes
// nothing out under the inlet leaves no such file (and removes an older one
// that may be written). It is bound to the exact bytes of its layout file
// (layout/layout_binding.hpp) and names its layout's tube count and tube
// diameter: a file left by another layout is not used for this one, and a
// file that does not hold together is ignored with the reason.
//
// Lines, each ended by CR LF, numbers in the program's number text forms:
//   TubeOD, d          the tube diameter (single precision)
//   Removed, x, y      one line per tube taken out, in generation order:
//                      "Removed" under the shell inlet, "Unpaired" a U-tube
//                      hole without its other leg, "PassBalance" a tube
//                      taken out to hold the pass tolerance,
//                      "RemovedByHand" a hole edit's removal; and the
//                      hole edits' marks on tube holes the layout file
//                      holds: "Plugged" a plugged hole, "Added" a hole
//                      added off the lattice
//   TubeCount, n       the tube holes of the layout it belongs to
//   Layout, size , digest   the layouts it belongs to (last)
// Lengths are inches, from the tubesheet centre.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layout/bundle_analysis.hpp"
#include "layout/layout_binding.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::layout {

inline constexpr const char* kRemovedTubesFileName = "PERFOGRA.INL";

// Why a tube position of the field is no hole; or, for Plugged and Added,
// the mark a hole edit left on a tube hole the layout file holds.
enum class RemovedReason : std::uint8_t {
  UnderInlet,
  Unpaired,
  PassBalance,
  ByHand,
  Plugged,
  Added
};
// Whether the reason takes the tube out (it is no hole of the layout file).
constexpr bool TakesOut(RemovedReason r) {
  return r != RemovedReason::Plugged && r != RemovedReason::Added;
}

struct RemovedTubes {
  float tubeOD = 0;
  std::vector<Point> centres;
  std::vector<RemovedReason> reasons;  // one for each centre
  std::int32_t tubeCount = 0;          // of the layout the file belongs to
  std::vector<LayoutDigest> layouts;   // the layouts it belongs to
};

// Writes the file tube by tube: opened at the first tube, sealed with the
// layout it belongs to, put in place by Close only when every line was
// written (a failure or a writer destroyed unclosed leaves any file that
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
  // Ends the file with the layout's tube count and the layouts it belongs
  // to, and flushes it to disk. The first failure of the whole file is
  // returned; without any tube added nothing is written and nothing fails.
  sys::Status Seal(std::int32_t tubeCount, const std::vector<LayoutDigest>& layouts);
  // Puts the sealed file in place.
  sys::Status Close();

 private:
  std::unique_ptr<sys::OutputChannel> out_;
  sys::ErrorCode openError_ = sys::ErrorCode::None;
  bool opened_ = false;
};

// Writes a whole file (replaced only when complete).
sys::Status WriteRemovedTubesFile(const RemovedTubes& tubes);
// The file's lines for `tubes` (its tube diameter line even without a
// tube), as the writer writes them.
void WriteRemovedTubesLines(sys::OutputChannel& out, const RemovedTubes& tubes);

// What reading the file gave: the tubes when the file belongs to the
// layout, nothing when there is none or it belongs to another layout; a
// file that does not hold together is not taken and `ignored` says why.
struct RemovedTubesRead {
  std::optional<RemovedTubes> tubes;
  std::string ignored;
};
// Parses the file's lines: the tubes when they hold together (whatever
// layout they name), else why not. Fails only as the channel fails.
sys::Result<RemovedTubesRead> ParseRemovedTubesLines(sys::InputChannel& in);
// Reads the file for the layout of digest `layout`, `tubeCount` tube holes
// of diameter `tubeOD` (none for a layout without a tube hole). Fails only
// as reading the file fails.
sys::Result<RemovedTubesRead> ReadRemovedTubesFile(const LayoutDigest& layout,
                                                   std::int32_t tubeCount,
                                                   std::optional<float> tubeOD);
// Binds the file of the layout `from` to the layout `to` as well (a sort
// that wrote the same holes in another order). Nothing when there is no
// file of `from`. Fails as reading or writing it fails.
sys::Status RebindRemovedTubesFile(const LayoutDigest& from, const LayoutDigest& to);

// The removed tubes of the last layout: its tube holes counted in the
// layout file, then the file that belongs to them, if any. A read failure
// names the file.
struct LayoutReadFailure {
  sys::ErrorCode error = sys::ErrorCode::None;
  std::string path;
};
RemovedTubesRead ReadLayoutRemovedTubes(LayoutReadFailure& failure);

}  // namespace perfo::layout
