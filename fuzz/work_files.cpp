// The readers and writers of the files beside a design and its layout: the
// side file, the pass file and the removed-tubes file. Properties: every
// read ends without a fault; whatever a reader takes, its writer writes
// again so that it reads back to the same data (read, write, read); a pass
// plan that is taken gives every hole a pass within its count.

#include <string>

#include "design/side_file.hpp"
#include "layout/pass_plan.hpp"
#include "layout/removed_tubes.hpp"
#include "platform/sys/text_channel.hpp"
#include "targets.hpp"

namespace perfo::fuzz {
namespace {

std::string Bytes(const std::uint8_t* data, std::size_t size) {
  return std::string(reinterpret_cast<const char*>(data), size);
}

bool SameLane(const layout::PartitionLane& a, const layout::PartitionLane& b) {
  return a.axis == b.axis && SameToPrintedDigits(a.at, b.at, false) &&
         SameToPrintedDigits(a.width, b.width, false) && a.engineLane == b.engineLane;
}

bool SamePassFile(const layout::PassFile& a, const layout::PassFile& b) {
  if (a.plan.passes != b.plan.passes || a.plan.arrangement != b.plan.arrangement ||
      a.tubeCount != b.tubeCount || a.layouts != b.layouts ||
      a.plan.split.has_value() != b.plan.split.has_value() ||
      a.plan.strips.size() != b.plan.strips.size())
    return false;
  if (a.plan.split && !SameLane(*a.plan.split, *b.plan.split)) return false;
  for (std::size_t i = 0; i < a.plan.strips.size(); ++i)
    if (!SameLane(a.plan.strips[i], b.plan.strips[i])) return false;
  return true;
}

}  // namespace

void SideFile(const std::uint8_t* data, std::size_t size) {
  const std::string text = Bytes(data, size);
  const design::SideFileRead read = design::ParseSideFile(text);
  const design::SideFileText written = design::RewriteSideFile(text, read.data);
  // Only a text that is no TOML at all is not rewritten.
  if (!written.problem.empty()) {
    PERFO_FUZZ_CHECK(written.problem.rfind("line ", 0) == 0);
    return;
  }
  const design::SideFileRead again = design::ParseSideFile(written.text);
  PERFO_FUZZ_CHECK(again.problems.empty());
  PERFO_FUZZ_CHECK(again.data == read.data);
  const design::SideFileText twice = design::RewriteSideFile(written.text, again.data);
  PERFO_FUZZ_CHECK(twice.problem.empty());
  PERFO_FUZZ_CHECK(twice.text == written.text);
}

void PassFile(const std::uint8_t* data, std::size_t size) {
  sys::StringInput in(Bytes(data, size));
  const sys::Result<layout::PassFileRead> read = layout::ParsePassLines(in);
  PERFO_FUZZ_CHECK(read.has_value());
  PERFO_FUZZ_CHECK(read->file.has_value() == read->ignored.empty());
  if (!read->file) return;
  const layout::PassFile& file = *read->file;
  PERFO_FUZZ_CHECK(layout::PlanHoldsTogether(file.plan).empty());
  // Holes on both sides of every lane and between them: each has a pass
  // within the count.
  std::vector<double> xs{0, -1e9, 1e9}, ys{0, -1e9, 1e9};
  auto around = [](std::vector<double>& at, double v) {
    for (double d : {-1.0, -1e-9, 0.0, 1e-9, 1.0}) at.push_back(v + d);
  };
  if (file.plan.split) {
    around(file.plan.split->axis == layout::LaneAxis::Vertical ? xs : ys, file.plan.split->at);
  }
  for (const layout::PartitionLane& l : file.plan.strips)
    around(l.axis == layout::LaneAxis::Vertical ? xs : ys, l.at);
  for (double x : xs) {
    for (double y : ys) {
      const int pass = layout::PassOf(file.plan, x, y);
      PERFO_FUZZ_CHECK(pass >= 1 && pass <= file.plan.passes);
    }
  }
  sys::StringOutput out;
  layout::WritePassLines(out, file);
  PERFO_FUZZ_CHECK(!out.Failed());
  sys::StringInput back(out.Text());
  const sys::Result<layout::PassFileRead> again = layout::ParsePassLines(back);
  PERFO_FUZZ_CHECK(again.has_value() && again->file.has_value());
  PERFO_FUZZ_CHECK(SamePassFile(file, *again->file));
}

void RemovedTubesFile(const std::uint8_t* data, std::size_t size) {
  sys::StringInput in(Bytes(data, size));
  const sys::Result<layout::RemovedTubesRead> read = layout::ParseRemovedTubesLines(in);
  PERFO_FUZZ_CHECK(read.has_value());
  PERFO_FUZZ_CHECK(read->tubes.has_value() == read->ignored.empty());
  if (!read->tubes) return;
  const layout::RemovedTubes& tubes = *read->tubes;
  PERFO_FUZZ_CHECK(tubes.tubeOD > 0 && tubes.tubeCount >= 0);
  PERFO_FUZZ_CHECK(tubes.reasons.size() == tubes.centres.size());
  sys::StringOutput out;
  layout::WriteRemovedTubesLines(out, tubes);
  if (out.Failed()) return;  // a centre of no number text (beyond the double range)
  sys::StringInput back(out.Text());
  const sys::Result<layout::RemovedTubesRead> again = layout::ParseRemovedTubesLines(back);
  PERFO_FUZZ_CHECK(again.has_value() && again->tubes.has_value());
  const layout::RemovedTubes& second = *again->tubes;
  PERFO_FUZZ_CHECK(SameToPrintedDigits(tubes.tubeOD, second.tubeOD, true));
  PERFO_FUZZ_CHECK(tubes.tubeCount == second.tubeCount && tubes.layouts == second.layouts);
  PERFO_FUZZ_CHECK(tubes.reasons == second.reasons);
  PERFO_FUZZ_CHECK(tubes.centres.size() == second.centres.size());
  for (std::size_t i = 0; i < tubes.centres.size(); ++i) {
    PERFO_FUZZ_CHECK(SameToPrintedDigits(tubes.centres[i].x, second.centres[i].x, false));
    PERFO_FUZZ_CHECK(SameToPrintedDigits(tubes.centres[i].y, second.centres[i].y, false));
  }
}

}  // namespace perfo::fuzz
