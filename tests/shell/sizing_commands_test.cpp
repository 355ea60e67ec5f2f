// The Tools menu's sizing commands on the scripted terminal: progress,
// Esc, the result windows and the choice applied to the input pages.

#include <gtest/gtest.h>

#include <string>

#include "jobs/sizing.hpp"
#include "jobs/standard_shells.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell_fixture.hpp"

namespace perfo::shell::test {
namespace {

using design::DesignData;
using perfo::test::ReadFile;
using perfo::test::WriteFile;

// A 14 in. shell of 3/4 in. tubes on a 15/16 in. triangular pitch, on the
// pages as if typed.
DesignData Enter(ShellFixture& f) {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 20;
  d.BoltCircleDia = 18;
  d.ShellID = 14;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  f.shell.state.design.record = d;
  RefreshEditCopy(f.shell);
  return d;
}

// Idle ticks for the progress window to take while the search runs (the
// result window ignores those it does not take).
void WhileSearching(kit::ScriptedTerminal& t) {
  for (int i = 0; i < 400; ++i) t.Idle();
}

std::string ScreenText(const kit::Screen& s) {
  return s.Text(1, 1, kit::kScreenRows, kit::kScreenColumns);
}

TEST(ToolsMenu, SizingEntriesAfterTheShopOutputs) {
  ShellFixture f;
  std::string menu;
  f.terminal.Alt(U't')
      .Check([&](const kit::Screen& s) { menu = ScreenText(s); })
      .Press(kit::Key::Escape);
  f.RunToExit();
  for (const char* entry :
       {"Drilling Program", "Maximize Tube Count", "Shell for Tube Count", "Tube Count Table"})
    EXPECT_NE(menu.find(entry), std::string::npos) << entry << "\n" << menu;
}

TEST(MaximizeTubeCount, ShowsTheBestAndAppliesItToThePages) {
  ShellFixture f;
  const DesignData d = Enter(f);
  const jobs::MaxCountResult expected = jobs::MaximizeTubeCount({d, std::nullopt}, {});
  ASSERT_FALSE(expected.best.empty());
  bool progress = false;
  f.terminal.Check([&](const kit::Screen& s) {
    progress = ScreenText(s).find("Maximizing Tube Count") != std::string::npos &&
               ScreenText(s).find("Press ESC To Cancel") != std::string::npos;
  });
  WhileSearching(f.terminal);
  std::string result;
  kit::Screen resultScreen;
  f.terminal
      .Check([&](const kit::Screen& s) {
        result = ScreenText(s);
        resultScreen = s;
      })
      .Type("a");
  f.Command(MenuCode::MaximizeTubeCount);
  EXPECT_TRUE(progress);
  EXPECT_NE(result.find("As entered: Tube Count: " + std::to_string(expected.entered.tubeCount)),
            std::string::npos)
      << result;
  EXPECT_NE(result.find("Best:       Tube Count: " + std::to_string(expected.best[0].tubeCount) +
                        "  " + jobs::ChoiceText(expected.best[0])),
            std::string::npos)
      << result;
  // The window is as wide as its lines: each word of the search's line is
  // shown, in order, inside the frame.
  const std::string searched = "Searched " + expected.how + ",";
  std::string inside;
  for (int row = 1; row <= kit::kScreenRows; ++row) {
    const std::u32string line = kit::DecodeUtf8(resultScreen.RowText(row));
    const std::size_t left = line.find(U'\u2551'), right = line.rfind(U'\u2551');
    if (left == std::u32string::npos || right == left) continue;
    for (std::size_t i = left + 1; i < right; ++i) kit::AppendUtf8(inside, line[i]);
    inside += ' ';
  }
  std::size_t at = 0;
  for (std::size_t start = 0; start < searched.size();) {
    std::size_t end = searched.find(' ', start);
    if (end == std::string::npos) end = searched.size();
    const std::string word = searched.substr(start, end - start);
    at = inside.find(word, at);
    ASSERT_NE(at, std::string::npos) << word << " of " << searched << " in\n" << result;
    start = end + 1;
  }
  const DesignData applied = jobs::WithChoice({d, std::nullopt}, expected.best[0]).record;
  EXPECT_EQ(f.shell.state.design.record, applied);
  // On the pages as if typed: the next commit leaves the record as it is.
  design::CommitEditCopy(f.shell.state.edit, f.shell.state.design.record);
  EXPECT_EQ(f.shell.state.design.record, applied);
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
}

TEST(MaximizeTubeCount, EscCancelsAndChangesNothing) {
  ShellFixture f;
  const DesignData d = Enter(f);
  f.terminal.Press(kit::Key::Escape);
  f.Command(MenuCode::MaximizeTubeCount);
  EXPECT_EQ(f.shell.state.design.record, d);
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(ShellForTubeCount, AsksTheCountAndAppliesTheSmallestShell) {
  ShellFixture f;
  const DesignData d = Enter(f);
  WriteFile("PFGSHELL.TXT", "12\n13.25\n15.25\n17.25\n");
  const jobs::ShellSizeResult expected =
      jobs::SmallestShell({d, std::nullopt}, 150, {12, 13.25, 15.25, 17.25}, {});
  ASSERT_EQ(expected.outcome, jobs::Outcome::Done);
  f.terminal.Type("150").Press(kit::Key::Enter).Press(kit::Key::Enter);
  WhileSearching(f.terminal);
  std::string result;
  f.terminal.Check([&](const kit::Screen& s) { result = ScreenText(s); }).Type("a");
  f.Command(MenuCode::ShellForTubeCount);
  EXPECT_NE(result.find("Smallest shell: "), std::string::npos) << result;
  EXPECT_NE(result.find("holds " + std::to_string(expected.exactCount) + " tubes"),
            std::string::npos)
      << result;
  ASSERT_TRUE(expected.standardShell.has_value());
  EXPECT_NE(result.find("Smallest standard shell: "), std::string::npos) << result;
  EXPECT_EQ(f.shell.state.design.record,
            jobs::AtShell({d, std::nullopt}, expected.exactShell).record);

  // The standard one, through its button.
  Enter(f);
  f.terminal.Type("150").Press(kit::Key::Enter).Press(kit::Key::Enter);
  WhileSearching(f.terminal);
  f.terminal.Type("s");
  f.Command(MenuCode::ShellForTubeCount);
  EXPECT_EQ(f.shell.state.design.record,
            jobs::AtShell({d, std::nullopt}, *expected.standardShell).record);
}

TEST(ShellForTubeCount, CancelAndABadCountChangeNothing) {
  ShellFixture f;
  const DesignData d = Enter(f);
  f.terminal.Press(kit::Key::Escape);
  f.Command(MenuCode::ShellForTubeCount);
  f.terminal.Type("2.5").Press(kit::Key::Enter).Press(kit::Key::Enter);
  std::string message, again;
  f.terminal.Check([&](const kit::Screen& s) { message = ScreenText(s); }).Press(kit::Key::Enter);
  // Refused with its range, the dialog comes back with the count as typed;
  // Esc then leaves it.
  f.terminal.Check([&](const kit::Screen& s) { again = DialogRow(s, 4); }).Press(kit::Key::Escape);
  f.Command(MenuCode::ShellForTubeCount);
  EXPECT_EQ(f.terminal.pending(), 0u);
  EXPECT_NE(message.find("Number of Tubes must be a whole number"), std::string::npos) << message;
  EXPECT_NE(again.find("Number of Tubes:"), std::string::npos) << again;
  EXPECT_NE(again.find("2"), std::string::npos) << again;
  EXPECT_EQ(f.shell.state.design.record, d);
}

TEST(TubeCountTable, ScrollsWritesAFileAndAppliesTheChosenCell) {
  ShellFixture f;
  const DesignData d = Enter(f);
  WriteFile("PFGSHELL.TXT", "8\n10\n12\n13.25\n15.25\n17.25\n");
  const jobs::TubeCountTable expected =
      jobs::CountTable({d, std::nullopt}, {8, 10, 12, 13.25, 15.25, 17.25}, {});
  WhileSearching(f.terminal);
  std::string shown;
  f.terminal.Check([&](const kit::Screen& s) { shown = ScreenText(s); });
  f.terminal.Type("f").Type("TABLE.TXT").Press(kit::Key::Enter);
  // The design's 14 in. shell has the row of 13.25 in. chosen: down one
  // row to 15.25, right to the square pattern, Enter.
  f.terminal.Press(kit::Key::Down).Press(kit::Key::Right).Press(kit::Key::Right);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::TubeCountTable);
  EXPECT_NE(shown.find("Tube Count Table"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Shell I.D.      Triangular"), std::string::npos) << shown;
  std::string file = output::TableText(expected);
  std::string crlf;
  for (char c : file) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(ReadFile("TABLE.TXT"), crlf);
  DesignData applied = jobs::AtShell({d, std::nullopt}, 15.25).record;
  applied.PatternType = 3;
  EXPECT_EQ(f.shell.state.design.record, applied);
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
}

TEST(TubeCountTable, WithoutTheStandardSizesSaysSo) {
  ShellFixture f;
  const DesignData d = Enter(f);
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = ScreenText(s); }).Press(kit::Key::Enter);
  f.Command(MenuCode::TubeCountTable);
  EXPECT_NE(message.find("PFGSHELL.TXT: ERROR (53): File Not Found"), std::string::npos) << message;
  EXPECT_EQ(f.shell.state.design.record, d);
}

}  // namespace
}  // namespace perfo::shell::test
