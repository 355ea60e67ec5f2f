#pragma once
// What the user's terminal can show, found by asking it, never from its name
// alone. The device-attributes request (ESC [ c) goes first: every terminal
// answers it, and its answer gives the terminal's class and lists attribute
// 4 on a terminal that draws sixels. Only a terminal of the VT220 class or
// later is then sent the kitty graphics query, which only a terminal
// speaking that protocol answers with OK; a plain VT100 or VT102 (the Linux
// console, tmux) would show the query's text for a moment. Each round of
// queries ends with the device-attributes request, and terminals answer in
// order, so its answer ends the wait. The window's size and the size of a
// cell in pixels come from the window-size ioctl, or else from the
// terminal's answers to CSI 18 t and CSI 16 t; they are taken afresh for
// every picture (MeasureWindow), while what the terminal can show is asked
// once.

#include <string_view>

namespace perfo::kit {
class Console;
}

namespace perfo::term {

struct TerminalCapabilities {
  bool sixel = false;
  bool kitty = false;
  // The locale's characters are UTF-8: braille symbols can be shown.
  bool unicode = true;
  // The class the device attributes give: 1 or 6 for a VT100 or VT102, 62
  // and up from the VT220 on; 0 without an answer.
  int deviceClass = 0;
  int columns = 80;  // the window in cells
  int rows = 25;
  int cellWidth = 0;  // one cell in pixels; 0 when unknown
  int cellHeight = 0;
};

// The queries DetectCapabilities writes; each round ends with the
// device-attributes request.
inline constexpr std::string_view kKittyQuery = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view kCellSizeQuery = "\x1b[16t";
inline constexpr std::string_view kWindowSizeQuery = "\x1b[18t";
inline constexpr std::string_view kDeviceAttributesQuery = "\x1b[c";

// Reads the terminal's answers to the queries into `caps`: the primary device
// attributes (ESC [ ? class ; ... c) set the class and, with attribute 4,
// sixel; "ESC _G i=31;OK" sets kitty, ESC [ 6 ; height ; width t sets the
// cell size, ESC [ 8 ; rows ; columns t the window size. Other bytes are
// passed over. Returns whether a device-attributes answer was complete.
bool ParseTerminalAnswers(std::string_view answers, TerminalCapabilities& caps);

// Asks the terminal on `ttyFd` (in raw mode for the time of the queries, its
// settings restored after) and waits for the answers at most `timeoutMs`
// milliseconds in all. Something that is not a terminal, or one that does not
// answer, gets no graphics: the braille form. Key presses typed while the
// queries run are lost.
TerminalCapabilities DetectCapabilities(int ttyFd, int timeoutMs = 500);

// The same through the kit's raw console while it is suspended (its WriteRaw
// and ReadRaw). The window-size ioctl is asked on `sizeFd` where that is a
// terminal (the kit's terminal runs on standard output); otherwise the
// terminal is asked for its cell and window sizes too.
TerminalCapabilities DetectCapabilities(kit::Console& console, int sizeFd, int timeoutMs = 500);

// Takes the window's size in cells and a cell's size in pixels afresh into
// `caps` (the window may have been resized since the last picture), asking
// the terminal only for what the ioctl on `sizeFd` does not give. What the
// terminal can show stays as it is.
void MeasureWindow(kit::Console& console, int sizeFd, TerminalCapabilities& caps,
                   int timeoutMs = 500);

}  // namespace perfo::term
