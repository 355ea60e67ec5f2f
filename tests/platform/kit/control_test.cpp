#include "platform/kit/control.hpp"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/kit/kit.hpp"
#include "support/scripted_terminal.hpp"

namespace perfo::kit {
namespace {

TEST(FormatFieldText, PointAtWidthLessDecimals) {
  struct Case {
    const char* name;
    double value;
    int width, decimals;
    const char* text;
  };
  const Case cases[] = {
      {"two digits before the point", 12.5, 9, 4, "  12.5000"},
      {"zero", 0, 9, 4, "   0.0000"},
      {"negative in 8 wide", -3.25, 8, 4, " -3.2500"},
      {"rounded to the decimals", 1234.56789, 9, 4, "1234.5679"},
      {"three wide integer", 7, 3, 0, "  7"},
      {"two wide integer full", 12, 2, 0, "12"},
      {"too many digits drop decimals", 12345.5, 9, 4, "12345.500"},
      {"whole part too wide", 123456789012.0, 9, 4, "*********"},
      {"tiny negative shows no sign", -0.00001, 9, 4, "   0.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FormatFieldText(c.value, c.width, c.decimals), c.text);
  }
}

TEST(ReadFieldText, RoundsIntegersAndNarrowsSingles) {
  struct Case {
    const char* text;
    FieldType type;
    std::optional<double> value;
  };
  const Case cases[] = {
      {"12.6", FieldType::Integer, 13.0},
      {"2.5", FieldType::Integer, 2.0},  // halves to even
      {"-3.5", FieldType::Integer, -4.0},
      {"32767.4", FieldType::Integer, 32767.0},
      {"40000", FieldType::Integer, std::nullopt},
      {"-32769", FieldType::Integer, std::nullopt},
      {"0.1", FieldType::Single, static_cast<double>(0.1f)},
      {"0.1", FieldType::Double, 0.1},
      {" 1 2.5 ", FieldType::Double, 12.5},
      {"", FieldType::Double, 0.0},
      {"-", FieldType::Double, 0.0},
      {".", FieldType::Single, 0.0},
      {"1-2", FieldType::Double, 1.0},
      {"1e400", FieldType::Double, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadFieldText(c.text, c.type), c.value);
  }
}

// A page of fields and choice groups like an input page, on a scripted terminal.
class KitControls : public ::testing::Test {
 protected:
  void SetUp() override {
    kit.CreateWindow(2, {.rows = 23, .cols = 80, .attr = 25, .border = 2, .shadow = 0});
    kit.CreateRadio(1, {.row = 5, .col = 14, .hotAttr = 28, .helpTopic = 1, .group = 1});
    kit.CreateRadio(2, {.row = 5, .col = 23, .hotAttr = 28, .helpTopic = 1, .group = 1});
    kit.CreateRadio(3, {.row = 5, .col = 32, .hotAttr = 28, .helpTopic = 1, .group = 1});
    kit.CreateField(4, {.row = 7,
                        .col = 29,
                        .width = 9,
                        .decimals = 4,
                        .attr = 28,
                        .focusAttr = 120,
                        .helpTopic = 2,
                        .type = FieldType::Double});
    kit.CreateField(5, {.row = 11,
                        .col = 35,
                        .width = 3,
                        .decimals = 0,
                        .attr = 28,
                        .focusAttr = 120,
                        .helpTopic = 4,
                        .type = FieldType::Integer});
    kit.CreateField(6, {.row = 13,
                        .col = 30,
                        .width = 8,
                        .decimals = 4,
                        .attr = 28,
                        .focusAttr = 120,
                        .helpTopic = 5,
                        .type = FieldType::Single});
    kit.CreateRadio(7, {.row = 17, .col = 24, .hotAttr = 28, .helpTopic = 11, .group = 2});
    kit.CreateRadio(8, {.row = 17, .col = 42, .hotAttr = 28, .helpTopic = 11, .group = 2});
    kit.BindControls({&tema, &diameter, &count, &holeDia, &pattern});
    kit.DrawControls();
    kit.ShowWindow(2, 2, 1, 23, 80);
  }
  // Runs the queued keys up to an idle tick.
  void Run() {
    term.Idle();
    ASSERT_EQ(kit.WaitForEvent().kind, EventKind::Idle);
  }
  int Focus() { return kit.FindWindow(2)->focus(); }
  std::string FieldText(int row, int col, int width) {
    return kit.screen().RowText(row + 2, col + 1, width);
  }

  ScriptedTerminal term;
  Kit kit{term};
  std::int16_t tema = 0;
  double diameter = 12.5;
  std::int16_t count = 8;
  float holeDia = 0.75f;
  std::int16_t pattern = 2;
};

TEST_F(KitControls, FieldsShowTheirSlotsInTheirColours) {
  EXPECT_EQ(FieldText(7, 29, 9), "  12.5000");
  EXPECT_EQ(FieldText(11, 35, 3), "  8");
  EXPECT_EQ(FieldText(13, 30, 8), "  0.7500");
  EXPECT_EQ(kit.screen().AttributeAt(7 + 2, 29 + 1), 28);
  // The focus is on the first control: the choice group, not a field.
  EXPECT_EQ(Focus(), 1);
  term.Press(Key::Tab);
  Run();
  EXPECT_EQ(Focus(), 4);
  EXPECT_EQ(kit.screen().AttributeAt(7 + 2, 29 + 1), 120);
  EXPECT_EQ(kit.HelpTopic(), 2);
  // The cursor sits on the field's last cell, and follows the caret.
  EXPECT_EQ(kit.screen().CursorRow(), 7 + 2);
  EXPECT_EQ(kit.screen().CursorCol(), 29 + 1 + 8);
  term.Press(Key::Home);
  Run();
  EXPECT_EQ(kit.screen().CursorCol(), 29 + 1 + 2);  // "12.5000" right-aligned in 9
}

TEST_F(KitControls, RadioGroupHoldingZeroShowsAndStoresTheFirst) {
  EXPECT_EQ(tema, 1);
  const Screen& s = kit.screen();
  EXPECT_EQ(s.RowText(5 + 2, 14 + 1, 3), "(•)");
  EXPECT_EQ(s.RowText(5 + 2, 23 + 1, 3), "( )");
  EXPECT_EQ(s.AttributeAt(5 + 2, 15 + 1), 25);
  EXPECT_EQ(s.RowText(17 + 2, 42 + 1, 3), "(•)");  // pattern 2
}

TEST_F(KitControls, ArrowsMoveTheChoiceAndReportIt) {
  term.Press(Key::Down);
  EXPECT_EQ(kit.WaitForEvent(), (Event{EventKind::Button, 2}));
  EXPECT_EQ(tema, 2);
  EXPECT_EQ(kit.screen().RowText(5 + 2, 23 + 1, 3), "(•)");
  term.Press(Key::Up).Press(Key::Up);
  EXPECT_EQ(kit.WaitForEvent().kind, EventKind::Button);
  EXPECT_EQ(kit.WaitForEvent(), (Event{EventKind::Button, 3}));  // wrapped round within the group
  EXPECT_EQ(tema, 3);
  term.Click(17 + 2, 24 + 2);
  EXPECT_EQ(kit.WaitForEvent(), (Event{EventKind::Button, 7}));
  EXPECT_EQ(pattern, 1);
}

TEST_F(KitControls, FocusOrderWrapsAndAGroupIsOneStop) {
  const int forward[] = {4, 5, 6, 8, 1, 4};  // group 2 holds its choice, button 8
  for (int expected : forward) {
    term.Press(Key::Tab);
    Run();
    EXPECT_EQ(Focus(), expected);
  }
  term.Press(Key::BackTab).Press(Key::BackTab);
  Run();
  EXPECT_EQ(Focus(), 8);
  term.Press(Key::Enter);  // Enter moves on as Tab does by default
  Run();
  EXPECT_EQ(Focus(), 1);
}

TEST_F(KitControls, LeavingAChangedFieldStoresIt) {
  struct Case {
    const char* name;
    const char* keys;
    double diameter;
    int count;
    float holeDia;
  };
  const Case cases[] = {
      {"typed values", "7\t6.5\t0.1\t", 7.0, 6, 0.1f},  // 6.5 rounds to even
      {"not a number stores zero", "-\t\t.\t", 0.0, 8, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diameter = 12.5;
    count = 8;
    holeDia = 0.75f;
    kit.SelectWindow(2);
    kit.DrawControls();
    kit.SetFocus(4);
    for (const char* k = c.keys; *k; ++k) {
      if (*k == '\t')
        term.Press(Key::Tab);
      else
        term.Type(std::string(1, *k));
    }
    Run();
    EXPECT_EQ(diameter, c.diameter);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(holeDia, c.holeDia);
  }
  EXPECT_EQ(FieldText(7, 29, 9), "   0.0000");
}

TEST_F(KitControls, PassingThroughAFieldChangesNothing) {
  diameter = 1.23456789;
  kit.DrawControls();
  for (int i = 0; i < 6; ++i) term.Press(Key::Tab);
  Run();
  EXPECT_EQ(diameter, 1.23456789);
}

TEST_F(KitControls, TypingReplacesAFreshFieldAndEditingKeysEdit) {
  struct Case {
    const char* name;
    std::vector<InputEvent> keys;
    double diameter;
  };
  auto ch = [](char c) { return InputEvent::Character(static_cast<char32_t>(c)); };
  auto key = [](Key k) { return InputEvent::KeyPress(k); };
  const Case cases[] = {
      {"typing replaces", {ch('3'), ch('.'), ch('5')}, 3.5},
      {"backspace keeps the rest", {key(Key::Backspace), ch('1')}, 12.5001},
      {"home and delete", {key(Key::Home), key(Key::Delete)}, 2.5},
      {"left and insert",
       {key(Key::End), key(Key::Left), key(Key::Left), key(Key::Left), key(Key::Left),
        key(Key::Left), ch('9')},
       129.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diameter = 12.5;
    kit.DrawControls();
    kit.SetFocus(4);
    for (const InputEvent& k : c.keys) term.Push(k);
    term.Press(Key::Tab);
    Run();
    EXPECT_DOUBLE_EQ(diameter, c.diameter);
  }
}

// A click gives a field the focus as Tab does: what is typed next replaces
// its text. A click into the field being edited places the caret.
TEST_F(KitControls, ClickedFieldIsReplacedByTypingAndASecondClickPlacesTheCaret) {
  struct Case {
    const char* name;
    bool focusFirst;  // the field is being edited when it is clicked
    double diameter;
  };
  const Case cases[] = {
      {"click into another field, then type", false, 7.25},
      {"click before the point of the field being edited", true, 19.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    diameter = 12.5;
    kit.DrawControls();
    kit.SetFocus(c.focusFirst ? 4 : 1);
    if (c.focusFirst) term.Press(Key::End);
    // Screen cell of the field's "2" in "  12.5000" (window at row 2, column 1).
    term.Click(7 + 2, 29 + 3 + 1);
    if (c.focusFirst) {
      term.Type("9").Press(Key::Delete);
    } else {
      term.Type("7.25");
    }
    term.Press(Key::Tab);
    Run();
    EXPECT_DOUBLE_EQ(diameter, c.diameter);
  }
}

TEST_F(KitControls, EnterReportedStoresTheFieldAndKeepsTheFocus) {
  kit.SetEnterKey(EnterKey::Report);
  kit.SetFocus(5);
  term.Type("42").Press(Key::Enter);
  EXPECT_EQ(kit.WaitForEvent().kind, EventKind::Enter);
  EXPECT_EQ(count, 42);
  EXPECT_EQ(Focus(), 5);
}

TEST_F(KitControls, EachWindowKeepsItsOwnFocus) {
  kit.CreateWindow(3, {.rows = 23, .cols = 80, .attr = 25, .border = 2, .shadow = 0});
  double x = 0, y = 0;
  kit.CreateField(1, {.row = 4,
                      .col = 36,
                      .width = 9,
                      .decimals = 4,
                      .attr = 28,
                      .focusAttr = 120,
                      .helpTopic = 12,
                      .type = FieldType::Double});
  kit.CreateField(2, {.row = 4,
                      .col = 70,
                      .width = 9,
                      .decimals = 4,
                      .attr = 28,
                      .focusAttr = 120,
                      .helpTopic = 12,
                      .type = FieldType::Double});
  kit.BindControls({&x, &y});
  kit.DrawControls();
  kit.SelectWindow(2);
  kit.SetFocus(5);
  kit.HideWindow(2);
  kit.ShowWindow(3, 2, 1, 23, 80);
  term.Press(Key::Tab);
  Run();
  EXPECT_EQ(kit.FindWindow(3)->focus(), 2);
  kit.HideWindow(3);
  kit.ShowWindow(2, 2, 1, 23, 80);
  EXPECT_EQ(Focus(), 5);
  EXPECT_EQ(kit.HelpTopic(), 4);
}

TEST(KitBindControls, SlotOfTheWrongTypeIsRefused) {
  ScriptedTerminal term;
  Kit kit{term};
  kit.CreateWindow(2, {.rows = 10, .cols = 40, .attr = 25, .border = 2, .shadow = 0});
  kit.CreateField(1, {.row = 1,
                      .col = 1,
                      .width = 9,
                      .decimals = 4,
                      .attr = 28,
                      .focusAttr = 120,
                      .helpTopic = 0,
                      .type = FieldType::Single});
  double wrong = 0;
  EXPECT_THROW(kit.BindControls({&wrong}), std::invalid_argument);
}

// A question dialog as the commands build it.
class KitDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    kit.CreateWindow(4, {.rows = 14, .cols = 50, .attr = 112, .border = 2, .shadow = 2});
    kit.ShowWindow(4, 5, 15, 23, 80);
    kit.WriteCentred(2, "*** OVERWRITE WARNING ***", 112);
    kit.CreateButton(1, {.row = 10,
                         .col = 9,
                         .attr = 31,
                         .hotAttr = 30,
                         .label = "Overwrite",
                         .hotLetter = U'O',
                         .helpTopic = 0,
                         .group = 1});
    kit.CreateButton(2, {.row = 10,
                         .col = 36,
                         .attr = 31,
                         .hotAttr = 30,
                         .label = "Abort",
                         .hotLetter = U'A',
                         .helpTopic = 0,
                         .group = 1});
    kit.DrawControls();
  }
  ScriptedTerminal term;
  Kit kit{term};
};

TEST_F(KitDialog, ButtonsShowLabelHotLetterAndShadow) {
  const Screen& s = kit.screen();
  // Inside cell (10, 9) is screen (15, 24).
  EXPECT_EQ(s.RowText(15, 24, 11), "►Overwrite◄");
  EXPECT_EQ(s.RowText(15, 51, 7), " Abort ");
  EXPECT_EQ(s.AttributeAt(15, 52), 30);  // hot letter "A"
  EXPECT_EQ(s.AttributeAt(15, 53), 31);
  EXPECT_EQ(s.CharAt(15, 58), U'▄');
  EXPECT_EQ(s.RowText(16, 52, 7), "▀▀▀▀▀▀▀");
  EXPECT_EQ(s.AttributeAt(16, 52), 112 & 0xF0);
}

TEST_F(KitDialog, HotLettersAndKeysChooseButtons) {
  struct Case {
    const char* name;
    std::vector<InputEvent> keys;
    int button;
  };
  const Case cases[] = {
      {"hot letter", {InputEvent::Character(U'a')}, 2},
      {"Alt and hot letter", {InputEvent::Character(U'O', true)}, 1},
      {"Esc is ignored", {InputEvent::KeyPress(Key::Escape), InputEvent::Character(U'A')}, 2},
      {"arrow then Enter", {InputEvent::KeyPress(Key::Right), InputEvent::KeyPress(Key::Enter)}, 2},
      {"space on the focused one", {InputEvent::Character(U' ')}, 1},
      {"click", {InputEvent::Click(15, 53)}, 2},
      {"F1 and PgDn are not the dialog's",
       {InputEvent::KeyPress(Key::F1), InputEvent::KeyPress(Key::PageDown),
        InputEvent::KeyPress(Key::F10), InputEvent::Character(U'o')},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit.SetFocus(1);
    for (const InputEvent& k : c.keys) term.Push(k);
    EXPECT_EQ(kit.WaitForButton(false), c.button);
    EXPECT_EQ(term.pending(), 0u);
  }
}

TEST_F(KitDialog, OpensWithTheFocusOnANamedButton) {
  kit.SetFocus(2);
  EXPECT_EQ(kit.screen().RowText(15, 51, 7), "►Abort◄");
  term.Press(Key::Enter);
  EXPECT_EQ(kit.WaitForButton(false), 2);
}

TEST_F(KitDialog, EscCancelsWhereTheDialogAllowsIt) {
  term.Press(Key::Escape);
  EXPECT_EQ(kit.WaitForButton(true), 0);
}

// The option structs' defaults are the program's colours: a window and
// controls built with every value written out look and answer the same as
// those built from the defaults, and the event value carries the event's
// number and detail.
TEST(KitOptions, DefaultsAreTheValuesWrittenOut) {
  ScriptedTerminal explicitTerm, optionsTerm;
  Kit positional{explicitTerm}, options{optionsTerm};
  double x = 2.5;
  std::int16_t choice = 2;
  positional.CreateWindow(4, {.rows = 14, .cols = 50, .attr = 112, .border = 2, .shadow = 1});
  positional.CreateField(1, {.row = 3,
                             .col = 5,
                             .width = 9,
                             .decimals = 4,
                             .attr = 28,
                             .focusAttr = 120,
                             .helpTopic = 7,
                             .type = FieldType::Double});
  positional.CreateRadio(2, {.row = 5, .col = 5, .hotAttr = 28, .helpTopic = 8, .group = 1});
  positional.CreateRadio(3, {.row = 6, .col = 5, .hotAttr = 28, .helpTopic = 8, .group = 1});
  positional.CreateButton(4, {.row = 11,
                              .col = 22,
                              .attr = 31,
                              .hotAttr = 30,
                              .label = "Ok",
                              .hotLetter = U'O',
                              .helpTopic = 9,
                              .group = 0});
  positional.BindControls({&x, &choice});
  positional.DrawControls();
  positional.ShowWindow(4, 5, 15, 14, 50);
  options.CreateWindow(4, {.rows = 14, .cols = 50, .attr = 112, .border = 2, .shadow = 1});
  options.CreateField(1, {.row = 3, .col = 5, .width = 9, .decimals = 4, .helpTopic = 7});
  options.CreateRadio(2, {.row = 5, .col = 5, .helpTopic = 8, .group = 1});
  options.CreateRadio(3, {.row = 6, .col = 5, .helpTopic = 8, .group = 1});
  options.CreateButton(4, {.row = 11, .col = 22, .label = "Ok", .hotLetter = U'O', .helpTopic = 9});
  options.BindControls({&x, &choice});
  options.DrawControls();
  options.ShowWindow(4, 5, 15, 14, 50);
  const Screen& a = positional.screen();
  const Screen& b = options.screen();
  EXPECT_EQ(a.Text(1, 1, kScreenRows, kScreenColumns), b.Text(1, 1, kScreenRows, kScreenColumns));
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int col = 1; col <= kScreenColumns; ++col) {
      ASSERT_EQ(a.AttributeAt(row, col), b.AttributeAt(row, col)) << row << "," << col;
    }
  }
  EXPECT_EQ(positional.HelpTopic(), options.HelpTopic());

  optionsTerm.Press(Key::Escape);
  EXPECT_EQ(options.WaitForEvent(EventScope::Dialog), (Event{EventKind::Escape, 0}));
  optionsTerm.Idle();
  EXPECT_EQ(options.WaitForEvent().kind, EventKind::Idle);
}

// A dialog with a text field, a list and a button: window 5 at the top left,
// so that inside cell (r, c) is screen cell (r + 1, c + 1).
class KitListDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    kit.CreateWindow(5, {.rows = 12, .cols = 40, .attr = 112, .border = 2});
    kit.CreateTextField(1, {.row = 1, .col = 2, .width = 10, .limit = 20});
    kit.CreateList(2, {.row = 3, .col = 2, .width = 20, .lines = 4});
    kit.CreateButton(3, {.row = 9, .col = 2, .label = "Ok", .hotLetter = U'O'});
    kit.DrawControls();
    window().SetLines(2, {"one", "two", "three", "four", "five", "six", "seven"});
    kit.ShowWindow(5, 1, 1, 12, 40);
  }
  Window& window() { return *kit.FindWindow(5); }

