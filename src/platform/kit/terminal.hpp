#pragma once
// The cell terminal the kit runs on: something that presents a cell screen
// and delivers input. The ncurses backend and the scripted terminal of the
// tests both implement it; the kit's views never see which one they have.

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
};

}  // namespace perfo::kit
