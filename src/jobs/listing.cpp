#include "jobs/listing.hpp"

#include <memory>

#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"

namespace perfo::jobs {
namespace {

using design::FailedStep;

// The listing's status with the failing file named: the layout file for a
// read, the destination for a write.
JobResult Named(const output::OutputStatus& status, const std::string& destination) {
  if (status) return {};
  return JobResult::Failure(
      status.error(), status.step(),
      status.step() == FailedStep::Read ? layout::kLayoutFileName : destination);
}

}  // namespace

JobResult ListToFile(const WorkFiles&, const std::string& path) {
  return JobResult::From(output::MakeCoordinateListingFile(layout::kLayoutFileName, path));
}

JobResult ListToPrinter(const WorkFiles&, const std::string& port,
                        const PrinterOpener& openPrinter) {
  auto scratch = sys::OpenForReading(layout::kLayoutFileName);
  if (!scratch)
    return JobResult::Failure(scratch.error(), FailedStep::Read, layout::kLayoutFileName);
  auto device = openPrinter(port);
  if (!device) return JobResult::Failure(device.error(), FailedStep::Write, port);
  JobResult result = Named(output::WriteCoordinateListing(**scratch, **device, nullptr), port);
  (void)(*scratch)->Close();
  if (!result) return result;  // the unclosed device prints nothing
  if (const sys::Status closed = (*device)->Close(); !closed)
    return JobResult::Failure(closed.error(), FailedStep::Write, port);
  return result;
}

ListingResult ListToChannel(const WorkFiles&, sys::OutputChannel& out, const std::string& name,
                            output::ListingPause* pause) {
  ListingResult result;
  auto scratch = sys::OpenForReading(layout::kLayoutFileName);
  if (!scratch) {
    static_cast<JobResult&>(result) =
        JobResult::Failure(scratch.error(), FailedStep::Read, layout::kLayoutFileName);
    return result;
  }
  result.begun = true;
  static_cast<JobResult&>(result) =
      Named(output::WriteCoordinateListing(**scratch, out, pause), name);
  (void)(*scratch)->Close();
  return result;
}

}  // namespace perfo::jobs
