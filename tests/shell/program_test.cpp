// The start-up screen, the event loop's page switching, the file label and
// Clear Workspace.

#include "shell/program.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/kit/help_viewer.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell_fixture.hpp"

namespace perfo::shell::test {
namespace {

struct TextAt {
  int row;
  int col;
  std::uint8_t attr;
  const char* text;
};

void ExpectTexts(ShellFixture& f, std::initializer_list<TextAt> texts) {
  for (const TextAt& t : texts) {
    SCOPED_TRACE(t.text);
    const int length = static_cast<int>(kit::DecodeUtf8(t.text).size());
    EXPECT_EQ(f.PageText(t.row, t.col, length), t.text);
    EXPECT_EQ(f.PageAttr(t.row, t.col), t.attr);
    EXPECT_EQ(f.PageAttr(t.row, t.col + length - 1), t.attr);
  }
}

TEST(StartUp, MenuBarAndPageOneWithTheLabel) {
  ShellFixture f;
  const kit::Screen& s = f.Screen();
  EXPECT_EQ(Trim(s.RowText(1)), "Files  Pattern Layout  Print  About PFG v1.5  Help  Tools");
  EXPECT_EQ(s.AttributeAt(1, 80), 112);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
  // Page 1's frame in the page colour, under the menu bar.
  EXPECT_EQ(s.RowText(2, 1, 1), "╔");
  EXPECT_EQ(s.RowText(24, 80, 1), "╝");
  EXPECT_EQ(s.AttributeAt(2, 1), kPageAttr);
  ExpectTexts(
      f, {
             {1, 31, 26, "The Perfograph v1.5"},
             {2, 28, 27, "DataFile:"},
             {2, 40, 28, "*NoName*"},
             {5, 2, 27, "TEMA Class:"},
             {5, 18, 28, "R"},
             {5, 27, 28, "C"},
             {5, 36, 28, "B"},
             {7, 2, 27, "Tubesheet Outside Diameter:"},
             {9, 2, 27, "Diameter of Bolt Circle:"},
             {11, 2, 27, "Number of Bolt Holes:"},
             {13, 2, 27, "Diameter of Bolt Holes:"},
             {15, 2, 27, "Shell Inside Diameter:"},
             {5, 42, 27, "Baffle Clearance on Diameter:"},
             {6, 42, 26, "[0=TEMA Section 4.3]"},
             {8, 42, 27, "Outer Tube Limit Diameter:"},
             {9, 42, 26, "[0=Let Program Calculate]"},
             {12, 42, 27, "Outside Diameter of Tubes:"},
             {14, 42, 27, "Tube Pitch:"},
             {15, 42, 26, "[0=TEMA Section 2.5]"},
             {17, 2, 27, "Type of Tube Pattern:"},
             {17, 28, 28, "Triangular"},
             {17, 46, 28, "Triangular Rotated"},
             {19, 28, 28, "Square"},
             {19, 46, 28, "Square Rotated"},
             {21, 2, 26, "ALT = Activate Menus"},
             {21, 36, 26, "PgDn = Next Menu"},
             {21, 67, 28, "Page 1 of 2"},
             // Lines: the tee over the column divider, the divider, the tee under it.
             {3, 1, 25,
              "══════════════════════════════════════╦═══════════════════════════════════════"},
             {4, 39, 25, "║"},
             {15, 39, 25, "║"},
             {16, 1, 25,
              "══════════════════════════════════════╩═══════════════════════════════════════"},
             {20, 1, 25,
              "══════════════════════════════════════════════════════════════════════════════"},
         });
  // Fields: the focused first control is the TEMA class group; the fields
  // show zero right-aligned with four decimals.
  ExpectTexts(f, {
                     {5, 14, 25, "(•)"},
                     {5, 23, 25, "( )"},
                     {7, 29, 28, "   0.0000"},
                     {11, 35, 28, "  0"},
                     {13, 30, 28, "  0.0000"},
                     {5, 71, 28, "  0.0000"},
                     {14, 70, 28, "   0.0000"},
                     {17, 24, 25, "(•)"},
                     {19, 42, 25, "( )"},
                 });
  // Every field of the record is 0 until the first commit.
  EXPECT_EQ(f.shell.state.design.record, design::DesignData{});
  EXPECT_EQ(f.shell.state.DataFileName, "");
}

TEST(StartUp, PageTwoTextsAndLines) {
  ShellFixture f;
  f.terminal.Press(kit::Key::PageDown).Check([&](const kit::Screen&) {
    ExpectTexts(
        f, {
               {1, 26, 26, "The Perfograph v1.5"},
               {2, 28, 27, "DataFile:"},
               {2, 40, 28, "*NoName*"},
               {4, 2, 27, "Number of Tie-Rods:"},
               {5, 2, 26, "[0=TEMA Section 4.71]"},
               {4, 42, 27, "Diameter of Tie-Rods:"},
               {5, 42, 26, "[0=TEMA Section 4.71]"},
               {7, 32, 27, "Pattern Offset"},
               {9, 6, 28, "None:"},
               {9, 22, 28, "Coordinates:"},
               {9, 38, 27, "X-Axis:"},
               {9, 56, 27, ",  Y-Axis:"},
               {11, 6, 28, "Window:"},
               {11, 21, 27, "Area:"},
               {11, 31, 27, "1"},
               {12, 31, 27, "2"},
               {11, 40, 27, "3"},
               {12, 40, 27, "4"},
               {11, 50, 27, "Window Size:"},
               {12, 50, 26, "[From Shell I.D.]"},
               {14, 36, 27, "1st Tube on C/L"},
               {14, 62, 27, "1st Tube off C/L"},
               {14, 6, 27, "Pass Partition Plate"},
               {16, 2, 27, "Horizontal Lane:"},
               {18, 2, 27, "Vertical Lane:"},
               {21, 2, 26, "ALT = Activate Menus"},
               {21, 36, 26, "PgUp = Next Menu"},
               {21, 67, 28, "Page 2 of 2"},
               {3, 1, 25,
                "══════════════════════════════════════╦═══════════════════════════════════════"},
               {5, 39, 25, "║"},
               {6, 1, 25,
                "══════════════════════════════════════╩═══════════════════════════════════════"},
               {8, 1, 25,
                "─────────────┬────────────────────────────────────────────────────────────────"},
               {9, 14, 25, "│"},
               {10, 1, 25,
                "─────────────┴────────────────────────────────────────────────────────────────"},
               {13, 1, 25,
                "═══════════════════════════╦══════════════════════════════════════════════════"},
               {19, 28, 25, "║"},
               {20, 1, 25,
                "═══════════════════════════╩══════════════════════════════════════════════════"},
               // The focused tie-rod count, the other fields and groups.
               {4, 36, 120, " 0"},
               {4, 70, 28, "   0.0000"},
               {9, 2, 25, "(•)"},
               {11, 27, 25, "(•)"},
               {14, 2, 25, "(•)"},
               {16, 19, 28, "  0.0000"},
           });
  });
  f.RunToExit();
}

TEST(EventLoop, PageKeysSwitchPagesAndCloseMessageWindows) {
  ShellFixture f;
  struct Case {
    const char* name;
    kit::Key key;
    int top;
  };
  const Case cases[] = {
      {"PgUp on page 1 stays", kit::Key::PageUp, kPage1Window},
      {"PgDn shows page 2", kit::Key::PageDown, kPage2Window},
      {"PgDn on page 2 stays", kit::Key::PageDown, kPage2Window},
      {"PgUp back to page 1", kit::Key::PageUp, kPage1Window},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A window 4 and a window 5 left open by an interrupted command.
    OpenDialogWindow(f.shell.kit, kDialogWindow, kDialogRows);
    OpenDialogWindow(f.shell.kit, kDriveWindow, 10);
    HandleEvent(f.shell,
                {c.key == kit::Key::PageUp ? kit::EventKind::PageUp : kit::EventKind::PageDown});
    EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
    EXPECT_FALSE(f.shell.kit.IsOpen(kDriveWindow));
    EXPECT_EQ(f.shell.kit.TopWindow(), c.top);
    EXPECT_EQ(f.PageText(2, 40, 8), "*NoName*");
    EXPECT_TRUE(f.shell.kit.menuBar().drawn());
  }
}

TEST(EventLoop, MenuCodesOutsideTheTableDoNothing) {
  ShellFixture f;
  const kit::Screen before = f.Screen();
  for (int code : {100, 107, 200, 205, 300, 304, 401, 600, 0}) {
    SCOPED_TRACE(code);
    HandleEvent(f.shell, {kit::EventKind::Menu, code});
    EXPECT_EQ(f.Screen(), before);
    EXPECT_FALSE(f.shell.exitRequested);
  }
  RunMenuCommand(f.shell, MenuCode::Exit);
  EXPECT_TRUE(f.shell.exitRequested);
}

TEST(EventLoop, ExitFromTheMenuLeavesABlackScreen) {
  ShellFixture f;
  f.shell.state.edit.page1.ShellID = 30;  // unsaved: no question asked
  f.RunToExit();
  EXPECT_EQ(f.terminal.pending(), 0u);
  EXPECT_EQ(Trim(f.terminal.screen().Text(1, 1, 25, 80)).find_first_not_of(" \n"),
            std::string::npos);
  EXPECT_EQ(f.terminal.screen().AttributeAt(12, 40) >> 4, 0);
}

TEST(FileLabel, NameOnlyBlankedToTheFrameAndCutWithTilde) {
  struct Case {
    const char* name;
    std::string file;
    std::string shown;
  };
  const std::string longName(45, 'L');
  const Case cases[] = {
      {"none", "", "*NoName*"},
      {"mask", "*.PFG", "*NoName*"},
      {"directory dropped", "/home/user/jobs/HX-101.PFG", "HX-101.PFG"},
      {"exactly fits", std::string(39, 'a'), std::string(39, 'a')},
      {"too long", "/tmp/" + longName + ".PFG", std::string(38, 'L') + "~"},
  };
  ShellFixture f;
  // A long name first, so that every case must blank what it leaves.
  f.shell.state.DataFileName = "/x/" + std::string(60, 'Z');
  DrawFileLabel(f.shell);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    f.shell.state.DataFileName = c.file;
    DrawFileLabel(f.shell);
    EXPECT_EQ(f.PageText(2, 28, 9), "DataFile:");
    EXPECT_EQ(f.PageText(2, 40, 39),
              c.shown + std::string(39 - kit::DecodeUtf8(c.shown).size(), ' '));
    EXPECT_EQ(f.PageAttr(2, 40), 28);
    EXPECT_EQ(f.PageAttr(2, 78), 27 + (c.shown.size() == 39 ? 1 : 0));
    EXPECT_EQ(f.Screen().RowText(4, 80, 1), "║");  // the frame is untouched
  }
}

TEST(FileLabel, PageOneBroughtBackNamesTheCurrentFile) {
  struct Case {
    const char* name;
    std::function<void(ShellFixture&)> bringBack;
  };
  const Case cases[] = {
      {"pages refreshed", [](ShellFixture& f) { RefreshEditCopy(f.shell); }},
      {"calculation stopped by the guard",
       [](ShellFixture& f) {
         f.terminal.Press(kit::Key::Enter);
         f.Command(MenuCode::CalculatePattern);
       }},
      {"window screen rebuilt after a listing",
       [](ShellFixture& f) {
         LeaveWindowScreen(f.shell);
         RebuildWindowScreen(f.shell);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    // Saved under a new name while page 2 is on top.
    HandleEvent(f.shell, {kit::EventKind::PageDown});
    f.terminal.Type("NEW.PFG").Press(kit::Key::Enter);
    f.Command(MenuCode::SaveInputDataAs);
    ASSERT_EQ(f.PageText(2, 40, 8), "NEW.PFG ");
    c.bringBack(f);
    EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
    EXPECT_EQ(f.PageText(2, 28, 9), "DataFile:");
    EXPECT_EQ(f.PageText(2, 40, 8), "NEW.PFG ");
    EXPECT_EQ(f.PageAttr(2, 40), 28);
    EXPECT_EQ(f.terminal.pending(), 0u);
  }
}

TEST(ClearWorkspace, ClearedValuesShownAndPageOneOnTop) {
  ShellFixture f;
  f.shell.state.DataFileName = "/jobs/OLD.PFG";
  f.shell.state.design.record.ShellID = 30;
  f.shell.state.design.record.PatternType = 3;
  f.shell.state.edit.page2.TieRodCount = 7;
  HandleEvent(f.shell, {kit::EventKind::PageDown});
  ASSERT_EQ(f.shell.kit.TopWindow(), kPage2Window);
  RunMenuCommand(f.shell, MenuCode::ClearWorkspace);
  EXPECT_EQ(f.shell.state.design.record, design::ClearedDesignData());
  EXPECT_EQ(f.shell.state.DataFileName, "");
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
  EXPECT_FALSE(f.shell.kit.IsShown(kPage2Window));
  EXPECT_EQ(f.PageText(2, 40, 8), "*NoName*");
  EXPECT_EQ(f.PageText(15, 29, 9), "   0.0000");
  EXPECT_EQ(f.PageText(17, 24, 3), "(•)");
  EXPECT_EQ(f.PageText(19, 24, 3), "( )");
  EXPECT_EQ(f.shell.state.edit.page2.TieRodCount, 0);
  EXPECT_EQ(f.shell.state.edit.page2.WindowArea, 1);
  EXPECT_TRUE(f.shell.kit.menuBar().drawn());
  // Page 2 shows the cleared values too.
  HandleEvent(f.shell, {kit::EventKind::PageDown});
  EXPECT_EQ(f.PageText(4, 36, 2), " 0");
}

TEST(Help, LooksInTheCurrentDirectoryThenTheDataDirectories) {
  ShellFixture f;
  EXPECT_EQ(FindHelpFile(f.shell), "");
  std::filesystem::create_directory(f.dir / "data");
  perfo::test::WriteFile(f.dir / "data/PFG.HLP", "");
  f.shell.helpDirectories = {f.dir.path() + "nowhere", f.dir.path() + "data"};
  EXPECT_EQ(FindHelpFile(f.shell), f.dir.path() + "data/PFG.HLP");
  perfo::test::WriteFile(f.dir / "PFG.HLP", "");
  EXPECT_EQ(FindHelpFile(f.shell), "PFG.HLP");
}

TEST(Help, EveryTopicOfTheShippedHelpFileHasText) {
  const std::string path = std::string(PERFO_SOURCE_DIR) + "/data/PFG.HLP";
  for (int topic = 0; topic <= 31; ++topic) {
    SCOPED_TRACE(topic);
    kit::HelpTopic text;
    sys::LocalFiles files;
    ASSERT_TRUE(kit::ReadHelpTopic(files, path, topic, text));
    EXPECT_FALSE(text.title.empty());
    EXPECT_FALSE(text.lines.empty());
    // Written to the window's width, so that the viewer never breaks a line
    // of its own and leaves a word alone on the next.
    for (const std::string& line : text.lines) {
      EXPECT_LE(kit::DecodeUtf8(line).size(), static_cast<std::size_t>(kit::kHelpTextWidth))
          << line;
    }
  }
}

TEST(Help, F1OpensTheFocusedFieldsTopicOrTheMenusTopic) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  auto showing = [](const char* title) {
    return [title](const kit::Screen& s) {
      EXPECT_NE(s.Text(1, 1, 25, 80).find(title), std::string::npos) << s.Text(1, 1, 25, 80);
    };
  };
  f.terminal.Press(kit::Key::Tab).Press(kit::Key::F1).Check(showing("Tubesheet Outside Diameter"));
  f.terminal.Press(kit::Key::Escape);
  f.terminal.Press(kit::Key::PageDown).Press(kit::Key::F1).Check(showing(" Tie Rods "));
  f.terminal.Press(kit::Key::Escape);
  f.terminal.Alt(U'l').Press(kit::Key::F1).Check(showing(" The Menus "));
  f.terminal.Press(kit::Key::Escape);
  f.RunToExit();
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(Help, F1InAToolsDialogShowsItsTopicAndTheDialogGoesOn) {
  struct Case {
    MenuCode command;
    const char* dialog;
    const char* topic;
  };
  for (const Case& c :
       {Case{MenuCode::Passes, "Tube Passes", " Tube Passes "},
        Case{MenuCode::RearHead, "Rear Head and U-Tubes", " Rear Head and U-Tubes "},
        Case{MenuCode::ShellInlet, "Shell Inlet", " Shell Inlet "},
        Case{MenuCode::BaffleCut, "Baffle Cut", " Baffle Cut "}}) {
    SCOPED_TRACE(c.dialog);
    ShellFixture f;
    f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
    kit::Screen dialog, help, back;
    f.terminal.Check([&](const kit::Screen& s) { dialog = s; })
        .Press(kit::Key::F1)
        .Check([&](const kit::Screen& s) { help = s; })
        .Press(kit::Key::Escape)
        .Check([&](const kit::Screen& s) { back = s; })
        .Press(kit::Key::Escape);
    f.Command(c.command);
    EXPECT_NE(dialog.Text(1, 1, 25, 80).find(c.dialog), std::string::npos);
    // The help window's title over the dialog, then the dialog as it was.
    EXPECT_NE(help.Text(1, 1, 25, 80).find(c.topic), std::string::npos) << help.Text(1, 1, 25, 80);
    EXPECT_EQ(back, dialog);
    EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
    EXPECT_EQ(f.terminal.pending(), 0u);
  }
}

// The baffle windows: F1 shows the baffles' topic over the number dialog
// and over the bill of materials, and each comes back as it was.
TEST(Help, F1InTheBaffleWindowsShowsTheirTopic) {
  struct Case {
    const char* name;
    MenuCode command;
    const char* window;
    std::function<void(kit::ScriptedTerminal&)> after;
  };
  const Case cases[] = {
      {"baffle number", MenuCode::BaffleDrawing, "Baffle number (1 to 4)",
       [](kit::ScriptedTerminal& t) { t.Press(kit::Key::Escape); }},
      {"bill of materials", MenuCode::BillOfMaterials, "Bill of materials",
       [](kit::ScriptedTerminal& t) { t.Press(kit::Key::Enter).Type("c"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
    design::DesignData d = design::ClearedDesignData();
    d.TemaClass = 1;
    d.TubesheetOD = 20;
    d.ShellID = 14;
    d.TubeOD = 0.75f;
    d.TubePitch = 0.9375;
    f.shell.state.design.record = d;
    f.shell.state.design.side.emplace();
    design::BaffleCut cut;
    cut.Spacing = 10;
    cut.Count = 4;
    f.shell.state.design.side->baffles = cut;
    RefreshEditCopy(f.shell);
    kit::Screen window, help, back;
    f.terminal.Check([&](const kit::Screen& s) { window = s; })
        .Press(kit::Key::F1)
        .Check([&](const kit::Screen& s) { help = s; })
        .Press(kit::Key::Escape)
        .Check([&](const kit::Screen& s) { back = s; });
    c.after(f.terminal);
    f.Command(c.command);
    EXPECT_NE(window.Text(1, 1, 25, 80).find(c.window), std::string::npos)
        << window.Text(1, 1, 25, 80);
    EXPECT_NE(help.Text(1, 1, 25, 80).find(" Baffles and Bill of Materials "), std::string::npos)
        << help.Text(1, 1, 25, 80);
    EXPECT_EQ(back, window) << back.Text(1, 1, 25, 80);
    EXPECT_EQ(f.terminal.pending(), 0u);
  }
}

// Every other Tools window: F1 shows its topic over it, Esc brings it back
// as it was, and the keys after go to the window, not to the input pages.
TEST(Help, F1InEveryToolsWindowShowsItsTopicAndTheWindowComesBack) {
  using Keys = std::function<void(kit::ScriptedTerminal&)>;
  const Keys none = [](kit::ScriptedTerminal&) {};
  const Keys search = [](kit::ScriptedTerminal& t) {
    for (int i = 0; i < 400; ++i) t.Idle();
  };
  const Keys escape = [](kit::ScriptedTerminal& t) { t.Press(kit::Key::Escape); };
  struct Case {
    const char* name;
    MenuCode command;
    Keys before;  // to reach the window
    const char* window;
    const char* topic;
    Keys after;  // to leave the command
  };
  const Case cases[] = {
      {"drilling program units", MenuCode::DrillingProgram, none, "Drilling Program for CNC",
       " Drilling Program ", [](kit::ScriptedTerminal& t) { t.Type("i").Press(kit::Key::Escape); }},
      {"drilling program dialog", MenuCode::DrillingProgram,
       [](kit::ScriptedTerminal& t) { t.Type("i"); }, "Drilling Program (inches)",
       " Drilling Program ", escape},
      {"CSV file", MenuCode::CsvFile, none, "Hole Table (CSV File)", " CSV File ",
       [](kit::ScriptedTerminal& t) { t.Type("i").Press(kit::Key::Escape); }},
      {"SVG drawing", MenuCode::SvgDrawing, none, "SVG Drawing To Scale", " SVG Drawing ",
       [](kit::ScriptedTerminal& t) { t.Type("i").Press(kit::Key::Escape); }},
      {"maximize tube count", MenuCode::MaximizeTubeCount, search, "Searched",
       " Maximize Tube Count ", escape},
      {"shell for tube count dialog", MenuCode::ShellForTubeCount, none,
       "Number of Tubes:", " Shell for Tube Count ", escape},
      {"shell for tube count result", MenuCode::ShellForTubeCount,
       [search](kit::ScriptedTerminal& t) {
         t.Type("100").Press(kit::Key::Enter).Press(kit::Key::Enter);
         search(t);
       },
       "Smallest shell:", " Shell for Tube Count ", escape},
      {"tube count table", MenuCode::TubeCountTable, search, "Shell I.D.", " Tube Count Table ",
       escape},
      {"bundle report", MenuCode::BundleReport, none, "Bundle report", " Bundle Report ",
       [](kit::ScriptedTerminal& t) { t.Press(kit::Key::Enter); }},
      {"report with bundle", MenuCode::ReportWithBundle, none, "TubeSheet Design Data With Bundle",
       " Report With Bundle ", escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
    perfo::test::WriteFile("PFGSHELL.TXT", "12\n13.25\n15.25\n");
    design::DesignData d = design::ClearedDesignData();
    d.TubesheetOD = 20;
    d.BoltCircleDia = 18;
    d.ShellID = 14;
    d.TubeOD = 0.75f;
    d.TubePitch = 0.9375;
    f.shell.state.design.record = d;
    f.shell.state.design.side.emplace();
    f.shell.state.design.side->baffles = design::BaffleCut{};
    RefreshEditCopy(f.shell);
    const design::EditCopy pages = f.shell.state.edit;
    kit::Screen window, help, back;
    c.before(f.terminal);
    f.terminal.Check([&](const kit::Screen& s) { window = s; })
        .Press(kit::Key::F1)
        .Check([&](const kit::Screen& s) { help = s; })
        .Press(kit::Key::Escape)
        .Check([&](const kit::Screen& s) { back = s; });
    c.after(f.terminal);
    f.Command(c.command);
    EXPECT_NE(window.Text(1, 1, 25, 80).find(c.window), std::string::npos)
        << window.Text(1, 1, 25, 80);
    EXPECT_NE(help.Text(1, 1, 25, 80).find(c.topic), std::string::npos) << help.Text(1, 1, 25, 80);
    EXPECT_EQ(back, window) << back.Text(1, 1, 25, 80);
    EXPECT_EQ(f.terminal.pending(), 0u);
    EXPECT_EQ(f.shell.state.edit, pages);
  }
}

TEST(Help, WithoutAHelpFileF1ShowsNothing) {
  ShellFixture f;
  kit::Screen before;
  f.terminal.Check([&](const kit::Screen& s) { before = s; });
  f.terminal.Press(kit::Key::F1).Check([&](const kit::Screen& s) { EXPECT_EQ(s, before); });
  f.RunToExit();
}

TEST(Help, AboutOpensTopic15AndEscLeavesIt) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_NE(s.Text(1, 1, 25, 80).find("About The Perfograph v1.5"), std::string::npos);
  });
  f.terminal.Press(kit::Key::Escape);
  RunMenuCommand(f.shell, MenuCode::About);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
  EXPECT_EQ(f.terminal.pending(), 0u);
}

}  // namespace
}  // namespace perfo::shell::test
