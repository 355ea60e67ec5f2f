// The interactive program as a user meets it: started in a terminal
// emulator (libvterm) or without a terminal at all.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdio>
#include <string>

#include "support/terminal_checks.hpp"
#include "support/vterm_session.hpp"

namespace {

using perfo::test::ExpectTerminalRestored;
using perfo::test::VtermSession;

constexpr const char* kProgram = PERFO_PROGRAM;

// Colour indices the terminal shows for text-mode colours.
constexpr int kBlue = 4, kGrey = 7, kBlack = 0, kWhite = 15;
constexpr int kLightBlue = 12, kLightGreen = 10, kLightCyan = 14, kLightRed = 9;

// A failed ASSERT here returns from this helper only, so the calling test still carries on after a
// failed start. Waiting for the name shown before any data file is loaded keeps keys from being
// sent before the first page is drawn.
void StartProgram(VtermSession& s) {
  ASSERT_TRUE(s.Start({kProgram}));
  ASSERT_TRUE(s.WaitForText("*NoName*")) << s.ScreenText();
}

TEST(Interactive, FirstScreenShowsMenuBarAndTheFirstInputPage) {
  VtermSession s;
  StartProgram(s);
  const auto [filesRow, filesCol] = s.FindText("Files");
  EXPECT_EQ(filesRow, 1);
  // Rows and columns count from 1. The cell after the first letter is sampled because the hot
  // letter has a colour of its own.
  EXPECT_EQ(s.CellBg(1, filesCol + 1), kGrey);  // the bar: black on grey
  EXPECT_EQ(s.CellFg(1, filesCol + 1), kBlack);
  EXPECT_EQ(s.CellFg(1, filesCol), kWhite);  // its hot letter
  struct Case {
    const char* text;
    int row;
    int col;
    int fg;
  };
  const Case cases[] = {
      {"The Perfograph v1.5", 3, 32, kLightGreen},
      {"DataFile:", 4, 29, kLightCyan},
      {"*NoName*", 4, 41, kLightRed},
      {"TEMA Class:", 7, 3, kLightCyan},
      {"Page 1 of 2", 23, 68, kLightRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // This compares the place of the text as a (row, column) pair; the colours are then read at
    // its first cell only.
    EXPECT_EQ(s.FindText(c.text), std::make_pair(c.row, c.col));
    EXPECT_EQ(s.CellFg(c.row, c.col), c.fg);
    EXPECT_EQ(s.CellBg(c.row, c.col), kBlue);
  }
  EXPECT_EQ(s.CellChar(2, 1), U'╔');
  EXPECT_EQ(s.CellFg(2, 1), kLightBlue);
  EXPECT_EQ(s.CellBg(2, 1), kBlue);
  s.Alt('f');
  ASSERT_TRUE(s.WaitForText("Exit")) << s.ScreenText();
  // The letter picks an entry of the open menu, so it must follow the wait for that entry.
  s.TypeText("x");
  EXPECT_EQ(s.WaitForExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(Interactive, CtrlCIsIgnoredAndAClickOnTheMenuLeadsToExit) {
  VtermSession s;
  StartProgram(s);
  s.Ctrl('c');
  // The program gets time to react to the key; checked at once, it could still be running merely
  // because it had not read it yet.
  s.Pump(100);
  EXPECT_TRUE(s.Running());
  const auto [row, col] = s.FindText("Files");
  // Stops the test here, since the click below needs a valid position.
  ASSERT_EQ(row, 1);
  s.Click(row, col + 1);
  ASSERT_TRUE(s.WaitForText("Exit")) << s.ScreenText();
  const auto [exitRow, exitCol] = s.FindText("Exit");
  s.Click(exitRow, exitCol + 1);
  EXPECT_EQ(s.WaitForExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(Interactive, PageDownShowsTheSecondPage) {
  VtermSession s;
  StartProgram(s);
  s.PressKey(VTERM_KEY_PAGEDOWN);
  EXPECT_TRUE(s.WaitForText("Page 2 of 2")) << s.ScreenText();
  s.PressKey(VTERM_KEY_PAGEUP);
  EXPECT_TRUE(s.WaitForText("Page 1 of 2")) << s.ScreenText();
  s.Signal(SIGTERM);
  // With SIGTERM as 15 this is 143, the shell's convention for an end by signal. The terminal must
  // be restored on this path too.
  EXPECT_EQ(s.WaitForExit(), 128 + SIGTERM);
  ExpectTerminalRestored(s);
}

TEST(Interactive, WithoutATerminalPointsAtTheBatchCommands) {
  // The quotes keep a path with spaces in one piece, and 2>&1 is needed because popen reads
  // standard output only.
  const std::string command = std::string("'") + kProgram + "' </dev/null 2>&1";
  FILE* out = popen(command.c_str(), "r");
  ASSERT_NE(out, nullptr);
  std::string text;
  char buf[512];
  while (std::fgets(buf, sizeof buf, out) != nullptr) text += buf;
  // pclose returns a wait status, not the exit code, so it is decoded below.
  const int status = pclose(out);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_NE(text.find("needs a terminal"), std::string::npos) << text;
  EXPECT_NE(text.find("perfograph --help"), std::string::npos) << text;
}

TEST(Interactive, WithoutTermSetRefusesInTheTerminal) {
  VtermSession s;
  // Unlike the test above, this one does have a terminal, so the refusal has to come from TERM
  // alone.
  ASSERT_TRUE(s.Start({kProgram}, {"TERM="}));
  EXPECT_EQ(s.WaitForExit(), 2);
  EXPECT_NE(s.Output().find("needs a terminal"), std::string::npos) << s.Output();
  EXPECT_NE(s.Output().find("perfograph --help"), std::string::npos) << s.Output();
}

}  // namespace
