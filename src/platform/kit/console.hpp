#pragma once
// The terminal without the window screen: the raw console that the screen
// listing and the pictures of the pattern viewer write to while the cell
// screen is away. Only those two use it; every other view draws cells.

#include <string>
#include <string_view>

namespace perfo::kit {

class Console {
 public:
  virtual ~Console() = default;
  // Leaves the window screen for a full-screen output of its own (the screen
  // listing) or a picture, and comes back to it; the caller redraws its
  // screen after Resume.
  virtual void Suspend() = 0;
  virtual void Resume() = 0;
  // Writes text to the terminal while suspended: listing lines (a line feed
  // starts a new line) and the pictures' escape sequences.
  virtual void WriteRaw(std::string_view text) = 0;
  // Whatever the terminal sent, undecoded, waiting at most `timeoutMs`
  // milliseconds for the first byte: answers to queries written with
  // WriteRaw. Empty when nothing came (always, without a real terminal).
  virtual std::string ReadRaw(int timeoutMs) = 0;
  // Waits for one key press and discards it; mouse clicks, resizes and the
  // terminal's answers to queries do not count as a key. Returns as well
  // when no input can come any more.
  virtual void WaitForKey() = 0;
  // Whether the terminal can show the graphics screen at all (in colour);
  // the viewer refuses without it.
  virtual bool CanShowGraphics() const = 0;
};

}  // namespace perfo::kit
