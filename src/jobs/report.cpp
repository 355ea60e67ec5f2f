#include "jobs/report.hpp"

#include <memory>

#include "design/number_text.hpp"
#include "jobs/data_directories.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"

namespace perfo::jobs {
namespace {

using design::FailedStep;

sys::Status Write(const ReportSource& s, sys::OutputChannel& out) {
  const sys::Status report =
      output::WriteDesignReport(out, s.data, s.dataFileName, s.tubeCount, s.clock);
  if (!report || s.secondPage.empty()) return report;
  out.Put("\f");
  for (const std::string& line : s.secondPage) design::PrintText(out, line);
  return out.Flush();
}

JobResult WriteFailure(const sys::Status& status, const std::string& name) {
  if (status) return {};
  return JobResult::Failure(status.error(), FailedStep::Write, name);
}

}  // namespace

JobResult ReportToPrinter(const ReportSource& source, const std::string& port,
                          const PrinterOpener& openPrinter) {
  auto out = openPrinter(port);
  if (!out) return JobResult::Failure(out.error(), FailedStep::Write, port);
  const sys::Status written = Write(source, **out);
  // A failed channel prints nothing when closed.
  const sys::Status closed = (*out)->Close();
  return WriteFailure(written ? closed : written, port);
}

JobResult ReportToFile(const ReportSource& source, const std::string& path) {
  auto out = sys::CreateForWriting(path, sys::WriteMode::ReplaceNoSync);
  if (!out) return JobResult::Failure(out.error(), FailedStep::Write, path);
  if (const sys::Status written = Write(source, **out); !written)
    return WriteFailure(written, path);
  return WriteFailure((*out)->Close(), path);
}

JobResult ReportToChannel(const ReportSource& source, sys::OutputChannel& out,
                          const std::string& name) {
  return WriteFailure(Write(source, out), name);
}

namespace {

// Page 1 is the last calculated layout; a second page lays the design out
// again with the side data as it is now, and says so below its title and
// count when that layout differs.
void NoteRecount(std::vector<std::string>& lines, std::int32_t pageTubeCount,
                 std::int32_t firstPageTubeCount) {
  if (pageTubeCount == firstPageTubeCount || lines.size() < 2) return;
  lines.insert(lines.begin() + 2,
               "Not the layout of page 1 (" + std::to_string(firstPageTubeCount) +
                   " tubes): counted again with these inputs; Calculate Pattern lays them out");
}

}  // namespace

BundleReportResult BundlePage(const design::Design& design, std::int32_t firstPageTubeCount,
                              layout::PatternQuestions& questions) {
  if (!design.side || !HasBundleInputs(*design.side)) return {};
  BundleReportResult page = BundleReport(design, questions, ProgramDataDirectories());
  if (page) NoteRecount(page.lines, page.tubeCount, firstPageTubeCount);
  return page;
}

TubesheetResult TubesheetPage(const design::Design& design, std::int32_t firstPageTubeCount,
                              layout::PatternQuestions& questions) {
  TubesheetResult page = TubesheetReport(design, questions);
  if (page) NoteRecount(page.lines, page.data.tubes, firstPageTubeCount);
  return page;
}

sys::Result<std::int32_t> TubeCountOfLastLayout(const WorkFiles&) {
  if (!sys::NameExists(layout::kLayoutFileName)) return 0;
  return layout::CountTubeHoles(layout::kLayoutFileName);
}

}  // namespace perfo::jobs
