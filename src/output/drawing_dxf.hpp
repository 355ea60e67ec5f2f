#pragma once
// The tube-layout drawing as a DXF drawing (R12): the layout in model space
// at full size in inches, the sheet's frame, title block, tables and notes
// around it at the size they have on the sheet divided by its scale, one
// layer for each kind of item, and the dimensions as DIMENSION entities whose
// definition points are the geometry's (so a CAD program measures the
// values they show), each with the block of its lines and text.

#include "output/drawing_sheet.hpp"
#include "output/output_status.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// Writes the sheet as DXF to `out` (not closed). A failed channel is a
// write failure.
OutputStatus WriteDrawingDxf(const DrawingSheet& sheet, sys::OutputChannel& out);

}  // namespace perfo::output
