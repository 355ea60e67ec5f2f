// The ncurses backend on a real terminal emulator: the probe program runs
// under a pseudo-terminal and libvterm shows what it drew, cell by cell.

#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>

#include <string>

#include "platform/term/cell_style.hpp"
#include "support/terminal_checks.hpp"
#include "support/vterm_session.hpp"

namespace perfo::term {
namespace {

using test::ExpectTerminalRestored;
using test::VtermSession;

// The macro must expand to a string. It is the program that the tests here pass to Start, either
// through StartProbe or directly.
constexpr const char* kProbe = PERFO_TERM_PROBE;

// Starts the probe and waits for its first screen.
void StartProbe(VtermSession& s, const std::vector<std::string>& env = {}) {
  // A failed ASSERT returns from this helper alone, not from the calling test. A probe that does
  // not start is therefore reported here first, and the test's own checks then fail as well.
  ASSERT_TRUE(s.Start({kProbe}, env));
  ASSERT_TRUE(s.WaitForText("Probe ready")) << s.ScreenText();
}

// The probe's line for the n-th event it received.
std::string EventLine(int n, const std::string& text) {
  // Builds, for example, "#3 key F1". Because the number is part of the text, a wait for one event
  // cannot be met by an equal event that is still on the screen from before.
  std::string line = "#";
  line += std::to_string(n);
  line += ' ';
  line += text;
  return line;
}

TEST(NcursesTerminal, DrawsTextModeColoursAndLineCharacters) {
  VtermSession s;
  StartProbe(s);
  EXPECT_TRUE(s.AltScreen());
  EXPECT_FALSE(s.CursorVisible());
  // The ready text may reach the emulator before the mouse mode does, so this is waited for
  // instead of being checked at once.
  EXPECT_TRUE(s.WaitUntil([&] { return s.MouseReporting(); }));
  // Row 1 holds one letter per foreground colour on black, A to P in columns 1 to 16. Colour 12,
  // for example, is the M in column 13. Colours are given in text-mode order and CursesColour
  // turns them into the terminal's numbering.
  for (int fg = 0; fg < 16; ++fg) {
    SCOPED_TRACE(fg);
    EXPECT_EQ(s.CellChar(1, 1 + fg), static_cast<char32_t>('A' + fg));
    EXPECT_EQ(s.CellFg(1, 1 + fg), CursesColour(fg));
    EXPECT_EQ(s.CellBg(1, 1 + fg), 0);
  }
  // The eight backgrounds follow in columns 21 to 28 under bright white, so background 4 is in
  // column 25.
  for (int bg = 0; bg < 8; ++bg) {
    SCOPED_TRACE(bg);
    EXPECT_EQ(s.CellBg(1, 21 + bg), CursesColour(bg));
    EXPECT_EQ(s.CellFg(1, 21 + bg), 15);
  }
  // RowText is UTF-8 and substr counts bytes: twelve characters of three bytes each make 36.
  EXPECT_EQ(s.RowText(2).substr(0, 36), "╔═╦╗║─│┬┴╚╝•");
  // 31 is 1 * 16 + 15, background 1 and foreground 15. Text mode numbers blue 1 where curses
  // numbers it 4, hence the 4 expected below.
  EXPECT_EQ(s.CellFg(2, 1), 15);  // attribute 31: white on blue
  EXPECT_EQ(s.CellBg(2, 1), 4);
  EXPECT_EQ(s.CellChar(25, 80), U'Z');  // the last cell too
  EXPECT_EQ(s.CellBg(25, 80), 7);
  EXPECT_TRUE(s.ScreenContains("adapter 4"));
  // xterm can take the exact text-mode palette: blue (curses 4) is 0000AA,
  // brown (curses 3) has half green.
  EXPECT_NE(s.Output().find("4;4;rgb:00/00/AA"), std::string::npos);
  EXPECT_NE(s.Output().find("4;3;rgb:AA/55/00"), std::string::npos);
  s.TypeText("q");
  // The exit has to be waited for before the terminal is examined, since the restoring output is
  // written while the probe ends.
  EXPECT_EQ(s.WaitForExit(), 0);
  ExpectTerminalRestored(s);
}

TEST(NcursesTerminal, DeliversKeysAndClicks) {
  struct Case {
    const char* name;
    std::function<void(VtermSession&)> act;
    const char* event;
  };
  // All cases run in one session, so the event numbers count on through the table. An event that
  // is lost or reported twice shifts the numbers of the cases after it and makes them fail too.
  const Case cases[] = {
      {"page up", [](VtermSession& s) { s.PressKey(VTERM_KEY_PAGEUP); }, "key PageUp"},
      {"page down", [](VtermSession& s) { s.PressKey(VTERM_KEY_PAGEDOWN); }, "key PageDown"},
      {"f1", [](VtermSession& s) { s.PressFunctionKey(1); }, "key F1"},
      {"f10", [](VtermSession& s) { s.PressFunctionKey(10); }, "key F10"},
      {"tab", [](VtermSession& s) { s.PressKey(VTERM_KEY_TAB); }, "key Tab"},
      {"shift tab", [](VtermSession& s) { s.PressKey(VTERM_KEY_TAB, VTERM_MOD_SHIFT); },
       "key BackTab"},
      {"enter", [](VtermSession& s) { s.PressKey(VTERM_KEY_ENTER); }, "key Enter"},
      {"escape", [](VtermSession& s) { s.PressKey(VTERM_KEY_ESCAPE); }, "key Escape"},
      {"up", [](VtermSession& s) { s.PressKey(VTERM_KEY_UP); }, "key Up"},
      {"down", [](VtermSession& s) { s.PressKey(VTERM_KEY_DOWN); }, "key Down"},
      {"left", [](VtermSession& s) { s.PressKey(VTERM_KEY_LEFT); }, "key Left"},
      {"right", [](VtermSession& s) { s.PressKey(VTERM_KEY_RIGHT); }, "key Right"},
      {"backspace", [](VtermSession& s) { s.PressKey(VTERM_KEY_BACKSPACE); }, "key Backspace"},
      {"delete", [](VtermSession& s) { s.PressKey(VTERM_KEY_DEL); }, "key Delete"},
      {"home", [](VtermSession& s) { s.PressKey(VTERM_KEY_HOME); }, "key Home"},
      {"end", [](VtermSession& s) { s.PressKey(VTERM_KEY_END); }, "key End"},
      {"letter", [](VtermSession& s) { s.TypeText("7"); }, "char 7"},
      {"non-ascii", [](VtermSession& s) { s.TypeText("ä"); }, "char ä"},
      {"alt letter", [](VtermSession& s) { s.Alt('f'); }, "char f alt"},
      {"ctrl c is no key",
       [](VtermSession& s) {
         // Ctrl-C must give no event. The letter typed after it shows this: as the twentieth case
         // it has to be "#20 char a", and a reported Ctrl-C would have taken that number.
         s.Ctrl('c');
         s.TypeText("a");
       },
       "char a"},
      {"click", [](VtermSession& s) { s.Click(10, 20); }, "click 10 20 1"},
      {"click in the corner", [](VtermSession& s) { s.Click(25, 80); }, "click 25 80 1"},
      {"right click", [](VtermSession& s) { s.Click(3, 4, 3); }, "click 3 4 3"},
  };
  VtermSession s;
  StartProbe(s);
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.act(s);
    std::string line = EventLine(++n, c.event);
    // The space closes the text. Without it "#3 key F1" would also accept "#3 key F10", and "char
    // f" would accept "char f alt".
    line += ' ';
    EXPECT_TRUE(s.WaitForTextAt(5, 1, line)) << s.RowText(5);
  }
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, EscapeThenLetterSlowlyIsTwoKeys) {
  VtermSession s;
  StartProbe(s);
  s.PressKey(VTERM_KEY_ESCAPE);
  // Escape must be reported before the letter is sent. Sent together, the bytes Esc and f are what
  // Alt+f sends, and the probe would see one key instead of two.
  ASSERT_TRUE(s.WaitForTextAt(5, 1, EventLine(1, "key Escape")));
  s.TypeText("f");
  EXPECT_TRUE(s.WaitForTextAt(5, 1, EventLine(2, "char f ")));
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, AltWithTheEighthBitIsAltWhereTheLocaleIsAscii) {
  struct Case {
    const char* name;
    const char* lang;
    const char* bytes;
    const char* event;
  };
  // Alt sets the top bit here: f is 0x66 and becomes 0xE6, F is 0x46 and becomes 0xC6. In UTF-8
  // the letter U+00E6 is the two bytes C3 A6 and must stay a plain character. The literal "\x1b"
  // "f" is split because f is a hex digit and would otherwise be read as part of the escape.
  const Case cases[] = {
      {"ascii locale, eighth bit", "LANG=C", "\xE6", "char f alt"},
      {"ascii locale, Esc first", "LANG=C", "\x1b" "f", "char f alt"},
      {"ascii locale, eighth bit on a capital", "LANG=C", "\xC6", "char F alt"},
      {"utf-8 locale, the same key is a letter of its own", "LANG=C.UTF-8", "\xC3\xA6",
       "char \u00E6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The locale is passed when the probe starts, so each case needs a session of its own, and its
    // events count from 1 again.
    VtermSession s;
    StartProbe(s, {c.lang});
    s.SendBytes(c.bytes);
    std::string line = EventLine(1, c.event);
    line += ' ';
    EXPECT_TRUE(s.WaitForTextAt(5, 1, line)) << s.RowText(5);
    // Nothing was held back waiting for the rest of a character.
    s.TypeText("7");
    EXPECT_TRUE(s.WaitForTextAt(5, 1, EventLine(2, "char 7 "))) << s.RowText(5);
    s.TypeText("q");
    EXPECT_EQ(s.WaitForExit(), 0);
  }
}

TEST(NcursesTerminal, MetaSendsEscapeIsOnWhileRunningAndTheTerminalsOwnSettingComesBack) {
  struct Case {
    const char* name;
    std::function<void(VtermSession&)> end;
  };
  const Case cases[] = {
      {"quit", [](VtermSession& s) { s.TypeText("q"); }},
      {"sigterm", [](VtermSession& s) { s.Signal(SIGTERM); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VtermSession s;
    StartProbe(s);
    // The output up to the first screen is copied, so that the search below proves that the mode
    // was switched on at the start and not at some later time.
    const std::string started = s.Output();
    // The s form saves the terminal's own setting and the h form then switches the mode on. In the
    // other order the saved value would be the probe's own.
    const std::size_t on = started.find("\x1b[?1036s\x1b[?1036h");
    EXPECT_NE(on, std::string::npos);
    c.end(s);
    // The exit code is left unchecked because it differs between the cases: 0 after q, 128 +
    // SIGTERM after the signal.
    s.WaitForExit();
    const std::string& all = s.Output();
    const std::size_t back = all.rfind("\x1b[?1036r");
    ASSERT_NE(back, std::string::npos);
    // If the switching on was not found, `on` is npos, the largest value, and this check fails
    // too.
    EXPECT_GT(back, on);
    // The eight-bit meta mode of xterm is never switched on.
    EXPECT_EQ(all.find("\x1b[?1034h"), std::string::npos);
  }
}

TEST(NcursesTerminal, SmallWindowAsksForALargerOneAndRedrawsWhenResized) {
  VtermSession s;
  StartProbe(s);
  // Resize takes rows first, whereas the message names columns first: 20 rows by 60 columns read
  // "60 x 20".
  s.Resize(20, 60);
  ASSERT_TRUE(s.WaitForText("Please make this window larger:")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForText("this window has 60 x 20."));
  EXPECT_FALSE(s.ScreenContains("Probe ready"));
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText("Probe ready")) << s.ScreenText();
  EXPECT_FALSE(s.ScreenContains("larger"));
  // The redraw must bring back colours as well as text. Column 13 holds foreground 12.
  EXPECT_EQ(s.CellFg(1, 13), CursesColour(12));
  EXPECT_EQ(s.CellChar(25, 80), U'Z');
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, LargerWindowShowsTheScreenAtTheTopLeft) {
  // 30 rows by 100 columns. The probe's 25 x 80 screen is neither centred nor stretched, so cell
  // and click positions stay the same as in an exact fit.
  VtermSession s(30, 100);
  StartProbe(s);
  EXPECT_EQ(s.CellChar(25, 80), U'Z');
  s.Click(5, 6);
  EXPECT_TRUE(s.WaitForTextAt(5, 1, EventLine(1, "click 5 6 1")));
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, SuspendedScreenTakesListingLinesAndOnlyAKeyEndsTheWait) {
  VtermSession s;
  StartProbe(s);
  s.TypeText("l");
  ASSERT_TRUE(s.WaitForTextAt(1, 1, "listing line 1")) << s.ScreenText();
  EXPECT_TRUE(s.WaitForTextAt(2, 1, "listing line 2"));
  // A terminal's answer to a query and a mouse click are no key press.
  s.SendBytes("\x1b[?1;2c");
  s.Click(4, 4);
  // That nothing happens can only be seen by giving it time: a wait that ended wrongly would have
  // redrawn the probe's screen by now.
  s.Pump(150);
  EXPECT_TRUE(s.ScreenContains("listing line 1"));
  s.TypeText("k");
  // The number is 1, so neither the terminal's answer, the click nor the key that ended the wait
  // was passed on as an event.
  ASSERT_TRUE(s.WaitForTextAt(5, 1, EventLine(1, "resumed"))) << s.ScreenText();
  EXPECT_TRUE(s.ScreenContains("Probe ready"));
  EXPECT_FALSE(s.ScreenContains("listing"));
  EXPECT_EQ(s.CellFg(1, 2), CursesColour(1));
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, APicturesWaitEndsAtEveryResize) {
  VtermSession s;
  StartProbe(s);
  s.TypeText("p");
  ASSERT_TRUE(s.WaitForText("picture")) << s.ScreenText();
  s.Resize(20, 70);
  // Each resize is seen to be handled before the next one is made. Two in quick succession could
  // be noticed as one, and the count of 2 below would not be reached.
  ASSERT_TRUE(s.WaitForText("resized 1")) << s.ScreenText();
  s.Resize(25, 80);
  ASSERT_TRUE(s.WaitForText("resized 2")) << s.ScreenText();
  s.Click(3, 3);  // no key
  s.TypeText("k");
  EXPECT_TRUE(s.WaitForTextAt(5, 1, EventLine(1, "pictured 2"))) << s.ScreenText();
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, WaitForKeyIgnoresClicks) {
  VtermSession s;
  StartProbe(s);
  s.TypeText("w");
  ASSERT_TRUE(s.WaitForTextAt(5, 1, EventLine(1, "waiting")));
  s.Click(9, 9);
  s.Pump(100);
  // The next event below is number 2, which also shows that the click was not kept and delivered
  // later.
  EXPECT_TRUE(s.ScreenContains("waiting"));
  s.PressKey(VTERM_KEY_ENTER);
  EXPECT_TRUE(s.WaitForTextAt(5, 1, EventLine(2, "waited")));
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, ABurstOfPresentsEndsOnTheLatestScreenWithLittleOutput) {
  VtermSession s;
  StartProbe(s);
  // Measured after the first screen, so the cost of starting up does not count towards the limit.
  const std::size_t before = s.Output().size();
  s.TypeText("m");
  ASSERT_TRUE(s.WaitForTextAt(5, 1, EventLine(1, "burst"))) << s.ScreenText();
  // The last count has to arrive although many before it may be skipped. The limit below allows
  // about two bytes per present, too few to send each count.
  EXPECT_TRUE(s.WaitForTextAt(7, 1, "m 100000 "));
  // Sent after every present, 100,000 counts would be about a megabyte.
  EXPECT_LT(s.Output().size() - before, 200000u);
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, ATextLeftAloneReachesTheTerminalWhileTheProgramWorks) {
  VtermSession s;
  StartProbe(s);
  s.TypeText("s");
  // The probe works for 1.5 s after presenting "working" without
  // presenting again or reading input.
  EXPECT_TRUE(s.WaitForTextAt(5, 1, EventLine(2, "working"), 1200)) << s.RowText(5);
  EXPECT_TRUE(s.WaitForTextAt(5, 1, EventLine(3, "worked")));
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, GivesTheTerminalBackHoweverTheRunEnds) {
  struct Case {
    const char* name;
    std::function<void(VtermSession&)> end;
    int exitCode;
  };
  // A run ended by a signal counts as 128 plus the signal's number, so SIGTERM (15) gives 143. An
  // uncaught exception ends in abort and so in SIGABRT. The 3 of the exit case differs from the 0
  // of a normal quit.
  const Case cases[] = {
      {"sigterm", [](VtermSession& s) { s.Signal(SIGTERM); }, 128 + SIGTERM},
      {"sighup", [](VtermSession& s) { s.Signal(SIGHUP); }, 128 + SIGHUP},
      {"exit", [](VtermSession& s) { s.TypeText("Q"); }, 3},
      {"uncaught exception", [](VtermSession& s) { s.TypeText("x"); }, 128 + SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VtermSession s;
    StartProbe(s);
    // Without this check a probe that never took over the screen would pass the test for giving it
    // back.
    ASSERT_TRUE(s.AltScreen());
    c.end(s);
    EXPECT_EQ(s.WaitForExit(), c.exitCode);
    ExpectTerminalRestored(s);
  }
}

TEST(NcursesTerminal, NonUtf8LocaleDrawsLinesInAscii) {
  VtermSession s;
  StartProbe(s, {"LANG=C"});
  // The same twelve characters as in the UTF-8 test, now one byte each: corners and joins become
  // +, double and single horizontals = and -, both verticals |, and the bullet *.
  EXPECT_EQ(s.RowText(2).substr(0, 12), "+=++|-|++++*");
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, EightColourTerminalDrawsTheBrightHalfBold) {
  VtermSession s;
  StartProbe(s, {"TERM=xterm"});  // eight colours, 64 pairs
  for (int fg = 0; fg < 16; ++fg) {
    SCOPED_TRACE(fg);
    // The low three bits choose the colour and bold stands for the fourth: 12 is drawn as 4 in
    // bold, and 8 as black in bold.
    EXPECT_EQ(s.CellFg(1, 1 + fg), CursesColour(fg & 7));
    EXPECT_EQ(s.CellBold(1, 1 + fg), fg >= 8);
    EXPECT_EQ(s.CellBg(1, 1 + fg), 0);
    // Dark grey on black would be black on black where bold does not brighten.
    EXPECT_EQ(s.CellUnderline(1, 1 + fg), fg == 8);
  }
  // Only a character is underlined: blanks and frames in such a colour would
  // draw lines across every window filled with it.
  EXPECT_FALSE(s.CellUnderline(4, 1));
  EXPECT_FALSE(s.CellUnderline(4, 2));
  EXPECT_TRUE(s.CellUnderline(4, 3));
  EXPECT_EQ(s.CellBg(1, 21 + 4), CursesColour(4));
  EXPECT_TRUE(s.ScreenContains("adapter 4"));
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, TerminalWithoutColoursReportsNoAdapter) {
  VtermSession s;
  StartProbe(s, {"TERM=vt100"});
  EXPECT_TRUE(s.ScreenContains("adapter 0"));
  // Column 2 is blue on a colour terminal. Here the cell must report -1, which is no palette
  // index.
  EXPECT_EQ(s.CellFg(1, 2), -1);
  s.TypeText("q");
  EXPECT_EQ(s.WaitForExit(), 0);
}

TEST(NcursesTerminal, RefusesWhatItCannotDrive) {
  struct Case {
    const char* name;
    const char* env;
    const char* why;
  };
  const Case cases[] = {
      {"no TERM", "TERM=", "TERM is not set"},
      {"dumb", "TERM=dumb", "dumb"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VtermSession s;
    // Start is called directly because StartProbe would wait for a first screen, and a refusing
    // probe exits with a message instead.
    ASSERT_TRUE(s.Start({kProbe}, {c.env}));
    EXPECT_EQ(s.WaitForExit(), 2);
    EXPECT_NE(s.Output().find(c.why), std::string::npos) << s.Output();
  }
}

}  // namespace
}  // namespace perfo::term
