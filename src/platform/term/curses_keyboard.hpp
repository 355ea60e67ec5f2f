#pragma once
// The keyboard and the mouse through curses while the window screen is up:
// curses key codes, characters, Alt (Esc followed by the key) and left,
// middle and right clicks become the kit's input events. Ctrl+C and the
// other control characters are no keys of the program and are dropped. The
// ncurses backend asks for one read at a time; a resize is handed back for
// it to redraw.

#include "platform/kit/input.hpp"

namespace perfo::term {

struct CursesRead {
  enum class Kind : std::uint8_t {
    Event,    // `event` holds a key or a click
    Resize,   // the window changed size
    Nothing,  // something came that is no input of the program
    TimedOut  // nothing came in time (or the read failed)
  };
  Kind kind = Kind::TimedOut;
  kit::InputEvent event;
};

class CursesKeyboard {
 public:
  // Reads the next input from curses' standard screen, waiting at most
  // `waitMs` milliseconds (-1 for ever).
  CursesRead Read(int waitMs);

 private:
  CursesRead pushback_;
  bool havePushback_ = false;
};

}  // namespace perfo::term
