#pragma once
// The file half of the outputs that turn the layout scratch file into
// another file (the drawing, the coordinate listing): open the scratch file,
// create the target through the replace-on-success path, write, close both.
// The target is put in place only when every byte was written; on any
// failure it keeps what it held before and no temporary file is left.

#include <functional>
#include <string>

#include "output/output_status.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// Writes one output from the scratch file to a channel; the channel is not
// closed by the writer.
using ScratchWriter =
    std::function<OutputStatus(sys::InputChannel& scratch, sys::OutputChannel& out)>;

// Opens `scratchPath` for reading, then creates `targetPath` (written aside
// and renamed into place on success, without flushing to disk: these files
// can be made again), runs `writer` and closes both. A scratch file that
// cannot be opened fails before the target is touched.
OutputStatus WriteFileFromScratch(const std::string& scratchPath, const std::string& targetPath,
                                  const ScratchWriter& writer);

}  // namespace perfo::output
