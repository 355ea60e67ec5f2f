#include "platform/kit/menu_bar.hpp"

#include <gtest/gtest.h>

#include "cell_cases.hpp"
#include "platform/kit/kit.hpp"
#include "support/scripted_terminal.hpp"

namespace perfo::kit {
namespace {

// The program's menu bar over a page with one field (help topic 7).
class KitMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    kit.ClearScreen(16);
    struct Item {
      int menu, entry;
      const char* label;
      char32_t hot;
    };
    const Item items[] = {
        {1, 0, " Files ", U'F'},
        {1, 1, "Get Input Data", U'G'},
        {1, 2, "Save Input Data", U'S'},
        {1, 3, "Save Input Data As..", U'A'},
        {1, 4, "Erase Input File", U'E'},
        {1, 5, "Clear Workspace", U'C'},
        {1, 6, "Exit", U'x'},
        {2, 0, " Pattern Layout ", U'L'},
        {2, 1, "Calculate Pattern", U'C'},
        {2, 2, "View Pattern", U'V'},
        {2, 3, "Sort Pattern", U'S'},
        {2, 4, "Make DXF", U'D'},
        {3, 0, " Print ", U'P'},
        {3, 1, "X,Y Coordinates", U'C'},
        {3, 2, "Input Data", U'D'},
        {4, 0, " About PFG v1.5 ", U'A'},
        {5, 0, " Help ", U'H'},
    };
    for (const Item& i : items) kit.AddMenuEntry(i.menu, i.entry, true, i.hot, i.label);
    kit.SetMenuColours(MenuColours{});
    kit.SetMenuBehaviour(MenuBehaviour{true, false});
    kit.DrawMenuBar();
    kit.CreateWindow(2, {.rows = 23, .cols = 80, .attr = 25, .border = 2, .shadow = 0});
    kit.CreateField(1, {.row = 5,
                        .col = 71,
                        .width = 8,
                        .decimals = 4,
                        .attr = 28,
                        .focusAttr = 120,
                        .helpTopic = 7,
                        .type = FieldType::Double});
    kit.BindControls({&clearance});
    kit.DrawControls();
    kit.ShowWindow(2, 2, 1, 23, 80);
  }
  ScriptedTerminal term;
  Kit kit{term};
  double clearance = 0;
};

TEST_F(KitMenu, PicksReportMenuTimesHundredPlusEntry) {
  struct Case {
    const char* name;
    std::vector<InputEvent> keys;
    int event, detail;
  };
  using E = InputEvent;
  const Case cases[] = {
      {"Alt with title letter, then entry letter",
       {E::Character(U'l', true), E::Character(U'c')},
       kEventMenu,
       201},
      {"F10, arrows, Enter",
       {E::KeyPress(Key::F10), E::KeyPress(Key::Right), E::KeyPress(Key::Down),
        E::KeyPress(Key::Enter)},
       kEventMenu,
       202},
      {"entry hot letter without regard to case",
       {E::Character(U'f', true), E::Character(U'X')},
       kEventMenu,
       106},
      {"title without entries", {E::Character(U'a', true)}, kEventMenu, 400},
      {"Enter on a title without entries",
       {E::KeyPress(Key::F10), E::KeyPress(Key::Left), E::KeyPress(Key::Enter)},
       kEventMenu,
       500},
      {"click a title, then an entry", {E::Click(1, 10), E::Click(4, 12)}, kEventMenu, 202},
      {"click a title without entries", {E::Click(1, 35)}, kEventMenu, 400},
      {"Esc closes the bar without an event",
       {E::Character(U'f', true), E::KeyPress(Key::Down), E::KeyPress(Key::Escape), E::Idle()},
       kEventIdle,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const InputEvent& k : c.keys) term.Push(k);
    EXPECT_EQ(kit.WaitForEvent(), (Event{static_cast<EventKind>(c.event), c.detail}));
    EXPECT_EQ(term.pending(), 0u);
    EXPECT_FALSE(kit.menuBar().open());
  }
}

