#pragma once
// The terminal the kit runs on: something that presents a cell screen and
// delivers input. The ncurses backend and the scripted test backend both
// implement it; the kit's views never see which one they have.

#include <string>
#include <string_view>

#include "platform/kit/input.hpp"
#include "platform/kit/screen.hpp"

namespace perfo::kit {

class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the screen (a backend may defer and coalesce; it must have shown
  // the latest screen before it waits for input).
  virtual void Present(const Screen& screen) = 0;
  // The next input, waiting at most `timeoutMs` milliseconds (then an idle
  // event). A negative time-out waits for ever.
  virtual InputEvent NextInput(int timeoutMs) = 0;
  // Leaves the window screen for a full-screen text output of its own (the
  // screen listing) or a picture, and comes back to it.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Writes text lines to the terminal while suspended (the screen listing).
  virtual void WriteRaw(std::string_view text) { (void)text; }
  // Whatever the terminal sent, undecoded, waiting at most `timeoutMs`
  // milliseconds for the first byte: answers to queries written with
  // WriteRaw. Empty when nothing came (always, without a real terminal).
  virtual std::string ReadRaw(int timeoutMs) { (void)timeoutMs; return {}; }
  // Waits for one key press and discards it; mouse clicks, resizes and the
  // terminal's answers to queries do not count as a key. Returns as well
  // when no input can come any more (an endless wait answered idle).
  virtual void WaitForKey() {
    for (;;) {
      const InputEvent::Kind kind = NextInput(-1).kind;
      if (kind == InputEvent::Kind::Key || kind == InputEvent::Kind::Timeout) return;
    }
  }
  // Colour display adapter present (4) or none (0), as the viewer asks.
  virtual int DisplayAdapter() const { return 4; }
};

}  // namespace perfo::kit
