#include "platform/term/picture/picture.hpp"

#include <algorithm>
#include <cmath>

#include "platform/kit/console.hpp"
#include "platform/kit/screen.hpp"
#include "platform/sys/descriptor.hpp"
#include "platform/term/picture/braille.hpp"
#include "platform/term/picture/kitty.hpp"
#include "platform/term/picture/sixel.hpp"

namespace perfo::term {

namespace {

std::string MoveTo(int row, int column) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

void AppendPanel(std::string& out, std::span<const gfx::TextLine> panel) {
  for (const gfx::TextLine& line : panel)
    out += kGraphicsColours + MoveTo(line.row, line.column) + line.text;
}

}  // namespace

// Pixel forms win over character forms, and kitty wins where both are offered; the locale counts
// only when neither is there.
PictureForm BestForm(const TerminalCapabilities& caps) {
  if (caps.kitty) return PictureForm::Kitty;
  if (caps.sixel) return PictureForm::Sixel;
  return caps.unicode ? PictureForm::Braille : PictureForm::Blocks;
}

std::array<std::string, 3> LargerWindowRequest(int columns, int rows) {
  return {"Please make this window larger:", "Perfograph needs 80 x 25 characters,",
          "this window has " + std::to_string(columns) + " x " + std::to_string(rows) + "."};
}

sys::Result<std::string> PictureText(const gfx::Framebuffer& screen, PictureForm form,
                                     const TerminalCapabilities& caps,
                                     std::span<const gfx::TextLine> panel, int panelColumn) {
  // The graphics screen is black, also in a terminal with a light
  // background: every cell is written blank in black, not only erased (GNU
  // screen erases in the terminal's own default background).
  std::string out = std::string(kGraphicsColours) + "\x1b[2J\x1b[H\x1b[?25l";
  const std::string blankRow(static_cast<std::size_t>(std::max(0, caps.columns)), ' ');
  for (int row = 1; row <= caps.rows; ++row) out += MoveTo(row, 1) + blankRow;
  out += "\x1b[H";
  if (caps.columns < kit::kScreenColumns || caps.rows < kit::kScreenRows) {
    const std::array<std::string, 3> request = LargerWindowRequest(caps.columns, caps.rows);
    const int top = std::max(1, caps.rows / 2);
    for (int i = 0; i < 3; ++i) {
      const int length = static_cast<int>(request[static_cast<std::size_t>(i)].size());
      out += MoveTo(top + i, length < caps.columns ? (caps.columns - length) / 2 + 1 : 1) +
             request[static_cast<std::size_t>(i)];
    }
    return out;
  }
  const gfx::ModeInfo& info = screen.Info();
  if (screen.Width() < 1 || screen.Height() < 1) {
    AppendPanel(out, panel);
    return out;
  }
  const int usableRows = std::max(1, caps.rows - 1);
  // The drawing area: the pixels left of the panel's column, in the
  // proportion of the mode's 80-column grid.
  const int drawingWidth = std::clamp((panelColumn - 1) * screen.Width() / 80, 1, screen.Width());
  const gfx::PixelRect drawing{0, 0, drawingWidth, screen.Height()};
  const int textColumns = std::max(1, std::min(panelColumn - 1, caps.columns));

  if (form == PictureForm::Braille || form == PictureForm::Blocks) {
    const CellShape cell = caps.cellWidth > 0 && caps.cellHeight > 0
                               ? CellShape{caps.cellWidth, caps.cellHeight}
                               : CellShape{};
    if (form == PictureForm::Braille) {
      const gfx::IndexedImage dots =
          BrailleDots(screen.View(), drawing, info.pixelAspect, textColumns, usableRows, cell);
      out += EncodeBraille(dots.View(), 1, 1);
    } else {
      const gfx::IndexedImage cells =
          BlockCells(screen.View(), drawing, info.pixelAspect, textColumns, usableRows, cell);
      out += EncodeBlocks(cells.View(), 1, 1);
    }
    AppendPanel(out, panel);
    return out;
  }

  // Pixels: the whole screen 1:1 where it fits (enlarged a whole number of
  // times where the window holds it so, for screens of many pixels a cell),
  // else the drawing scaled to the cells left of the panel.
  const int displayHeight = static_cast<int>(std::lround(screen.Height() * info.pixelAspect));
  const bool sizeKnown = caps.cellWidth > 0 && caps.cellHeight > 0;
  const bool fits = !sizeKnown || (screen.Width() <= caps.columns * caps.cellWidth &&
                                   displayHeight <= usableRows * caps.cellHeight);
  gfx::IndexedImage picture;
  bool panelAsText = false;
  if (fits) {
    const int times = !sizeKnown
                          ? 1
                          : std::max(1, std::min(caps.columns * caps.cellWidth / screen.Width(),
                                                 usableRows * caps.cellHeight / displayHeight));
    picture = gfx::ScaleImage(screen.View(), {0, 0, screen.Width(), screen.Height()},
                              times * screen.Width(), times * displayHeight);
  } else {
    const double areaW = textColumns * caps.cellWidth;
    const double areaH = usableRows * caps.cellHeight;
    const double scale =
        std::min(areaW / drawingWidth, areaH / (screen.Height() * info.pixelAspect));
    const int w = std::max(1, static_cast<int>(std::floor(drawingWidth * scale)));
    const int h =
        std::max(1, static_cast<int>(std::floor(screen.Height() * info.pixelAspect * scale)));
    picture = gfx::ScaleImage(screen.View(), drawing, w, h);
    panelAsText = true;
  }
  if (form == PictureForm::Kitty) {
    sys::Result<std::string> kitty = EncodeKitty(picture.View());
    if (!kitty) return sys::Unexpected(kitty.error());
    out += *kitty;
  } else {
    out += EncodeSixel(picture.View());
  }
  if (panelAsText) AppendPanel(out, panel);
  return out;
}

sys::Status WriteToTerminal(int fd, std::string_view bytes) {
  if (sys::WriteAllBytes(fd, bytes) != 0) return sys::Unexpected(sys::ErrorCode::DeviceIoError);
  return {};
}

// The text is complete before the first byte is written, so an encoding failure leaves the
// terminal as it was.
sys::Status ShowPicture(int ttyFd, const gfx::Framebuffer& screen, const TerminalCapabilities& caps,
                        std::span<const gfx::TextLine> panel, int panelColumn) {
  sys::Result<std::string> text = PictureText(screen, BestForm(caps), caps, panel, panelColumn);
  if (!text) return sys::Unexpected(text.error());
  return WriteToTerminal(ttyFd, *text);
}

sys::Status ShowPicture(kit::Console& console, const gfx::Framebuffer& screen,
                        const TerminalCapabilities& caps, std::span<const gfx::TextLine> panel,
                        int panelColumn) {
  sys::Result<std::string> text = PictureText(screen, BestForm(caps), caps, panel, panelColumn);
  if (!text) return sys::Unexpected(text.error());
  console.WriteRaw(*text);  // holds no line feeds to translate
  return {};
}

void EndPicture(kit::Console& console, const TerminalCapabilities& caps) {
  console.WriteRaw(EndPictureText(caps));
}

sys::Status ShowPictureUntilKey(kit::Console& console, int sizeFd, const gfx::Framebuffer& screen,
                                std::span<const gfx::TextLine> panel, int panelColumn) {
  TerminalCapabilities caps = DetectCapabilities(console, sizeFd);
  sys::Status shown = ShowPicture(console, screen, caps, panel, panelColumn);
  // Also when the picture failed: the key ends the view. A resize draws the
  // picture again for the new size.
  while (console.WaitForKey(kit::KeyWait::KeyOrResize).key == kit::Key::Resize) {
    MeasureWindow(console, sizeFd, caps);
    shown = ShowPicture(console, screen, caps, panel, panelColumn);
  }
  EndPicture(console, caps);
  return shown;
}

std::string EndPictureText(const TerminalCapabilities& caps) {
  // Only a terminal that answered the kitty graphics query gets the kitty
  // delete: any other shows it as text, or a multiplexer as its title.
  return std::string(caps.kitty ? kKittyDeleteAll : "") + "\x1b[0m\x1b[2J\x1b[H\x1b[?25h";
}

sys::Status EndPicture(int ttyFd, const TerminalCapabilities& caps) {
  return WriteToTerminal(ttyFd, EndPictureText(caps));
}

}  // namespace perfo::term