  ScriptedTerminal term;
  Kit kit{term};
};

TEST_F(KitListDialog, ListMovesItsHighlightReportsEachMoveAndOpens) {
  struct Step {
    const char* name;
    InputEvent input;
    Event event;
    int highlight;
    const char* firstShown;
  };
  constexpr Event kMoved{EventKind::Highlight, 2};
  constexpr Event kOpened{EventKind::Button, 2};
  const Step steps[] = {
      {"down", InputEvent::KeyPress(Key::Down), kMoved, 1, "one"},
      {"up", InputEvent::KeyPress(Key::Up), kMoved, 0, "one"},
      {"up on the first line stays", InputEvent::KeyPress(Key::Up), kMoved, 0, "one"},
      {"a page is one line short of the list", InputEvent::KeyPress(Key::PageDown), kMoved, 3,
       "one"},
      {"the list scrolls to keep the highlight", InputEvent::KeyPress(Key::PageDown), kMoved, 6,
       "four"},
      {"down on the last line stays", InputEvent::KeyPress(Key::Down), kMoved, 6, "four"},
      {"home", InputEvent::KeyPress(Key::Home), kMoved, 0, "one"},
      {"end", InputEvent::KeyPress(Key::End), kMoved, 6, "four"},
      {"a click highlights", InputEvent::Click(5, 8), kMoved, 4, "four"},
      {"a second click opens", InputEvent::Click(5, 20), kOpened, 4, "four"},
      {"enter opens", InputEvent::KeyPress(Key::Enter), kOpened, 4, "four"},
  };
  kit.SetFocus(2);
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    term.Push(step.input);
    EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog), step.event);
    EXPECT_EQ(window().Highlight(2), step.highlight);
    // One blank in from the list's edge, the first line shown.
    EXPECT_EQ(
        kit.screen().RowText(4, 3, 20),
        " " + std::string(step.firstShown) + std::string(19 - std::strlen(step.firstShown), ' '));
  }
  // The highlighted line "five" in the focus colour, the others in the list's,
  // and the cursor on it; without the focus it keeps a highlight of its own.
  EXPECT_EQ(kit.screen().AttributeAt(5, 3), 0x1F);
  EXPECT_EQ(kit.screen().AttributeAt(4, 3), 0x17);
  EXPECT_EQ(kit.screen().CursorRow(), 5);
  EXPECT_EQ(kit.screen().CursorCol(), 4);
  kit.SetFocus(3);
  EXPECT_EQ(kit.screen().AttributeAt(5, 3), 0x70);
  // A click below the last line does nothing; new lines start at the top.
  window().SetLines(2, {"only"});
  term.Click(5, 8).Idle();
  EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog).kind, EventKind::Idle);
  EXPECT_EQ(window().focus(), 3);
  EXPECT_EQ(window().Highlight(2), 0);
}

