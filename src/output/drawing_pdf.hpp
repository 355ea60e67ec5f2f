#pragma once
// The tube-layout drawing as a vector PDF of one page the size of its sheet,
// drawn with cairo: lines and circles as paths, the text in a standard sans
// face so that a reader can search and copy it.

#include "output/drawing_sheet.hpp"
#include "output/output_status.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// Writes the sheet as PDF to `out` (not closed). A failed channel or a
// failure of the PDF library is a write failure.
OutputStatus WriteDrawingPdf(const DrawingSheet& sheet, sys::OutputChannel& out);

}  // namespace perfo::output
