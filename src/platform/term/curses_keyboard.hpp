#pragma once
// The keyboard and the mouse through curses while the window screen is up:
// curses key codes, characters, Alt and left, middle and right clicks become
// the kit's input events. Ctrl+C and the other control characters are no
// keys of the program and are dropped. The ncurses backend asks for one read
// at a time; a resize is handed back for it to redraw.
//
// Alt comes in two forms. Terminals that send Esc before the key (and xterm
// with "meta sends Esc", which the backend turns on) give Esc and the key.
// Others set the key's eighth bit (xterm and mlterm by default): where the
// locale's characters are plain ASCII, such a byte can only be Alt and is
// read so; in a UTF-8 locale it would be a character of its own (U+00E6 for
// Alt+F) and stays one. Outside UTF-8 the keyboard is read byte by byte,
// as the locale's single-byte characters.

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

// How the locale's characters come from the keyboard.
enum class KeyboardCharset : std::uint8_t {
  Utf8,        // multi-byte UTF-8
  Ascii,       // seven bits: a byte with the eighth bit is Alt + the key
  SingleByte,  // one byte a character (ISO 8859 and the like)
};

class CursesKeyboard {
 public:
  explicit CursesKeyboard(KeyboardCharset charset = KeyboardCharset::Utf8) : charset_(charset) {}
  // Reads the next input from curses' standard screen, waiting at most
  // `waitMs` milliseconds (-1 for ever).
  CursesRead Read(int waitMs);

 private:
  // One key from curses as wget_wch reports it: OK with a character, or
  // KEY_CODE_YES with a key code; ERR when nothing came.
  int Get(int waitMs, unsigned& code);

  KeyboardCharset charset_;
  CursesRead pushback_;
  bool havePushback_ = false;
};

}  // namespace perfo::term
