#pragma once
// Shows the graphics screen in the user's terminal, in the best form the
// terminal has: the kitty graphics protocol, else sixels, else braille
// symbols, and outside a UTF-8 locale blanks on coloured backgrounds. The
// screen is black with white text, whatever the terminal's own colours, and
// a window smaller than 80 x 25 cells gets the request for a larger one
// instead of the picture. The window screen must be off the terminal (curses suspended)
// while a picture is shown; the caller waits for the key, then ends the
// picture and redraws its screen.
//
// Placement: a picture whose whole screen fits the window (less its last
// row, so that nothing scrolls) is shown 1:1, or enlarged a whole number of
// times where the window holds that, its own panel text in pixels; the
// 200-line modes are stretched to the proportions of their display.
// Otherwise, and always in braille, the drawing area left of the panel's
// column is scaled uniformly to fit the cells left of that column, and the
// panel is printed as real terminal text at its cells, so it stays readable.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "platform/gfx/framebuffer.hpp"
#include "platform/sys/result.hpp"
#include "platform/term/picture/capabilities.hpp"

namespace perfo::kit {
class Console;
}

namespace perfo::term {

enum class PictureForm : std::uint8_t { Kitty, Sixel, Braille, Blocks };

PictureForm BestForm(const TerminalCapabilities& caps);

// The bytes that clear the terminal, hide the cursor and show the screen in
// `form`, with the panel lines (at their 1-based cells of an 80-column grid;
// used where the panel is printed as text). `panelColumn` is the panel's
// column: the drawing is what lies left of it. Fails only when the picture
// cannot be encoded.
sys::Result<std::string> PictureText(const gfx::Framebuffer& screen, PictureForm form,
                                     const TerminalCapabilities& caps,
                                     std::span<const gfx::TextLine> panel, int panelColumn = 65);

// Writes the picture in the best form to the terminal `ttyFd`. Fails with
// DeviceIoError when the terminal cannot be written.
sys::Status ShowPicture(int ttyFd, const gfx::Framebuffer& screen, const TerminalCapabilities& caps,
                        std::span<const gfx::TextLine> panel, int panelColumn = 65);

// The same through the kit's raw console while it is suspended (WriteRaw).
sys::Status ShowPicture(kit::Console& console, const gfx::Framebuffer& screen,
                        const TerminalCapabilities& caps, std::span<const gfx::TextLine> panel,
                        int panelColumn = 65);

// The whole showing on the kit's suspended console: asks the terminal what
// it can show (DetectCapabilities on `sizeFd`), shows the picture, waits for
// one key (WaitForKey: the terminal's answers and mouse reports are not
// keys; at every resize the window is measured again and the picture drawn
// anew) and takes the picture off again. The caller resumes its screen.
sys::Status ShowPictureUntilKey(kit::Console& console, int sizeFd, const gfx::Framebuffer& screen,
                                std::span<const gfx::TextLine> panel, int panelColumn = 65);

// The bytes that take a picture off the terminal: kitty pictures deleted
// (only where `caps` found kitty graphics), colours reset, the screen
// cleared, the cursor home and shown again (the caller's screen sets its own
// cursor state when it redraws).
std::string EndPictureText(const TerminalCapabilities& caps);
sys::Status EndPicture(int ttyFd, const TerminalCapabilities& caps);
void EndPicture(kit::Console& console, const TerminalCapabilities& caps);

// The three lines that ask for a larger window when it has fewer than 80 x 25
// cells (`columns` x `rows`).
std::array<std::string, 3> LargerWindowRequest(int columns, int rows);

// Writes all bytes to a file descriptor, retrying after signals.
sys::Status WriteToTerminal(int fd, std::string_view bytes);

}  // namespace perfo::term
