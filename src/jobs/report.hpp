#pragma once
// Print Input Data: the design-data report of a design to a printer port, a
// file or a channel the front end owns (standard output), stamped with the
// clock reading given.

#include <cstdint>
#include <string>
#include <string_view>

#include "design/design_data.hpp"
#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"
#include "output/design_report.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::jobs {

// What a report shows: the design, the data file's name as the report
// prints it, the tube count of the last calculation and the time.
struct ReportSource {
  const design::DesignData& data;
  std::string_view dataFileName;
  std::int32_t tubeCount = 0;
  output::ClockReading clock;
};

// Prints the report on a printer port opened through `openPrinter`. A
// failure names the port.
JobResult ReportToPrinter(const ReportSource& source, const std::string& port,
                          const PrinterOpener& openPrinter);

// Writes the report file at `path`, put in place only when complete.
JobResult ReportToFile(const ReportSource& source, const std::string& path);

// Writes the report to `out` and flushes it; `out` is not closed. A failure
// is named `name`.
JobResult ReportToChannel(const ReportSource& source, sys::OutputChannel& out,
                          const std::string& name);

// The number of tube holes of the last layout ("PERFOGRA.TMP"); 0 when
// there is none.
sys::Result<std::int32_t> TubeCountOfLastLayout(const WorkFiles& files);

}  // namespace perfo::jobs
