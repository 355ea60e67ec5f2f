/*
 * Runs a writer between an opened scratch file and a new target, and reports the first failure of
 * an open, the writer or a close with the path of the file concerned.
 */
#include "output/output_files.hpp"

#include <memory>

#include "platform/sys/files.hpp"

namespace perfo::output {

OutputStatus WriteFileFromScratch(const std::string& scratchPath, const std::string& targetPath,
                                  const ScratchWriter& writer) {
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(scratchPath);
  if (!in) return OutputStatus::ReadFailure(in.error(), scratchPath);
  sys::Result<std::unique_ptr<sys::OutputChannel>> out =
      sys::CreateForWriting(targetPath, sys::WriteMode::ReplaceNoSync);
  if (!out) return OutputStatus::WriteFailure(out.error(), targetPath);
  // On a failure the channel is dropped unclosed, which removes the
  // temporary file and leaves the target as it was.
  const OutputStatus written = writer(**in, **out);
  if (!written) {
    // The writer's status tells the step but may lack a path, so it is rebuilt with the file that
    // step used.
    return written.step() == design::FailedStep::Read
               ? OutputStatus::ReadFailure(written.error(), scratchPath)
               : OutputStatus::WriteFailure(written.error(), targetPath);
  }
  // Closed before the target, so that a read failure found here still returns with the target
  // unreplaced.
  const sys::Status readClose = (*in)->Close();
  if (!readClose) return OutputStatus::ReadFailure(readClose.error(), scratchPath);
  const sys::Status closed = (*out)->Close();
  if (!closed) return OutputStatus::WriteFailure(closed.error(), targetPath);
  return {};
}

}  // namespace perfo::output
