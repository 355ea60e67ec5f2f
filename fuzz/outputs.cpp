// The outputs that read the layout scratch file, over any bytes: the DXF
// drawing, the coordinate listing and the pattern view (into a framebuffer,
// the mode chosen by the first byte). Properties: each ends (the time-out
// catches a drawing that does not); a DXF that was written whole ends with
// the trailer.

#include <string>

#include "output/coordinate_listing.hpp"
#include "output/dxf_writer.hpp"
#include "output/pattern_viewer.hpp"
#include "platform/gfx/framebuffer.hpp"
#include "platform/sys/text_channel.hpp"
#include "design/design_data.hpp"
#include "targets.hpp"

namespace perfo::fuzz {

void Outputs(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const gfx::GraphicsMode modes[] = {gfx::GraphicsMode::Cga320x200, gfx::GraphicsMode::Ega640x200,
                                     gfx::GraphicsMode::Vga640x480};
  const gfx::GraphicsMode mode = modes[data[0] % 3];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  {
    sys::StringInput in(bytes);
    sys::StringOutput dxf;
    const output::OutputStatus s = output::WriteDxf(in, dxf);
    if (s) {
      const std::string& text = dxf.Text();
      const std::string_view trailer = output::DxfTrailer();
      PERFO_FUZZ_CHECK(text.size() >= trailer.size() &&
                       text.compare(text.size() - trailer.size(), trailer.size(), trailer) == 0);
    }
  }
  {
    sys::StringInput in(bytes);
    sys::StringOutput listing;
    (void)output::WriteCoordinateListing(in, listing, nullptr);
  }
  {
    sys::StringInput in(bytes);
    gfx::Framebuffer screen;
    (void)output::DrawPatternView(in, design::ClearedDesignData(), 0, mode, screen);
  }
}

}  // namespace perfo::fuzz
