#pragma once
// Print Input Data: the design-data report of a design to a printer port, a
// file or a channel the front end owns (standard output), stamped with the
// clock reading given. The report may carry a second page after a form feed:
// the bundle report of the design with its side file's bundle inputs, or
// the tubesheet design data of its layout.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "jobs/bundle.hpp"
#include "jobs/job_result.hpp"
#include "jobs/tubesheet.hpp"
#include "jobs/work_files.hpp"
#include "output/design_report.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::jobs {

// What a report shows: the design, the data file's name as the report
// prints it, the tube count of the last calculation and the time; and the
// lines of a second page, none for the report of Print Input Data.
struct ReportSource {
  const design::DesignData& data;
  std::string_view dataFileName;
  std::int32_t tubeCount = 0;
  output::ClockReading clock;
  // After the report, a form feed and each line with its CR LF; nothing
  // when empty.
  std::vector<std::string> secondPage = {};
};

// The second page of the report with the bundle: the bundle report of
// `design` (left as it is; no file is written), its pitch question asked
// through `questions`. No lines, and
// success, when there is no side data or it has no bundle inputs; a design
// that cannot be laid out fails as BundleReport does. The first page prints
// `firstPageTubeCount`, the count of the last layout: where the recount with
// the side data differs, the page says so below its own count.
BundleReportResult BundlePage(const design::Design& design, std::int32_t firstPageTubeCount,
                              layout::PatternQuestions& questions);
// The second page of the report with the tubesheet data: the tubesheet
// design data of `design`'s layout (left as it is; no file is written), its
// pitch question asked through `questions`, with the same note as the
// bundle page where its count is not `firstPageTubeCount`. A design that
// cannot be laid out fails as TubesheetReport does.
TubesheetResult TubesheetPage(const design::Design& design, std::int32_t firstPageTubeCount,
                              layout::PatternQuestions& questions);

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
