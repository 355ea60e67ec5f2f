#pragma once
// What a terminal delivers to the kit: keys and mouse clicks, already decoded.

#include <cstdint>

namespace perfo::kit {

enum class Key : std::uint16_t {
  None = 0,
  Char,  // a printable character in `ch`
  Enter, Escape, Tab, BackTab, Backspace, Delete, Home, End,
  Up, Down, Left, Right, PageUp, PageDown,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Resize,  // the terminal changed size
};

struct InputEvent {
  enum class Kind : std::uint8_t { None, Key, Mouse, Timeout };
  Kind kind = Kind::None;
  Key key = Key::None;
  char32_t ch = 0;    // for Key::Char
  bool alt = false;   // Alt held (terminals send Esc before the key)
  int row = 0;        // mouse: 1-based screen cell
  int col = 0;
  int button = 0;     // mouse: 1 left, 2 middle, 3 right

  static InputEvent KeyPress(Key k) { InputEvent e; e.kind = Kind::Key; e.key = k; return e; }
  static InputEvent Character(char32_t c, bool alt = false) {
    InputEvent e; e.kind = Kind::Key; e.key = Key::Char; e.ch = c; e.alt = alt; return e;
  }
  static InputEvent Click(int row, int col, int button = 1) {
    InputEvent e; e.kind = Kind::Mouse; e.row = row; e.col = col; e.button = button; return e;
  }
  static InputEvent Idle() { InputEvent e; e.kind = Kind::Timeout; return e; }
};

}  // namespace perfo::kit
