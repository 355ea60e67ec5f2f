#pragma once
// List X,Y Coordinates: the coordinate listing of the last calculated layout
// ("PERFOGRA.TMP" in the current directory) to a file, a printer port or a
// channel the front end owns (the screen, standard output). Read failures
// name the layout file, write failures the destination.

#include <string>

#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"
#include "output/coordinate_listing.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::jobs {

// Writes the listing file at `path`, put in place only when complete.
JobResult ListToFile(const WorkFiles& files, const std::string& path);

// Prints the listing on a printer port opened through `openPrinter` (after
// the layout file was opened). The job is handed to the printer only when
// the whole listing was written.
JobResult ListToPrinter(const WorkFiles& files, const std::string& port,
                        const PrinterOpener& openPrinter);

struct ListingResult : JobResult {
  bool begun = false;  // the layout file was opened and the listing begun
};
// Writes the listing to `out`, pausing through `pause` (may be null) after
// every page; `out` is neither flushed nor closed. `name` is how a write
// failure names the channel.
ListingResult ListToChannel(const WorkFiles& files, sys::OutputChannel& out,
                            const std::string& name, output::ListingPause* pause);

}  // namespace perfo::jobs
