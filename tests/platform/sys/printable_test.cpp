/*
 * Compares Printable's result with literal text: ordinary and well-formed UTF-8 bytes stay as they
 * are, control, C1 and malformed bytes become \xNN, and a backslash is doubled.
 */
#include "platform/sys/printable.hpp"

#include <gtest/gtest.h>

namespace perfo::sys {
namespace {

TEST(Printable, NoByteOfANameCanActOnTheTerminal) {
  struct Case { const char* name; std::string text; std::string shown; };
  // Splitting a literal, as in "\x9b" "31m", ends the hex escape, which would otherwise take in
  // the digits.
  const Case cases[] = {
      {"plain", "JOB.PFG", "JOB.PFG"},
      {"UTF-8 kept", "Wärmetauscher.PFG", "Wärmetauscher.PFG"},
      {"escape sequence", "\x1b]0;owned\x07.pfg", "\\x1b]0;owned\\x07.pfg"},
      {"line end", "a\r\nb", "a\\x0d\\x0ab"},
      {"delete", "a\x7f", "a\\x7f"},
      {"C1 CSI as UTF-8", "a\xc2\x9b" "31m", "a\\xc2\\x9b31m"},
      {"raw C1 byte", "a\x9b" "31m", "a\\x9b31m"},
      {"cut UTF-8", "a\xc3", "a\\xc3"},
      {"overlong", "\xc0\xaf", "\\xc0\\xaf"},
      {"backslash", "a\\x1b", "a\\\\x1b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Printable(c.text), c.shown);
  }
}

}  // namespace
}  // namespace perfo::sys