TEST_F(KitListDialog, TextFieldEditsInPlaceAndKeepsTheCaretInView) {
  window().SetFieldText(1, "abc");
  term.Type("xyz").Press(Key::Home).Type("w").Idle();
  EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog).kind, EventKind::Idle);
  EXPECT_EQ(window().FieldText(1), "wxyz");
  EXPECT_TRUE(window().FieldTextChanged(1));
  EXPECT_EQ(kit.screen().RowText(2, 3, 10), "wxyz      ");
  EXPECT_EQ(kit.screen().AttributeAt(2, 3), 0x3F);
  // Fifteen characters in ten cells: the last nine and the caret's cell show,
  // so a click on the field's first cell puts the caret before character 7.
  term.Press(Key::End).Type("abcdefghijk").Idle();
  EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog).kind, EventKind::Idle);
  EXPECT_EQ(kit.screen().RowText(2, 3, 10), "cdefghijk ");
  term.Click(2, 3).Type("!").Idle();
  EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog).kind, EventKind::Idle);
  EXPECT_EQ(window().FieldText(1), "wxyzab!cdefghijk");
  // With the caret back at 7 the field shows from the text's start again.
  EXPECT_EQ(kit.screen().RowText(2, 3, 10), "wxyzab!cde");
  EXPECT_EQ(kit.screen().CursorCol(), 10);
  // Enter moves on or is reported, as in a numeric field; Up and Down move the focus.
  term.Press(Key::Enter).Idle();
  EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog).kind, EventKind::Idle);
  EXPECT_EQ(window().focus(), 2);
  EXPECT_EQ(kit.screen().AttributeAt(2, 3), 31);
  kit.SetFocus(1);
  term.Press(Key::Up).Idle();
  EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog).kind, EventKind::Idle);
  EXPECT_EQ(window().focus(), 3);
  kit.SetFocus(1);
  kit.SetEnterKey(EnterKey::Report);
  term.Press(Key::Enter);
  EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog).kind, EventKind::Enter);
  EXPECT_EQ(window().focus(), 1);
}

TEST_F(KitListDialog, AKeyFilterSeesTheKeysBeforeTheControls) {
  const KeyFilter filter = [](const InputEvent& in) -> std::optional<Event> {
    if (in.key != Key::Char) return std::nullopt;
    if (in.ch == U'q') return Event{};                      // taken
    if (in.ch == U'x') return Event{EventKind::Button, 3};  // an event of its own
    return std::nullopt;                                    // the field's
  };
  term.Type("aqb").Type("x");
  EXPECT_EQ(kit.WaitForEvent(EventScope::Dialog, filter), (Event{EventKind::Button, 3}));
  EXPECT_EQ(window().FieldText(1), "ab");
  EXPECT_EQ(window().focus(), 1);
}

}  // namespace
}  // namespace perfo::kit