TEST_F(KitMenu, BarAndPullDownInTheirColours) {
  term.Alt(U'f').Check([](const Screen& s) {
    const CellCase cases[] = {
        {"bar", 1, 1, U' ', 112},
        {"open title", 1, 3, U'F', 15},
        {"hot letter of a closed title", 1, 18, U'L', 127},
        {"rest of a closed title", 1, 10, U'P', 112},
        {"pull-down corner", 2, 2, U'╔', 112},
        {"pull-down bottom edge", 9, 10, U'═', 112},
        {"marker of the highlighted entry", 3, 3, U'►', 112},
        {"highlighted entry", 3, 4, U'G', 7},
        {"hot letter of an entry", 4, 4, U'S', 126},
        {"rest of an entry", 4, 5, U'a', 112},
        {"rest of another entry", 6, 5, U'r', 112},
        {"shadow right", 3, 26, U' ', 8},
    };
    ExpectCells(s, cases);
    EXPECT_EQ(s.RowText(8, 4, 4), "Exit");
    EXPECT_EQ(s.AttributeAt(8, 5), 126);  // "x" of "Exit"
  });
  term.Type("c");
  EXPECT_EQ(kit.WaitForEvent(), (Event{EventKind::Menu, 105}));
  // Back at rest: no pull-down, no open title.
  EXPECT_EQ(kit.screen().CharAt(2, 2), U'═');  // the page's own frame
  EXPECT_EQ(kit.screen().AttributeAt(2, 2), 25);
  EXPECT_EQ(kit.screen().AttributeAt(1, 3), 127);  // "F" a hot letter again
  EXPECT_EQ(kit.screen().AttributeAt(1, 4), 112);
}

TEST_F(KitMenu, HelpTopicIsZeroOnAMenuEntry) {
  term.Press(Key::F1);
  EXPECT_EQ(kit.WaitForEvent(), (Event{EventKind::Help, 7}));
  EXPECT_EQ(kit.HelpTopic(), 7);
  term.Alt(U'p').Press(Key::F1);
  EXPECT_EQ(kit.WaitForEvent().kind, EventKind::Help);
  EXPECT_EQ(kit.HelpTopic(), 0);
  EXPECT_FALSE(kit.menuBar().open());
}

TEST_F(KitMenu, KeysTheMainLoopGetsAndADialogDoesNot) {
  struct Case {
    const char* name;
    Key key;
    EventScope scope;
    int event;
  };
  const Case cases[] = {
      {"Esc", Key::Escape, EventScope::MainLoop, kEventEscape},
      {"PgUp", Key::PageUp, EventScope::MainLoop, kEventPageUp},
      {"PgDn", Key::PageDown, EventScope::MainLoop, kEventPageDown},
      {"F1", Key::F1, EventScope::MainLoop, kEventHelp},
      {"PgDn in a dialog", Key::PageDown, EventScope::Dialog, kEventIdle},
      {"F1 in a dialog", Key::F1, EventScope::Dialog, kEventIdle},
      {"F10 in a dialog", Key::F10, EventScope::Dialog, kEventIdle},
      {"Esc in a dialog", Key::Escape, EventScope::Dialog, kEventEscape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term.Press(c.key).Idle();
    EXPECT_EQ(kit.WaitForEvent(c.scope).kind, static_cast<EventKind>(c.event));
    if (c.event != kEventIdle) {
      EXPECT_EQ(kit.WaitForEvent(c.scope).kind, EventKind::Idle);
    }
    EXPECT_EQ(term.pending(), 0u);
  }
}

TEST_F(KitMenu, IdleAfterOneClockTick) {
  term.Idle();
  EXPECT_EQ(kit.WaitForEvent().kind, EventKind::Idle);
  EXPECT_EQ(term.lastTimeoutMs(), kIdleTickMs);
}

TEST_F(KitMenu, PendingFieldIsStoredBeforePageAndMenuEvents) {
  term.Type("5").Press(Key::PageDown);
  EXPECT_EQ(kit.WaitForEvent().kind, EventKind::PageDown);
  EXPECT_EQ(clearance, 5.0);
  // "5.0000" less four characters, and a 5 after the point.
  term.Press(Key::End).Press(Key::Backspace).Press(Key::Backspace).Press(Key::Backspace);
  term.Press(Key::Backspace).Type("5").Alt(U'l').Type("c");
  EXPECT_EQ(kit.WaitForEvent().kind, EventKind::Menu);
  EXPECT_EQ(clearance, 5.5);
}

TEST_F(KitMenu, EmptyScriptFailsInsteadOfHanging) {
  EXPECT_THROW((void)kit.WaitForEvent(), ScriptExhausted);
}

}  // namespace
}  // namespace perfo::kit
