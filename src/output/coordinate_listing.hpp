#pragma once
// The coordinate listing: the centre of every tube hole of the layout
// scratch file, one hole a line, in file order ("X ,Y", each in the double
// number form with its sign position and trailing blank). Tie rods, bolt
// holes and the circles are not listed. No title, no header, no page breaks;
// only the screen destination pauses after every 23 lines.

#include <string>

#include "output/output_status.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// Lines between two pauses of the screen listing.
constexpr int kListingLinesPerPause = 23;
// The line the screen destination writes at a pause before it waits.
inline constexpr const char* kPressAnyKey = "Press any key";

// Called by the listing after every kListingLinesPerPause lines, for the
// screen destination: the shell writes kPressAnyKey as a line to the channel
// and waits for a key. Returns whether the listing goes on; false (Esc, as q
// in a pager) ends it there, the rest unlisted, as a success.
class ListingPause {
 public:
  virtual ~ListingPause() = default;
  virtual bool AfterPage(sys::OutputChannel& out) = 0;
};

// Writes the listing of the scratch file's tube holes to `out` (not closed).
// `pause` may be null (printers and files). A failed read of the scratch
// file is a read failure, a failed channel a write failure.
OutputStatus WriteCoordinateListing(sys::InputChannel& scratch, sys::OutputChannel& out,
                                    ListingPause* pause);

// Writes the listing of `scratchPath` to the file `listingPath`, replacing it
// only when complete.
OutputStatus MakeCoordinateListingFile(const std::string& scratchPath,
                                       const std::string& listingPath);

}  // namespace perfo::output
