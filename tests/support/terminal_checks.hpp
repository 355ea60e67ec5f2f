#pragma once
// The check that a program under a VtermSession has given the terminal back:
// the normal screen, a visible cursor, no mouse reports, and the terminal's
// own line handling on again (echo, line editing, the signal keys). Header
// only, for the tests that link the session.

#include <gtest/gtest.h>
#include <termios.h>

#include "support/vterm_session.hpp"

namespace perfo::test {

inline void ExpectTerminalRestored(const VtermSession& s) {
  EXPECT_FALSE(s.AltScreen());
  EXPECT_TRUE(s.CursorVisible());
  EXPECT_FALSE(s.MouseReporting());
  const termios modes = s.Modes();
  EXPECT_NE(modes.c_lflag & ECHO, 0u);
  EXPECT_NE(modes.c_lflag & ICANON, 0u);
  EXPECT_NE(modes.c_lflag & ISIG, 0u);
}

}  // namespace perfo::test
