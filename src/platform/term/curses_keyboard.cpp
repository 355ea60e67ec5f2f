/*
 * Turns what curses reads into the kit's input events, at most one result per call. Read hands out
 * a result kept from the call before, or has Get fetch a key code or a character; codes then go
 * through OfCode, characters through TranslateChar. Input that translates to no event is reported
 * as Nothing, while TimedOut comes from a failed or expired read. Besides the charset, that one
 * kept result is the only state between calls, and there is no lock here.
 */
#include "platform/term/curses_keyboard.hpp"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <cwchar>
#include <optional>

#include "platform/kit/screen.hpp"

namespace perfo::term {
namespace {

using kit::InputEvent;
using kit::Key;

std::optional<InputEvent> TranslateCode(wint_t code) {
  switch (code) {
    case KEY_PPAGE:
    case KEY_A3:
      return InputEvent::KeyPress(Key::PageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return InputEvent::KeyPress(Key::PageDown);
    case KEY_UP:
      return InputEvent::KeyPress(Key::Up);
    case KEY_DOWN:
      return InputEvent::KeyPress(Key::Down);
    case KEY_LEFT:
      return InputEvent::KeyPress(Key::Left);
    case KEY_RIGHT:
      return InputEvent::KeyPress(Key::Right);
    case KEY_HOME:
    case KEY_FIND:
    case KEY_A1:
      return InputEvent::KeyPress(Key::Home);
    case KEY_END:
    case KEY_SELECT:
    case KEY_C1:
      return InputEvent::KeyPress(Key::End);
    case KEY_DC:
      return InputEvent::KeyPress(Key::Delete);
    case KEY_BACKSPACE:
      return InputEvent::KeyPress(Key::Backspace);
    case KEY_BTAB:
      return InputEvent::KeyPress(Key::BackTab);
    case KEY_ENTER:
      return InputEvent::KeyPress(Key::Enter);
    default:
      break;
  }
  // KEY_F(5) gives n = 4 and so the fourth key after Key::F1: the kit's enum must keep F1 to F12
  // consecutive and in order.
  if (code >= static_cast<wint_t>(KEY_F(1)) && code <= static_cast<wint_t>(KEY_F(12))) {
    const int n = static_cast<int>(code) - KEY_F(1);
    return InputEvent::KeyPress(static_cast<Key>(static_cast<int>(Key::F1) + n));
  }
  return std::nullopt;
}

std::optional<InputEvent> TranslateChar(wint_t ch) {
  switch (ch) {
    case '\r':
    case '\n':
      return InputEvent::KeyPress(Key::Enter);
    case '\t':
      return InputEvent::KeyPress(Key::Tab);
    case 0x7F:
    case 0x08:
      return InputEvent::KeyPress(Key::Backspace);
    case 0x1B:
      return InputEvent::KeyPress(Key::Escape);
    default:
      break;
  }
  // Ctrl+C and the other control characters are no keys of the program.
  if (ch < 0x20 || (ch >= 0x80 && ch < 0xA0)) return std::nullopt;
  return InputEvent::Character(static_cast<char32_t>(ch));
}

std::optional<InputEvent> ReadMouse() {
  MEVENT mouse{};
  if (getmouse(&mouse) != OK) return std::nullopt;
  int button = 0;
  if (mouse.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED))
    button = 1;
  else if (mouse.bstate & (BUTTON2_PRESSED | BUTTON2_CLICKED))
    button = 2;
  else if (mouse.bstate & (BUTTON3_PRESSED | BUTTON3_CLICKED))
    button = 3;
  // Releases leave `button` at 0, and a window larger than the kit's screen can report clicks
  // outside it.
  if (button == 0 || mouse.y < 0 || mouse.x < 0 || mouse.y >= kit::kScreenRows ||
      mouse.x >= kit::kScreenColumns)
    return std::nullopt;
  // Curses counts from 0, the kit from 1: the top left cell (0, 0) becomes (1, 1).
  return InputEvent::Click(mouse.y + 1, mouse.x + 1, button);
}

CursesRead Of(std::optional<InputEvent> event) {
  CursesRead r;
  r.kind = event ? CursesRead::Kind::Event : CursesRead::Kind::Nothing;
  if (event) r.event = *event;
  return r;
}

CursesRead OfCode(wint_t code) {
  if (code == KEY_RESIZE) return CursesRead{CursesRead::Kind::Resize, {}};
  return Of(code == KEY_MOUSE ? ReadMouse() : TranslateCode(code));
}

}  // namespace

int CursesKeyboard::Get(int waitMs, unsigned& code) {
  // The delay sticks to the window, so each read sets its own; otherwise the zero wait after an
  // Esc would carry over.
  wtimeout(stdscr, waitMs);
  if (charset_ == KeyboardCharset::Utf8) {
    wint_t ch = 0;
    const int got = wget_wch(stdscr, &ch);
    code = static_cast<unsigned>(ch);
    return got;
  }
  // Byte by byte: a wide read would wait for the rest of a multi-byte
  // character that never comes and swallow the keys after it.
  const int ch = wgetch(stdscr);
  if (ch == ERR) return ERR;
  // Key codes lie above every byte value, so here the number alone tells them apart.
  if (ch >= KEY_MIN) {
    code = static_cast<unsigned>(ch);
    return KEY_CODE_YES;
  }
  code = static_cast<unsigned>(ch);
  // An ISO 8859-15 byte 0xA4 becomes U+20AC. In an ASCII locale the byte stays as it is, since
  // Read needs its eighth bit.
  if (code >= 0x80 && charset_ == KeyboardCharset::SingleByte) {
    const wint_t wide = btowc(ch);
    code = wide == WEOF ? 0xFFFDu : static_cast<unsigned>(wide);
  }
  return OK;
}

CursesRead CursesKeyboard::Read(int waitMs) {
  if (havePushback_) {
    havePushback_ = false;
    return pushback_;
  }
  unsigned ch = 0;
  const int got = Get(waitMs, ch);
  if (got == ERR) return CursesRead{};
  if (got == KEY_CODE_YES) return OfCode(ch);
  if (charset_ == KeyboardCharset::Ascii && ch >= 0x80) {
    // The eighth bit is the meta key: Alt + the seven-bit key.
    const unsigned key = ch & 0x7F;
    // 0xE6 gives 0x66, Alt+f; 0x8D gives 0x0D, which goes on as a plain Enter.
    if (key >= 0x20 && key != 0x7F) return Of(InputEvent::Character(key, true));
    return Of(TranslateChar(key));
  }
  if (ch != 0x1B) return Of(TranslateChar(ch));
  // Alt+key arrives as Esc and the key; curses has already waited the short
  // escape delay, so the key, if any, is here now.
  unsigned next = 0;
  const int more = Get(0, next);
  if (more == OK && next >= 0x20 && next != 0x7F && !(next >= 0x80 && next < 0xA0))
    return Of(InputEvent::Character(static_cast<char32_t>(next), true));
  // Anything else after Esc is an input of its own: Esc and then an arrow key returns Escape now
  // and the arrow at the next Read. One slot is enough, because Read empties it before asking
  // curses again.
  if (more == OK || more == KEY_CODE_YES) {
    const CursesRead second = more == OK ? Of(TranslateChar(next)) : OfCode(next);
    if (second.kind != CursesRead::Kind::Nothing) {
      pushback_ = second;
      havePushback_ = true;
    }
  }
  return Of(InputEvent::KeyPress(Key::Escape));
}

}  // namespace perfo::term
