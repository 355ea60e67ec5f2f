#pragma once
// Gives the terminal back however the program ends. While armed it holds
// what the terminal needs to be usable again (the tty modes found at start
// and the bytes that undo the program's settings: mouse reporting, colours,
// cursor, keypad, the alternate screen and the input modes the program
// switched), and restores them from the one owner of the SIGINT, SIGTERM and
// SIGHUP handlers (sys/interrupt_signals.hpp), where only async-signal-safe
// calls are made. At exit and when an exception escapes main it calls the
// backend's own close instead, which leaves curses properly. One terminal at
// a time.

#include <termios.h>

#include <string_view>

namespace perfo::term {

// Arms the guard for the terminal written through `fd`. `modes` (null when
// they could not be read) are put back with tcsetattr; `undo` are bytes
// written before the terminfo strings that reset attributes, show the
// cursor, leave keypad mode and the alternate screen. `close` is called at
// exit and on std::terminate, and may find the program inside the terminal.
void ArmTtyGuard(int fd, const termios* modes, std::string_view undo, void (*close)());

// Disarms it (the terminal was given back the ordinary way).
void DisarmTtyGuard();

}  // namespace perfo::term
