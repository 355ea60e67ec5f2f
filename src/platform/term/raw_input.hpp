#pragma once
// Reading the keyboard while curses has left the screen to a picture or a
// plain text listing. The terminal's bytes then mix key presses with answers
// to queries (device attributes, graphics support, cursor and window
// reports) and mouse reports; only key presses count. Pure decoding here;
// the ncurses backend feeds it from the tty.

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/kit/input.hpp"

namespace perfo::term {

struct RawDecoded {
  enum class Kind { Incomplete, Key, Consumed };
  Kind kind = Kind::Incomplete;
  std::size_t used = 0;  // bytes taken from the front of the input
  kit::InputEvent key;   // for Kind::Key
};

// Decodes the first item of `bytes`. Incomplete means more bytes are needed
// to tell; when `final` is set (no more bytes came in time) an unfinished
// item is decided anyway: a lone Esc is the Esc key, a cut-off answer is
// consumed. An empty input is always Incomplete.
RawDecoded DecodeRawInput(std::string_view bytes, bool final);

}  // namespace perfo::term
