#pragma once
// The terminal without the window screen: the raw console that the screen
// listing and the pictures of the pattern viewer write to while the cell
// screen is away. Only those two use it; every other view draws cells.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/input.hpp"

namespace perfo::kit {

// What ends a wait for a key: only a key, or a change of the window's size
// too (a picture is drawn again for the new size).
enum class KeyWait : std::uint8_t { KeyOnly, KeyOrResize };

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
  // Waits for one key press and returns it; mouse clicks, the terminal's
  // answers to queries and (with KeyWait::KeyOnly) resizes do not count as a
  // key. With KeyWait::KeyOrResize a resize ends the wait as a key event of
  // Key::Resize. Returns an idle event when no input can come any more.
  virtual InputEvent WaitForKey(KeyWait wait = KeyWait::KeyOnly) = 0;
  // Whether the terminal can show the graphics screen at all (in colour);
  // the viewer refuses without it.
  virtual bool CanShowGraphics() const = 0;
};

}  // namespace perfo::kit
