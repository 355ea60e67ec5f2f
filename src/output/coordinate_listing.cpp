/*
 * Streams the tube-hole records of the scratch file straight to a text channel, so nothing of the
 * layout is held in memory. The file form runs the same loop through WriteFileFromScratch with no
 * pause object, so it cannot stop early. Read and write errors come back as separate statuses.
 */
#include "output/coordinate_listing.hpp"

#include "layout/geometry_record.hpp"
#include "output/output_files.hpp"
#include "design/number_text.hpp"

namespace perfo::output {

using design::NumberKind;
using design::Separator;

OutputStatus WriteCoordinateListing(sys::InputChannel& scratch, sys::OutputChannel& out,
                                    ListingPause* pause) {
  layout::GeometryReader reader(scratch);
  layout::GeometryRecord record;
  int lines = 0;
  design::NumberTextCache numbers(NumberKind::Double);
  for (;;) {
    // Only the tube holes' numbers are converted.
    const sys::Result<bool> next = reader.NextOf(layout::KindBit(layout::RecordKind::TubeHole), record);
    if (!next) return OutputStatus::ReadFailure(next.error());
    if (!*next) break;
    design::PrintNumber(out, numbers, record.x, Separator::Semicolon);
    design::PrintText(out, ",", Separator::Semicolon);
    design::PrintNumber(out, numbers, record.y);
    if (out.Failed()) return OutputStatus::WriteFailure(out.error());
    // Lines are counted only when there is a pause object. The pause comes before the next record
    // is looked for, so exactly 23 holes still pause once, with nothing left to list.
    if (pause != nullptr && ++lines == kListingLinesPerPause) {
      const bool goOn = pause->AfterPage(out);
      lines = 0;
      if (out.Failed()) return OutputStatus::WriteFailure(out.error());
      if (!goOn) break;
    }
  }
  // Reached after an early stop too, so the lines already listed are flushed and the result is
  // still a success.
  const sys::Status flushed = out.Flush();
  if (!flushed) return OutputStatus::WriteFailure(flushed.error());
  return {};
}

OutputStatus MakeCoordinateListingFile(const std::string& scratchPath,
                                       const std::string& listingPath) {
  return WriteFileFromScratch(scratchPath, listingPath,
                              [](sys::InputChannel& in, sys::OutputChannel& out) {
                                return WriteCoordinateListing(in, out, nullptr);
                              });
}

}  // namespace perfo::output
