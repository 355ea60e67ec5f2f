// The dialog shapes: window, texts, buttons and hot letters, and which keys
// end their waits.

#include "shell/dialogs.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "shell_fixture.hpp"

namespace perfo::shell::test {
namespace {

// Centred as the kit centres: column 50 \ 2 - length \ 2 inside the frame.
int CentreCol(const std::string& text) {
  return 25 - static_cast<int>(kit::DecodeUtf8(text).size()) / 2;
}

void ExpectCentred(const kit::Screen& s, int row, const std::string& text) {
  SCOPED_TRACE(text);
  const int length = static_cast<int>(kit::DecodeUtf8(text).size());
  EXPECT_EQ(DialogRow(s, row, CentreCol(text), length), text);
  EXPECT_EQ(s.AttributeAt(row + 5, CentreCol(text) + 15), kDialogAttr);
}

// A push button: the label one cell right of its column, white on blue, the
// hot letter yellow on blue.
void ExpectButton(const kit::Screen& s, int row, int col, const std::string& label, int hotIndex) {
  SCOPED_TRACE(label);
  EXPECT_EQ(DialogRow(s, row, col + 1, static_cast<int>(label.size())), label);
  for (int i = 0; i < static_cast<int>(label.size()); ++i) {
    EXPECT_EQ(s.AttributeAt(row + 5, col + 16 + i), i == hotIndex ? kButtonHotAttr : kButtonAttr)
        << i;
  }
}

bool Focused(const kit::Screen& s, int row, int col) { return DialogRow(s, row, col, 1) == "►"; }

void ExpectDialogWindow(const kit::Screen& s, int rows) {
  EXPECT_EQ(s.RowText(5, 15, 1), "╔");
  EXPECT_EQ(s.RowText(5, 64, 1), "╗");
  EXPECT_EQ(s.RowText(5 + rows - 1, 15, 1), "╚");
  EXPECT_EQ(s.AttributeAt(5, 15), kDialogAttr);
  EXPECT_EQ(s.AttributeAt(7, 30), kDialogAttr);
}

TEST(QuestionBox, OverwriteWarningOpensOnAbortAndIgnoresEsc) {
  ShellFixture f;
  bool checked = false;
  f.terminal.Check([&](const kit::Screen& s) {
    checked = true;
    ExpectDialogWindow(s, 14);
    ExpectCentred(s, 2, "*** OVERWRITE WARNING ***");
    ExpectCentred(s, 4, "/jobs/HX.PFG");
    ExpectCentred(s, 6, "*** File Already Exists ***");
    ExpectCentred(s, 7, "Do You Really Want to Overwrite it?");
    ExpectButton(s, 10, 9, "Overwrite", 0);
    ExpectButton(s, 10, 36, "Abort", 0);
    EXPECT_TRUE(Focused(s, 10, 36));
    EXPECT_FALSE(Focused(s, 10, 9));
  });
  f.terminal.Press(kit::Key::Escape).Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "*** OVERWRITE WARNING ***");
  });
  // A reflexive Enter takes the focused "Abort".
  f.terminal.Press(kit::Key::Enter);
  EXPECT_FALSE(ConfirmOverwrite(f.shell.kit, "/jobs/HX.PFG"));
  EXPECT_TRUE(checked);
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  f.terminal.Type("o");
  EXPECT_TRUE(ConfirmOverwrite(f.shell.kit, "/jobs/HX.PFG"));
}

