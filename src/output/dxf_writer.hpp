#pragma once
// The DXF drawing of a calculated tubesheet: one CIRCLE for every circle of
// the layout scratch file (tube holes, tie rods, bolt holes, bolt circle,
// tubesheet, outer tube limit) on its layer, one LINE for each centre line,
// after a fixed header that defines the layers and linetypes and before the
// trailer. Entities take colour and linetype from their layer.
//
// Numbers are written in the program's number text forms, each on a line of
// its own with its sign position and trailing blank; an exponent is written
// with the letter E, the only one DXF readers know (the scratch file, data
// files and listings keep the double form's D).

#include <string>
#include <string_view>

#include "layout/pass_plan.hpp"
#include "layout/removed_tubes.hpp"
#include "output/output_status.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

// The header: 134 lines from the HEADER section to the start of ENTITIES,
// each ended by CR LF (some group codes are right-aligned with blanks).
std::string_view DxfHeader();
// The trailer: the end of ENTITIES and EOF.
std::string_view DxfTrailer();

// The tube passes a drawing shows: the partition lines, as LINEs across the
// outer tube limit on the layer "PASS_LANES", and on request every tube hole
// on the layer of its pass ("PASS_1", "PASS_2", ...). The header's layer
// table then lists these layers too.
struct DxfPasses {
  layout::PassPlan plan;
  bool holeLayers = false;
};

// The layer of the tubes taken out under the shell inlet: each one a CIRCLE
// of the tube diameter after the layout's own entities, the layer listed in
// the header's layer table after the drawing's own (and the pass layers).
inline constexpr std::string_view kRemovedTubesLayer = "REMOVED";
// The layer of the tube holes a hole edit plugged (drilled, marked
// plugged), added after the other layers when there are any.
inline constexpr std::string_view kPluggedLayer = "PLUGGED";

// Writes the whole drawing from the scratch file's records to `dxf` (not
// closed), with the tube passes and the removed tubes when given. A failed
// read of the scratch file is a read failure, a failed channel a write
// failure.
OutputStatus WriteDxf(sys::InputChannel& scratch, sys::OutputChannel& dxf,
                      const DxfPasses* passes = nullptr,
                      const layout::RemovedTubes* removed = nullptr,
                      const std::vector<layout::Point>* plugged = nullptr);

// Writes the drawing of the scratch file `scratchPath` to `dxfPath`: the
// file is replaced only when complete (the name is used exactly as given).
OutputStatus MakeDxfFile(const std::string& scratchPath, const std::string& dxfPath,
                         const DxfPasses* passes = nullptr,
                         const layout::RemovedTubes* removed = nullptr,
                         const std::vector<layout::Point>* plugged = nullptr);

}  // namespace perfo::output