TEST(QuestionBox, APathTooLongForTheWindowShowsItsEnd) {
  struct Case {
    const char* name;
    std::string path;
    std::string shown;
  };
  const std::string dirs = "/home/designer/exchangers/2026/";  // 31 columns
  const Case cases[] = {
      {"short", "/jobs/HX.PFG", "/jobs/HX.PFG"},
      {"exactly the window's width", dirs + std::string(13, 'w') + ".PFG",
       dirs + std::string(13, 'w') + ".PFG"},
      {"one column more", dirs + "x" + std::string(13, 'w') + ".PFG",
       "~" + dirs.substr(2) + "x" + std::string(13, 'w') + ".PFG"},
      {"deep", dirs + dirs + dirs + "EXCHANGER-101.PFG",
       "~" + (dirs + dirs).substr(32) + "EXCHANGER-101.PFG"},
      {"not ASCII", dirs + "Wärmetauscher/Rohrböden/Übersicht-12.PFG",
       "~s/2026/Wärmetauscher/Rohrböden/Übersicht-12.PFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LE(kit::DecodeUtf8(c.shown).size(), 48u);
    ShellFixture f;
    f.terminal.Check([&](const kit::Screen& s) {
      ExpectCentred(s, 4, c.shown);
      ExpectCentred(s, 2, "*** OVERWRITE WARNING ***");
    });
    f.terminal.Type("a");
    EXPECT_FALSE(ConfirmOverwrite(f.shell.kit, c.path));
    EXPECT_EQ(f.terminal.pending(), 0u);
  }
}

TEST(QuestionBox, AnswersByHotLetterArrowsAndClick) {
  struct Case {
    const char* name;
    std::function<void(kit::ScriptedTerminal&)> keys;
    int answer;
  };
  const Case cases[] = {
      {"hot letter Y", [](kit::ScriptedTerminal& t) { t.Type("y"); }, 1},
      {"hot letter N", [](kit::ScriptedTerminal& t) { t.Type("N"); }, 2},
      {"Enter on the first button", [](kit::ScriptedTerminal& t) { t.Press(kit::Key::Enter); }, 1},
      {"Right then Enter",
       [](kit::ScriptedTerminal& t) { t.Press(kit::Key::Right).Press(kit::Key::Enter); }, 2},
      {"click on NO", [](kit::ScriptedTerminal& t) { t.Click(15, 53); }, 2},
      {"Esc, F1 and PgDn are ignored",
       [](kit::ScriptedTerminal& t) {
         t.Press(kit::Key::Escape).Press(kit::Key::F1).Press(kit::Key::PageDown).Type("y");
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    Question q;
    q.lines = {{2, "Tube Pitch will be calculated according"},
               {3, "to TEMA Section R-2.5"},
               {5, "Will a mechanical cleaning device be used?"}};
    q.first = "YES";
    q.firstHot = U'Y';
    q.second = "NO";
    q.secondHot = U'N';
    f.terminal.Check([](const kit::Screen& s) {
      ExpectCentred(s, 2, "Tube Pitch will be calculated according");
      ExpectCentred(s, 3, "to TEMA Section R-2.5");
      ExpectCentred(s, 5, "Will a mechanical cleaning device be used?");
      ExpectButton(s, 10, 9, "YES", 0);
      ExpectButton(s, 10, 36, "NO", 0);
    });
    c.keys(f.terminal);
    EXPECT_EQ(QuestionBox(f.shell.kit, q), c.answer);
    EXPECT_EQ(f.terminal.pending(), 0u);
  }
}

// In a number field a plain letter is typing, the Cancel button's hot
// letter too; a button's hot letter needs Alt there, and works plain once
// a button has the focus.
TEST(RunOkCancel, ALetterInAFieldIsTypingAndAltPicksTheButton) {
  struct Case {
    const char* name;
    std::function<void(kit::ScriptedTerminal&)> keys;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"1c then Ok",
       [](kit::ScriptedTerminal& t) { t.Type("1c").Press(kit::Key::Tab).Press(kit::Key::Enter); },
       true, 1},
      {"a letter alone",
       [](kit::ScriptedTerminal& t) { t.Type("2o").Press(kit::Key::Tab).Press(kit::Key::Enter); },
       true, 2},
      {"Alt+C cancels", [](kit::ScriptedTerminal& t) { t.Type("3").Alt(U'c'); }, false, 0},
      {"Alt+O takes the value", [](kit::ScriptedTerminal& t) { t.Type("4").Alt(U'o'); }, true, 4},
      {"plain C on a button cancels",
       [](kit::ScriptedTerminal& t) { t.Type("5").Press(kit::Key::Tab).Type("c"); }, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    OpenDialogWindow(f.shell.kit, kDialogWindow, 10);
    f.shell.kit.CreateField(
        1, {.row = 4, .col = 20, .width = 8, .decimals = 2, .type = kit::FieldType::Double});
    double value = 0;
    c.keys(f.terminal);
    const bool ok = RunOkCancel(f.shell.kit, kDialogWindow, 1, 7, {&value});
    EXPECT_EQ(ok, c.ok);
    if (ok) {
      EXPECT_EQ(value, c.value);
    }
    EXPECT_EQ(f.terminal.pending(), 0u);
  }
}

TEST(DestinationChooser, FourWayFormAndEscCancels) {
  ShellFixture f;
  f.terminal.Check([](const kit::Screen& s) {
    ExpectDialogWindow(s, 14);
    ExpectCentred(s, 2, "Tube Holes Coordinates Can Be");
    ExpectCentred(s, 3, "Sent To Any Of The Following:");
    ExpectCentred(s, 12, "Press ESC To Cancel");
    ExpectButton(s, 6, 9, "LPT1", 3);
    ExpectButton(s, 6, 36, "LPT2", 3);
    ExpectButton(s, 9, 9, "FILE", 0);
    ExpectButton(s, 9, 36, "SCREEN", 0);
  });
  f.terminal.Press(kit::Key::Escape);
  EXPECT_EQ(DestinationChooser(f.shell.kit, "Tube Holes Coordinates Can Be",
                               "Sent To Any Of The Following:", true),
            Destination::Cancelled);
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  struct Case {
    const char* keys;
    Destination answer;
  };
  for (const Case& c : {Case{"1", Destination::Lpt1}, Case{"2", Destination::Lpt2},
                        Case{"f", Destination::File}, Case{"S", Destination::Screen}}) {
    SCOPED_TRACE(c.keys);
    f.terminal.Type(c.keys);
    EXPECT_EQ(DestinationChooser(f.shell.kit, "a", "b", true), c.answer);
  }
}

TEST(DestinationChooser, TwoWayFormHasNoFileOrScreen) {
  ShellFixture f;
  f.terminal.Check([](const kit::Screen& s) {
    ExpectCentred(s, 2, "TubeSheet Design Data Can Be");
    ExpectCentred(s, 3, "Sent To One Of The Following:");
    ExpectCentred(s, 10, "Press ESC To Cancel");
    ExpectButton(s, 6, 9, "LPT1", 3);
    ExpectButton(s, 6, 36, "LPT2", 3);
    EXPECT_EQ(Trim(DialogRow(s, 9)), "");
  });
  // "F" and "S" choose nothing here.
  f.terminal.Type("fs2");
  EXPECT_EQ(DestinationChooser(f.shell.kit, "TubeSheet Design Data Can Be",
                               "Sent To One Of The Following:", false),
            Destination::Lpt2);
}

TEST(MessageBox, SufficiencyMessageInElevenRows) {
  ShellFixture f;
  f.terminal.Check([](const kit::Screen& s) {
    ExpectDialogWindow(s, 11);
    EXPECT_EQ(s.RowText(15, 15, 1), "╚");
    ExpectCentred(s, 2, "Insufficient Data To Complete");
    ExpectCentred(s, 3, "Selected Option.");
    ExpectCentred(s, 5, "Add Required Data Before");
    ExpectCentred(s, 6, "Selecting This Option Again.");
    ExpectButton(s, 8, 22, "Ok", -1);
  });
  // Esc does not close it; Enter on "Ok" does.
  f.terminal.Press(kit::Key::Escape).Press(kit::Key::Enter);
  EXPECT_FALSE(CheckSufficientData(f.shell));
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(MessageBox, ALongLineWidensTheWindowToWhatItNeeds) {
  ShellFixture f;
  const std::string text = "Pattern too large: about 58039740860889 tube holes";
  f.terminal.Check([&](const kit::Screen& s) {
    // 50 characters and a blank each side inside the frame: 54 columns,
    // centred on the screen.
    EXPECT_EQ(s.RowText(5, 14, 1), "╔");
    EXPECT_EQ(s.RowText(5, 67, 1), "╗");
    EXPECT_EQ(s.RowText(15, 14, 1), "╚");
    EXPECT_EQ(s.RowText(8, 16, 50), text);
    EXPECT_EQ(s.RowText(8, 15, 1), " ");
    EXPECT_EQ(s.RowText(8, 66, 1), " ");
    EXPECT_EQ(s.RowText(13, 39, 2), "Ok");  // in the middle, as in the narrow window
  });
  f.terminal.Press(kit::Key::Enter);
  MessageBox(f.shell.kit, 11, {{3, text}}, 8);
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(MessageBox, ALineLongerThanTheScreenWrapsAtBlanks) {
  ShellFixture f;
  std::string text;
  for (int i = 1; i <= 30; ++i) text += "word" + std::to_string(i) + " ";
  text += "end";
  f.terminal.Check([&](const kit::Screen& s) {
    // The whole screen's width; the text on rows 3 and 4 (and 5) of the
    // window, every word in order, the second line moving down by one.
    EXPECT_EQ(s.RowText(5, 1, 1), "╔");
    EXPECT_EQ(s.RowText(5, 80, 1), "╗");
    std::string shown;
    int rows = 0;
    for (int row = 8; row <= 11; ++row) {
      const std::string line = Trim(s.RowText(row, 2, 78));
      if (line.empty() || line == "Second line") continue;
      EXPECT_LE(kit::DecodeUtf8(line).size(), 76u);
      shown += (shown.empty() ? "" : " ") + line;
      ++rows;
    }
    EXPECT_EQ(shown, text);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(Trim(s.RowText(5 + 5 + rows - 1, 2, 78)), "Second line");
  });
  f.terminal.Press(kit::Key::Enter);
  MessageBox(f.shell.kit, 11, {{3, text}, {5, "Second line"}}, 8);
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(ProgressWindow, PleaseWaitThenDoneAndOk) {
  ShellFixture f;
  ProgressWindow window(f.shell.kit,
                        {{2, "Printing Tube Hole Coordinate"}, {3, "listing to:"}, {4, "LPT1"}});
  {
    const kit::Screen& s = f.Screen();
    ExpectCentred(s, 2, "Printing Tube Hole Coordinate");
    ExpectCentred(s, 3, "listing to:");
    ExpectCentred(s, 4, "LPT1");
    ExpectCentred(s, 6, "Please Wait...");
    EXPECT_EQ(Trim(DialogRow(s, 8)), "");
  }
  f.terminal.Check([](const kit::Screen& s) {
    ExpectCentred(s, 8, "Done...");
    ExpectButton(s, 11, 22, "Ok", -1);
  });
  f.terminal.Press(kit::Key::Enter);
  window.Done();
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
}

TEST(Dialogs, ASecondDialogClosesTheFirst) {
  ShellFixture f;
  ProgressWindow left(f.shell.kit, {{2, "Sorting Tube Pattern For"}});
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "*** OVERWRITE WARNING ***");
    EXPECT_EQ(Trim(DialogRow(s, 6)), "*** File Already Exists ***");
  });
  f.terminal.Type("a");
  EXPECT_FALSE(ConfirmOverwrite(f.shell.kit, "X"));
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
}

}  // namespace
}  // namespace perfo::shell::test
