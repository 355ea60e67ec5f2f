// The menu commands on the scripted terminal: the file-name bookkeeping, the
// error windows, Calculate Pattern's windows, and the outputs' dialogs.

#include "shell/commands.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "design/data_file.hpp"
#include "design/side_file.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/directory_lock.hpp"
#include "platform/sys/files.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"
#include "shell_fixture.hpp"

namespace perfo::shell::test {
namespace {

using perfo::test::ReadFile;
using perfo::test::WriteFile;

// Chooses a name in the file selector: typed over the mask, then Enter.
void Choose(kit::ScriptedTerminal& t, const std::string& name) {
  t.Type(name).Press(kit::Key::Enter);
}

std::string LabelName(ShellFixture& f) { return Trim(f.PageText(2, 40, 39)); }

// A small design: a 12 in. shell with 3/4 in. tubes.
void TypeSmallDesign(ShellState& s) {
  s.edit.page1.TemaClass = 1;
  s.edit.page1.TubesheetOD = 14;
  s.edit.page1.ShellID = 12;
  s.edit.page1.TubeOD = 0.75f;
  s.edit.page1.PatternType = 1;
  s.edit.page2.OffsetMethod = 1;
  s.edit.page2.WindowArea = 1;
  s.edit.page2.PatternStart = 2;
}

// Save Input Data, the file selector cancelled: whether it asked for a name.
bool SaveAsksForAName(ShellFixture& f) {
  bool asked = false;
  f.terminal.Check([&](const kit::Screen& s) {
    asked = s.Text(1, 1, 25, 80).find("Save Data File") != std::string::npos;
  });
  f.terminal.Press(kit::Key::Escape);
  f.Command(MenuCode::SaveInputData);
  return asked;
}

void WriteLayout(int holes) {
  auto out = sys::CreateForWriting(layout::kLayoutFileName, sys::WriteMode::Replace);
  ASSERT_TRUE(out);
  layout::WriteRecord(**out, layout::TubesheetRecord(20));
  for (int i = 0; i < holes; ++i) {
    layout::WriteRecord(**out, layout::TubeHoleRecord(i * 1.25, -0.5 * i, 0.75f));
    if (i % 5 == 0) layout::WriteRecord(**out, layout::TieRodRecord(i, 1, 0.375f));
  }
  ASSERT_TRUE((*out)->Close());
}

TEST(SaveInputDataAs, ClearedWorkspaceToANewFile) {
  ShellFixture f;
  f.Command(MenuCode::ClearWorkspace);
  Choose(f.terminal, "NEW.PFG");
  f.Command(MenuCode::SaveInputDataAs);
  EXPECT_EQ(sys::FileNamePart(f.shell.state.DataFileName), "NEW.PFG");
  EXPECT_EQ(LabelName(f), "NEW.PFG");
  std::string expected;
  for (int line = 1; line <= 21; ++line) {
    const bool one = line == 1 || line == 11 || line == 14 || line == 17 || line == 19;
    expected += one ? " 1 \r\n" : " 0 \r\n";
  }
  EXPECT_EQ(ReadFile(f.dir / "NEW.PFG"), expected);
}

TEST(SaveInputDataAs, OverwriteWarningAbortKeepsFileAndName) {
  ShellFixture f;
  WriteFile(f.dir / "OLD.PFG", "keep");
  f.shell.state.DataFileName = "/jobs/CURRENT.PFG";
  DrawFileLabel(f.shell);
  Choose(f.terminal, "OLD.PFG");
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "*** OVERWRITE WARNING ***");
    EXPECT_NE(DialogRow(s, 4).find("OLD.PFG"), std::string::npos);
  });
  f.terminal.Press(kit::Key::Escape).Type("a");
  f.Command(MenuCode::SaveInputDataAs);
  EXPECT_EQ(ReadFile(f.dir / "OLD.PFG"), "keep");
  EXPECT_EQ(f.shell.state.DataFileName, "/jobs/CURRENT.PFG");
  EXPECT_EQ(LabelName(f), "CURRENT.PFG");
  // Overwrite replaces it with the pages' values.
  f.shell.state.edit.page1.TemaClass = 3;
  Choose(f.terminal, "OLD.PFG");
  f.terminal.Type("o");
  f.Command(MenuCode::SaveInputDataAs);
  EXPECT_EQ(ReadFile(f.dir / "OLD.PFG").substr(0, 5), " 3 \r\n");
  EXPECT_EQ(LabelName(f), "OLD.PFG");
}

// Save As leaves at the new name the side file of the design saved: its side
// data written there, or a side file there removed when it has none; each
// after a question, as for the data file.
TEST(SaveInputDataAs, TheSideFileAtTheNewNameFollowsTheDesign) {
  struct Case {
    const char* name;
    bool dataFileThere, sideFileThere, sideData;
    const char* answers;  // hot letters typed, in order
    bool saved;           // the data file written
    int passes;           // passes of the side file after, 0 for none
  };
  const Case cases[] = {
      {"no side data over a design with one", true, true, false, "or", true, 0},
      {"no side data over a design with one, removal aborted", true, true, false, "oa", false, 2},
      {"no side data beside a stray side file", false, true, false, "r", true, 0},
      {"side data over a design with one", true, true, true, "o", true, 4},
      {"side data beside a stray side file", false, true, true, "o", true, 4},
      {"side data beside a stray side file, aborted", false, true, true, "a", false, 2},
      {"no side data, no side file", false, false, false, "", true, 0},
      {"side data, no side file", false, false, true, "", true, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    if (c.dataFileThere) WriteFile(f.dir / "LANES2.PFG", "keep");
    if (c.sideFileThere) WriteFile(f.dir / "LANES2.TOML", "[tube_passes]\npasses = 2\n");
    TypeSmallDesign(f.shell.state);
    if (c.sideData) {
      f.shell.state.design.side.emplace();
      f.shell.state.design.side->passes.Passes = 4;
    }
    Choose(f.terminal, "LANES2.PFG");
    f.terminal.Type(c.answers);
    f.Command(MenuCode::SaveInputDataAs);
    EXPECT_EQ(f.terminal.pending(), 0u);
    if (c.saved) {
      EXPECT_NE(ReadFile(f.dir / "LANES2.PFG"), "keep");
    } else if (c.dataFileThere) {
      EXPECT_EQ(ReadFile(f.dir / "LANES2.PFG"), "keep");
    } else {
      EXPECT_FALSE(sys::NameExists(f.dir / "LANES2.PFG"));
    }
    const design::SideFileRead side = design::ReadSideFile(f.dir / "LANES2.TOML");
    EXPECT_EQ(side.present, c.passes != 0);
    if (c.passes != 0) {
      EXPECT_EQ(side.data.passes.Passes, c.passes);
    }
  }
}

TEST(SaveInputData, ReplacesTheCurrentFileWithoutAQuestion) {
  ShellFixture f;
  Choose(f.terminal, "JOB.PFG");
  f.Command(MenuCode::SaveInputDataAs);
  f.shell.state.edit.page1.ShellID = 25.625;
  f.Command(MenuCode::SaveInputData);  // no input queued: a question would run the script dry
  design::DesignData read;
  EXPECT_TRUE(design::ReadDataFile(f.dir / "JOB.PFG", read).Complete());
  EXPECT_EQ(read.ShellID, 25.625);
  EXPECT_EQ(f.shell.state.design.record.ShellID, 25.625);  // committed first
}

TEST(SaveInputData, WithoutACurrentFileAsksForAName) {
  ShellFixture f;
  EXPECT_TRUE(SaveAsksForAName(f));
  EXPECT_EQ(f.shell.state.DataFileName, "");
}

TEST(SaveInputData, FailedWriteShowsTheErrorAndKeepsTheName) {
  ShellFixture f;
  f.shell.state.DataFileName = f.dir.path() + "gone/JOB.PFG";
  DrawFileLabel(f.shell);
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "ERROR (76): Path Not Found");
    EXPECT_EQ(s.RowText(14, 15, 1), "╚");  // ten rows
    EXPECT_EQ(DialogRow(s, 7, 23, 2), "Ok");
  });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::SaveInputData);
  EXPECT_EQ(f.shell.state.DataFileName, f.dir.path() + "gone/JOB.PFG");
  EXPECT_EQ(LabelName(f), "JOB.PFG");
  EXPECT_FALSE(f.shell.kit.IsOpen(kFileErrorWindow));
}

TEST(GetInputData, CancelLeavesNameAndLabel) {
  ShellFixture f;
  f.shell.state.DataFileName = "/jobs/A.PFG";
  DrawFileLabel(f.shell);
  f.terminal.Press(kit::Key::Escape);
  f.Command(MenuCode::GetInputData);
  EXPECT_EQ(f.shell.state.DataFileName, "/jobs/A.PFG");
  EXPECT_EQ(LabelName(f), "A.PFG");
}

TEST(GetInputData, MissingFileShowsFileNotFoundAndChangesNothing) {
  ShellFixture f;
  f.shell.state.DataFileName = "/jobs/A.PFG";
  DrawFileLabel(f.shell);
  f.shell.state.edit.page1.ShellID = 17;  // typed, not yet committed
  Choose(f.terminal, "NOPE.PFG");
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "ERROR (53): File Not Found");
    EXPECT_EQ(s.AttributeAt(7, 30), kDialogAttr);
    EXPECT_EQ(DialogRow(s, 7, 23, 2), "Ok");
    EXPECT_EQ(s.AttributeAt(12, 38), kButtonAttr);
  });
  f.terminal.Press(kit::Key::Escape).Press(kit::Key::Enter);
  f.Command(MenuCode::GetInputData);
  EXPECT_EQ(f.shell.state.DataFileName, "/jobs/A.PFG");
  EXPECT_EQ(LabelName(f), "A.PFG");
  EXPECT_EQ(f.shell.state.edit.page1.ShellID, 17);
  EXPECT_EQ(f.shell.state.design.record, design::DesignData{});
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(GetInputData, UnreadableFileSaysNothingWasReadAndKeepsTheName) {
  ShellFixture f;
  f.shell.state.DataFileName = "/jobs/A.PFG";
  DrawFileLabel(f.shell);
  std::filesystem::create_symlink("LOOP.PFG", f.dir / "LOOP.PFG");  // opens with ELOOP
  Choose(f.terminal, "LOOP.PFG");
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = Trim(DialogRow(s, 3)); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::GetInputData);
  EXPECT_EQ(message, "Data file incomplete: 0 of 21 values read");
  EXPECT_EQ(f.shell.state.DataFileName, "/jobs/A.PFG");
  EXPECT_EQ(LabelName(f), "A.PFG");
  EXPECT_EQ(f.shell.state.design.record, design::DesignData{});
}

TEST(GetInputData, LoadsShowsAndRoundsTheWindowArea) {
  ShellFixture f;
  design::DesignData job = design::ClearedDesignData();
  job.ShellID = 23.25;
  job.TubeOD = 0.625f;
  job.TieRodCount = 6;
  job.WindowArea = 2.5f;
  ASSERT_TRUE(design::WriteDataFile(f.dir / "JOB.PFG", job));
  HandleEvent(f.shell, {kit::EventKind::PageDown});
  Choose(f.terminal, "JOB.PFG");
  f.Command(MenuCode::GetInputData);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
  EXPECT_EQ(LabelName(f), "JOB.PFG");
  EXPECT_EQ(f.PageText(15, 29, 9), "  23.2500");
  EXPECT_EQ(f.PageText(12, 70, 9), "   0.6250");
  EXPECT_EQ(f.shell.state.design.record.WindowArea, 2.0f);
  EXPECT_EQ(f.shell.state.edit.page2.TieRodCount, 6);
  EXPECT_EQ(f.terminal.pending(), 0u);  // a complete file: no message
}

TEST(GetInputData, LettersInNumbersAreNamed) {
  ShellFixture f;
  WriteFile(f.dir / "JOB.PFG",
            " 1 \r\n 25 \r\n 23.5 \r\n 8 \r\n .75 \r\n 2O \r\n 0 \r\n 0 \r\n .75 \r\n 1 \r\n"
            " 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 2 \r\n 0 \r\n 0 \r\n");
  Choose(f.terminal, "JOB.PFG");
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::GetInputData);
  EXPECT_NE(message.find("Values that are not numbers in full:"), std::string::npos) << message;
  EXPECT_NE(message.find("design value 6 of 21, ShellID: '2O' read as 2"), std::string::npos)
      << message;
  EXPECT_EQ(f.shell.state.design.record.ShellID, 2);
  EXPECT_EQ(LabelName(f), "JOB.PFG");
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

TEST(GetInputData, IncompleteFileIsReported) {
  struct Case {
    const char* name;
    std::string text;
    int stored;
  };
  const Case cases[] = {
      {"ten values", " 2 \r\n 10 \r\n 9 \r\n 8 \r\n .5 \r\n 7 \r\n 0 \r\n 0 \r\n .75 \r\n 0 \r\n",
       10},
      {"one too large",
       " 2 \r\n 10 \r\n 9 \r\n 40000 \r\n .5 \r\n 7 \r\n 0 \r\n 0 \r\n .75 \r\n 0 \r\n"
       " 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 0 \r\n 1 \r\n 0 \r\n 2 \r\n 0 \r\n 0 \r\n",
       20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    f.shell.state.design.record.TieRodCount = 9;  // the previous job's
    f.shell.state.design.record.BoltHoleCount = 5;
    WriteFile(f.dir / "PART.PFG", c.text);
    Choose(f.terminal, "PART.PFG");
    const std::string message =
        "Data file incomplete: " + std::to_string(c.stored) + " of 21 values read";
    bool shown = false;
    f.terminal.Check([&](const kit::Screen& s) {
      shown = Trim(DialogRow(s, 3)) == message && DialogRow(s, 8, 23, 2) == "Ok";
    });
    f.terminal.Press(kit::Key::Enter);
    f.Command(MenuCode::GetInputData);
    EXPECT_TRUE(shown);
    // What the file does not hold is a cleared workspace's, not the
    // previous job's; and a save writes that.
    const design::DesignData& r = f.shell.state.design.record;
    EXPECT_EQ(r.TemaClass, 2);
    EXPECT_EQ(r.BoltHoleCount, c.stored == 10 ? 8 : 0);
    EXPECT_EQ(r.TieRodCount, 0);
    const design::DesignData cleared = design::ClearedDesignData();
    if (c.stored == 10) {
      EXPECT_EQ(r.PatternType, cleared.PatternType);
      EXPECT_EQ(r.OffsetMethod, cleared.OffsetMethod);
      EXPECT_EQ(r.WindowArea, cleared.WindowArea);
      EXPECT_EQ(r.PatternStart, cleared.PatternStart);
    }
    EXPECT_EQ(f.shell.state.edit.page2.TieRodCount, 0);
    EXPECT_EQ(LabelName(f), "PART.PFG");
    f.Command(MenuCode::SaveInputData);
    design::DesignData saved = design::ClearedDesignData();
    saved.TieRodCount = 9;
    EXPECT_TRUE(design::ReadDataFile(f.dir / "PART.PFG", saved).Complete());
    EXPECT_EQ(saved, r);
  }
}

TEST(EraseInputFile, QuestionOpensOnNoAndYesDeletes) {
  ShellFixture f;
  WriteFile(f.dir / "OLD.PFG", "x");
  f.shell.state.DataFileName = f.dir / "OLD.PFG";
  DrawFileLabel(f.shell);
  Choose(f.terminal, "OLD.PFG");
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "*** Warning ***");
    EXPECT_EQ(Trim(DialogRow(s, 3)), "You are about to perminatly erase");
    EXPECT_NE(DialogRow(s, 4).find("OLD.PFG"), std::string::npos);
    EXPECT_EQ(Trim(DialogRow(s, 5)), "Are you sure?");
    EXPECT_EQ(DialogRow(s, 10, 10, 3), "YES");
    EXPECT_EQ(DialogRow(s, 10, 37, 2), "NO");
    EXPECT_EQ(DialogRow(s, 10, 36, 1), "►");
    EXPECT_EQ(s.AttributeAt(15, 25), kButtonHotAttr);
  });
  f.terminal.Press(kit::Key::Escape).Press(kit::Key::Enter);  // Esc ignored, Enter is "NO"
  f.Command(MenuCode::EraseInputFile);
  EXPECT_TRUE(sys::RegularFileExists(f.dir / "OLD.PFG"));
  Choose(f.terminal, "OLD.PFG");
  f.terminal.Type("y");
  f.Command(MenuCode::EraseInputFile);
  EXPECT_FALSE(sys::NameExists(f.dir / "OLD.PFG"));
  // The design's side file goes with it, named in the question.
  WriteFile(f.dir / "OLD.PFG", "x");
  WriteFile(f.dir / "OLD.TOML", "[tube_passes]\npasses = 2\n");
  Choose(f.terminal, "OLD.PFG");
  f.terminal.Check(
      [](const kit::Screen& s) { EXPECT_EQ(Trim(DialogRow(s, 7)), "and its side file OLD.TOML"); });
  f.terminal.Type("y");
  f.Command(MenuCode::EraseInputFile);
  EXPECT_FALSE(sys::NameExists(f.dir / "OLD.PFG"));
  EXPECT_FALSE(sys::NameExists(f.dir / "OLD.TOML"));
  // Erasing the current file leaves the name and the label.
  EXPECT_EQ(f.shell.state.DataFileName, f.dir / "OLD.PFG");
  EXPECT_EQ(LabelName(f), "OLD.PFG");
}

TEST(EraseInputFile, ADeepPathShowsTheFileNameInTheQuestion) {
  ShellFixture f;
  const std::string dirs = "a-rather-long-directory-name/and-another-level-of-it";
  std::filesystem::create_directories(f.dir / dirs);
  WriteFile(f.dir / (dirs + "/EXCHANGER.PFG"), "x");
  Choose(f.terminal, dirs + "/EXCHANGER.PFG");
  std::string shown;
  f.terminal.Check([&](const kit::Screen& s) { shown = Trim(DialogRow(s, 4)); });
  f.terminal.Press(kit::Key::Enter);  // "NO"
  f.Command(MenuCode::EraseInputFile);
  // The 47 last columns of the full path, the name among them.
  const std::string path = f.dir.path() + dirs + "/EXCHANGER.PFG";
  ASSERT_GT(path.size(), 48u);
  EXPECT_EQ(shown, "~" + path.substr(path.size() - 47));
  EXPECT_TRUE(sys::RegularFileExists(f.dir / (dirs + "/EXCHANGER.PFG")));
}

TEST(EraseInputFile, MissingFileLeavesNoCurrentFile) {
  ShellFixture f;
  f.shell.state.DataFileName = "/jobs/A.PFG";
  Choose(f.terminal, "NOPE.PFG");
  f.terminal.Type("y");
  f.terminal.Check(
      [](const kit::Screen& s) { EXPECT_EQ(Trim(DialogRow(s, 2)), "ERROR (53): File Not Found"); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::EraseInputFile);
  EXPECT_EQ(f.shell.state.DataFileName, "*.PFG");
  DrawFileLabel(f.shell);
  EXPECT_EQ(LabelName(f), "*NoName*");
  // The next save asks for a name.
  EXPECT_TRUE(SaveAsksForAName(f));
}

TEST(ClearWorkspace, ForgetsTheNameSoSaveAsksForOne) {
  ShellFixture f;
  Choose(f.terminal, "OLD.PFG");
  f.Command(MenuCode::SaveInputDataAs);
  const std::string before = ReadFile(f.dir / "OLD.PFG");
  f.Command(MenuCode::ClearWorkspace);
  EXPECT_EQ(f.shell.state.DataFileName, "");
  EXPECT_TRUE(SaveAsksForAName(f));
  EXPECT_EQ(ReadFile(f.dir / "OLD.PFG"), before);
}

TEST(ErrorTrap, DriveNotReadyWindowRedrawsTheLabel) {
  ShellFixture f;
  OpenDialogWindow(f.shell.kit, kDialogWindow, kDialogRows);
  f.shell.state.DataFileName = "/jobs/B.PFG";
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "ERROR (71): Drive Not Ready");
    EXPECT_EQ(DialogRow(s, 5, 23, 5), "Abort");
    EXPECT_EQ(s.AttributeAt(10, 38), kButtonHotAttr);
    EXPECT_EQ(s.AttributeAt(10, 39), kButtonAttr);
    EXPECT_EQ(s.RowText(14, 15, 1), "╚");
  });
  f.terminal.Press(kit::Key::Escape).Type("a");
  EXPECT_FALSE(OnError(f.shell, sys::ErrorCode::DriveNotReady, design::FailedStep::Read,
                       design::CommandKind::Shell));
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  EXPECT_FALSE(f.shell.kit.IsOpen(kDriveWindow));
  EXPECT_EQ(LabelName(f), "B.PFG");
  EXPECT_EQ(f.shell.state.DataFileName, "/jobs/B.PFG");
}

TEST(ErrorTrap, WhichFailuresShowAWindowAndEndTheCommand) {
  struct Case {
    const char* name;
    sys::ErrorCode code;
    design::FailedStep step;
    design::CommandKind kind;
    const char* window;  // row 2 of window 6, or nullptr for none
    bool ends;
  };
  const Case cases[] = {
      {"past end in a shell read", sys::ErrorCode::InputPastEnd, design::FailedStep::Read,
       design::CommandKind::Shell, nullptr, false},
      {"overflow in an output read", sys::ErrorCode::Overflow, design::FailedStep::Read,
       design::CommandKind::LayoutOrOutput, nullptr, true},
      {"disk full in a save", sys::ErrorCode::DiskFull, design::FailedStep::Write,
       design::CommandKind::Shell, "ERROR (61): Disk Full", false},
      {"printer fault", sys::ErrorCode::DeviceFault, design::FailedStep::Write,
       design::CommandKind::LayoutOrOutput, "ERROR (25): Device Fault", true},
      {"missing scratch file", sys::ErrorCode::FileNotFound, design::FailedStep::Read,
       design::CommandKind::LayoutOrOutput, "ERROR (53): File Not Found", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    f.shell.state.DataFileName = "/jobs/C.PFG";
    bool shown = false;
    if (c.window != nullptr) {
      f.terminal.Check([&](const kit::Screen& s) { shown = Trim(DialogRow(s, 2)) == c.window; });
      f.terminal.Press(kit::Key::Enter);
    }
    EXPECT_EQ(OnError(f.shell, c.code, c.step, c.kind), c.ends);
    EXPECT_EQ(shown, c.window != nullptr);
    EXPECT_EQ(f.terminal.pending(), 0u);
    EXPECT_FALSE(f.shell.kit.IsOpen(kFileErrorWindow));
    EXPECT_EQ(f.shell.state.DataFileName,
              c.code == sys::ErrorCode::FileNotFound ? "*.PFG" : "/jobs/C.PFG");
  }
}

TEST(CalculatePattern, GuardAtStartUpThenPagesRefreshed) {
  ShellFixture f;
  HandleEvent(f.shell, {kit::EventKind::PageDown});
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "Insufficient Data To Complete");
  });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::CalculatePattern);
  EXPECT_FALSE(sys::NameExists(layout::kLayoutFileName));
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
  // View Pattern shows the same guard and ends.
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ViewPattern);
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(CalculatePattern, CountIsWrittenOnlyWhenAFrameIsDue) {
  struct Case {
    const char* name;
    std::chrono::milliseconds step;  // how far the clock moves at each reading
    bool climbs;
  };
  for (const Case& c :
       {Case{"clock standing still", std::chrono::milliseconds(0), false},
        Case{"a frame due at every reading", std::chrono::milliseconds(20), true}}) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    TypeSmallDesign(f.shell.state);
    f.shell.state.edit.page1.TubeOD = 0.25f;  // about 1,800 holes
    // The count the window shows whenever the clock is read.
    std::vector<long> shown;
    std::chrono::steady_clock::time_point t{};
    f.shell.now = [&] {
      const std::string row = f.terminal.screen().Text(8, 17, 8, 48);
      const auto at = row.find("Tube Count:");
      if (at != std::string::npos) shown.push_back(std::stol(row.substr(at + 11)));
      t += c.step;
      return t;
    };
    std::string results;
    f.terminal.Check([&](const kit::Screen& s) { results = s.Text(6, 16, 11, 48); });
    f.terminal.Press(kit::Key::Escape).Press(kit::Key::Enter);
    f.Command(MenuCode::CalculatePattern);
    const long count = f.shell.state.TubeCount;
    ASSERT_GT(count, 1000);
    EXPECT_NE(results.find("Tube Count: " + std::to_string(count)), std::string::npos) << results;
    ASSERT_FALSE(shown.empty());
    if (!c.climbs) {
      // One frame at the start; the next is the final figure.
      for (long n : shown) EXPECT_EQ(n, 1);
    } else {
      // A frame at every 64 holes, the count climbing.
      EXPECT_GE(static_cast<long>(shown.size()), count / 64 - 1);
      for (std::size_t i = 1; i < shown.size(); ++i) {
        EXPECT_GT(shown[i], shown[i - 1]);
        EXPECT_EQ(shown[i] % 64, 0);
      }
    }
  }
}

TEST(CalculatePattern, CountsShowsResultsAndRefreshesThePages) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  std::string results;
  f.terminal.Check([&](const kit::Screen& s) {
    results = s.Text(6, 16, 11, 48);
    EXPECT_EQ(Trim(DialogRow(s, 1)), "Calculating TubeSheet Layout");
    EXPECT_EQ(DialogRow(s, 11, 23, 2), "Ok");
  });
  f.terminal.Press(kit::Key::Escape).Press(kit::Key::Enter);
  f.Command(MenuCode::CalculatePattern);
  const design::DesignData& d = f.shell.state.design.record;
  EXPECT_GT(f.shell.state.TubeCount, 50);
  EXPECT_EQ(d.BaffleClearance, 0.125);
  EXPECT_EQ(d.TubePitch, 0.9375);
  EXPECT_EQ(d.TieRodCount, 4);
  EXPECT_NE(results.find("Tube Count: " + std::to_string(f.shell.state.TubeCount)),
            std::string::npos);
  EXPECT_NE(results.find("Tube Pitch: .9375"), std::string::npos);
  EXPECT_NE(results.find("Tube Pattern Type: Triangular"), std::string::npos);
  EXPECT_NE(results.find("Number of Tie Rods: 4"), std::string::npos);
  EXPECT_NE(results.find("O.T.L.:"), std::string::npos);
  // The filled-in values are on the pages.
  EXPECT_EQ(f.PageText(14, 70, 9), "   0.9375");
  EXPECT_EQ(f.PageText(5, 71, 8), "  0.1250");
  EXPECT_EQ(f.shell.state.edit.page1.OuterTubeLimit, d.OuterTubeLimit);
  EXPECT_TRUE(sys::RegularFileExists(layout::kLayoutFileName));
}

TEST(CalculatePattern, PitchQuestionIsAskedInAWindow) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.shell.state.edit.page1.PatternType = 3;  // square, class R: the cleaning-lane question
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "Tube Pitch will be calculated according");
    EXPECT_EQ(Trim(DialogRow(s, 3)), "to TEMA Section R-2.5");
    EXPECT_EQ(Trim(DialogRow(s, 5)), "Will a mechanical cleaning device be used?");
  });
  f.terminal.Press(kit::Key::Escape).Type("y").Press(kit::Key::Enter);
  f.Command(MenuCode::CalculatePattern);
  EXPECT_EQ(f.shell.state.design.record.TubePitch, 1.1875);
}

TEST(CalculatePattern, RefusalInAMessageAndTheRecordUnchanged) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.shell.state.edit.page1.ShellID = 1e6;
  f.shell.state.edit.page1.TubesheetOD = 1e6 + 4;
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = Trim(DialogRow(s, 3)); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::CalculatePattern);
  EXPECT_EQ(message.rfind("Pattern too large: about ", 0), 0u) << message;
  EXPECT_EQ(f.shell.state.design.record.TubePitch, 0);
  EXPECT_EQ(f.shell.state.design.record.ShellID, 1e6);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

TEST(ViewPattern, ShowsThePictureWaitsForAKeyAndBringsPageOneBack) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.terminal.Press(kit::Key::Enter);  // the results' "Ok"
  f.Command(MenuCode::CalculatePattern);
  int shown = 0, ended = 0;
  std::vector<gfx::TextLine> panel;
  f.shell.showPicture = [&](const gfx::Framebuffer& screen,
                            const std::vector<gfx::TextLine>& lines) {
    ++shown;
    panel = lines;
    EXPECT_EQ(screen.Mode(), gfx::GraphicsMode::Vga640x480);
    EXPECT_TRUE(f.terminal.suspended);
    EXPECT_EQ(f.terminal.keyWaits, 0);
  };
  f.shell.endPicture = [&] { ++ended; };
  HandleEvent(f.shell, {kit::EventKind::PageDown});
  f.terminal.Type("q");
  f.Command(MenuCode::ViewPattern);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(f.terminal.keyWaits, 1);
  EXPECT_EQ(f.terminal.resumes, 1);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
  EXPECT_TRUE(f.shell.kit.IsShown(kBackdropWindow));
  ASSERT_FALSE(panel.empty());
  EXPECT_EQ(panel.front().column, 65);
  EXPECT_EQ(panel.front().text, "Perfograph");
}

TEST(ViewPattern, EveryResizeDrawsThePictureAgainUntilAKey) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.terminal.Press(kit::Key::Enter);  // the results' "Ok"
  f.Command(MenuCode::CalculatePattern);
  int shown = 0, ended = 0;
  f.shell.showPicture = [&](const gfx::Framebuffer&, const std::vector<gfx::TextLine>&) {
    ++shown;
    EXPECT_EQ(ended, 0);
  };
  f.shell.endPicture = [&] { ++ended; };
  f.terminal.Press(kit::Key::Resize).Press(kit::Key::Resize).Type("q");
  f.Command(MenuCode::ViewPattern);
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(f.terminal.pending(), 0u);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

TEST(ViewPattern, NothingToDrawAtThisScaleIsSaid) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.terminal.Press(kit::Key::Enter);  // the results' "Ok"
  f.Command(MenuCode::CalculatePattern);
  // Calculate Pattern itself refuses a tubesheet beyond the single range
  // (Overflow, the last layout kept); a layout file from elsewhere may still
  // hold one.
  const std::string last = ReadFile(f.dir / layout::kLayoutFileName);
  f.shell.state.edit.page1.TubesheetOD = 1e300;
  f.Command(MenuCode::CalculatePattern);
  EXPECT_TRUE(ReadFile(f.dir / layout::kLayoutFileName) == last);
  WriteFile(f.dir / layout::kLayoutFileName,
            "TubeSheetDia, 0, 0,  1D+300  8 \r\n" + last.substr(last.find("\r\n") + 2));
  bool shown = false;
  f.shell.showPicture = [&](const gfx::Framebuffer&, const std::vector<gfx::TextLine>&) {
    shown = true;
  };
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = Trim(DialogRow(s, 3)); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ViewPattern);
  EXPECT_FALSE(shown);
  EXPECT_EQ(message, "Nothing to draw at this scale");
  EXPECT_EQ(f.terminal.pending(), 0u);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

TEST(ViewPattern, NoGraphicsAdapterSaysSoAndWaitsForAKey) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.terminal.adapter = 0;
  bool shown = false;
  f.shell.showPicture = [&](const gfx::Framebuffer&, const std::vector<gfx::TextLine>&) {
    shown = true;
  };
  f.terminal.Type("q");
  f.Command(MenuCode::ViewPattern);
  EXPECT_FALSE(shown);
  EXPECT_EQ(f.terminal.raw,
            "ERROR: No Graphics Adaptor Found\r\nMust CGA, EGA or VGA for Display Mode\r\n");
  EXPECT_EQ(f.terminal.keyWaits, 1);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

TEST(ViewPattern, MissingLayoutRebuildsTheScreenThenReportsIt) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  bool report = false;
  f.terminal.Check([&](const kit::Screen& s) {
    report = Trim(DialogRow(s, 2)) == "ERROR (53): File Not Found" && !f.terminal.suspended;
  });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ViewPattern);
  EXPECT_TRUE(report);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

TEST(MakeDxf, WritesTheDrawingAndWarnsTheSecondTime) {
  ShellFixture f;
  WriteLayout(3);
  bool progress = false;
  f.terminal.watch = {"Writting DXF file, Please Wait..."};
  Choose(f.terminal, "PLATE.DXF");
  f.Command(MenuCode::MakeDxf);
  ASSERT_FALSE(f.terminal.seen.empty());
  {
    // Window 6, ten rows, the line centred on its row 4.
    const kit::Screen& s = f.terminal.seen.front().second;
    EXPECT_EQ(DialogRow(s, 4, 9, 33), "Writting DXF file, Please Wait...");
    EXPECT_EQ(s.RowText(14, 15, 1), "╚");
    EXPECT_EQ(s.AttributeAt(9, 30), kDialogAttr);
  }
  const std::string dxf = ReadFile(f.dir / "PLATE.DXF");
  EXPECT_EQ(dxf.substr(0, 12), "0\r\nSECTION\r\n");
  EXPECT_NE(dxf.find("Tube_Holes"), std::string::npos);
  EXPECT_FALSE(f.shell.kit.IsOpen(kFileErrorWindow));
  // The second time: the overwrite warning; Abort keeps the file.
  WriteFile(f.dir / "PLATE.DXF", "old");
  Choose(f.terminal, "PLATE.DXF");
  f.terminal.Check([&](const kit::Screen& s) {
    progress = Trim(DialogRow(s, 2)) == "*** OVERWRITE WARNING ***";
  });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::MakeDxf);
  EXPECT_TRUE(progress);
  EXPECT_EQ(ReadFile(f.dir / "PLATE.DXF"), "old");
  Choose(f.terminal, "PLATE.DXF");
  f.terminal.Type("o");
  f.Command(MenuCode::MakeDxf);
  EXPECT_EQ(ReadFile(f.dir / "PLATE.DXF"), dxf);
  EXPECT_EQ(f.shell.kit.enterKey(), kit::EnterKey::NextControl);
}

// Make DXF and View Pattern show the tubes taken out under the shell inlet
// as the side data's choice says.
TEST(MakeDxf, RemovedTubesFollowTheSideDataAsViewPatternDoes) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.shell.state.design.side = design::SideData{};
  f.shell.state.design.side->inlet = design::ShellInlet{};
  f.shell.state.design.side->inlet->NozzleDiameter = 4;
  f.terminal.Press(kit::Key::Enter).Press(kit::Key::Enter);  // the results and the passes
  f.Command(MenuCode::CalculatePattern);
  ASSERT_TRUE(sys::RegularFileExists(f.dir / "PERFOGRA.INL"));
  int removedPixels = 0;
  f.shell.showPicture = [&](const gfx::Framebuffer& screen, const std::vector<gfx::TextLine>&) {
    removedPixels = 0;
    for (int y = 0; y < screen.Height(); ++y)
      for (int x = 0; x < screen.Width(); ++x) removedPixels += screen.PixelAt(x, y) == 11;
  };
  for (design::RemovedTubesShown shown :
       {design::RemovedTubesShown::Hidden, design::RemovedTubesShown::Layer}) {
    const bool layer = shown == design::RemovedTubesShown::Layer;
    SCOPED_TRACE(layer ? "layer" : "hidden");
    f.shell.state.design.side->inlet->RemovedTubes = shown;
    const std::string name = layer ? "LAYER.DXF" : "HIDDEN.DXF";
    Choose(f.terminal, name);
    f.Command(MenuCode::MakeDxf);
    EXPECT_EQ(ReadFile(f.dir / name).find("CIRCLE\r\n8\r\nREMOVED\r\n") != std::string::npos,
              layer);
    f.terminal.Type("q");
    f.Command(MenuCode::ViewPattern);
    EXPECT_EQ(removedPixels > 0, layer) << removedPixels;
  }
}

TEST(MakeDxf, MissingLayoutIsFileNotFound) {
  ShellFixture f;
  Choose(f.terminal, "PLATE.DXF");
  bool shown = false;
  f.terminal.Check(
      [&](const kit::Screen& s) { shown = Trim(DialogRow(s, 2)) == "ERROR (53): File Not Found"; });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::MakeDxf);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(sys::NameExists(f.dir / "PLATE.DXF"));
}

// A pass file planted beside the layout that does not hold together is
// ignored with a message window; the drawing is made as of one pass.
TEST(MakeDxf, APlantedPassFileIsIgnoredWithAMessage) {
  ShellFixture f;
  WriteLayout(3);
  WriteFile(f.dir / "PERFOGRA.PAS",
            "Passes, 2 \r\nArrangement, Ribbon\r\nTubeCount, 3 \r\n"
            "Strip, Vertical, 1 , .625 , 0 \r\nStrip, Vertical, 2 , .625 , 0 \r\n");
  Choose(f.terminal, "PLATE.DXF");
  bool shown = false;
  f.terminal.Check([&](const kit::Screen& s) {
    const std::string text = s.Text(1, 1, kit::kScreenRows, kit::kScreenColumns);
    shown = text.find("PERFOGRA.PAS does not hold together") != std::string::npos;
  });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::MakeDxf);
  EXPECT_TRUE(shown);
  EXPECT_TRUE(sys::RegularFileExists(f.dir / "PLATE.DXF"));
}

TEST(DrillingProgram, DialogFileSelectorAndEstimateWindow) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  WriteLayout(6);
  // Inches; past the three choices (format, fit, tapping) to the thickness,
  // 2.5 in. (more than three tube diameters); a cutting speed out of its
  // range first, refused with the range, then a good one; Ok.
  f.terminal.Press(kit::Key::Enter);
  bool dialog = false;
  f.terminal.Check([&](const kit::Screen& s) {
    const std::string text = s.Text(1, 1, 25, 80);
    dialog = text.find("Drilling Program (inches)") != std::string::npos &&
             text.find("Thickness") != std::string::npos &&
             text.find("Close fit") != std::string::npos &&
             text.find("Separate") != std::string::npos &&
             text.find("Excellon") != std::string::npos;
  });
  f.terminal.Press(kit::Key::Tab).Press(kit::Key::Tab).Press(kit::Key::Tab).Type("2.5");
  f.terminal.Press(kit::Key::Tab).Type("99999999");
  for (int i = 0; i < 10; ++i) f.terminal.Press(kit::Key::Tab);
  f.terminal.Press(kit::Key::Enter);
  std::string refusal;
  f.terminal.Check([&](const kit::Screen& s) { refusal = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  // The dialog again, focus on the format: to the speed, then Ok.
  for (int i = 0; i < 4; ++i) f.terminal.Press(kit::Key::Tab);
  f.terminal.Type("80");
  for (int i = 0; i < 10; ++i) f.terminal.Press(kit::Key::Tab);
  f.terminal.Press(kit::Key::Enter);
  Choose(f.terminal, "PLATE.NGC");
  std::string estimate;
  f.terminal.Check([&](const kit::Screen& s) { estimate = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::DrillingProgram);
  EXPECT_TRUE(dialog);
  EXPECT_NE(refusal.find("the cutting speed must be from 5 to 1000 ft/min"), std::string::npos)
      << refusal;
  for (const char* line : {"Drilling estimate (in, minutes)", "T1 0.7600 in drill: 6 tube holes",
                           "T2 0.3125 in tap drill: 2 tie rods", "T3 3/8-16 UNC tap: 2 tie rods",
                           "Holes: 8", "Tool changes: 3", "Cycle time:"}) {
    EXPECT_NE(estimate.find(line), std::string::npos) << line << " in\n" << estimate;
  }
  const std::string program = ReadFile(f.dir / "PLATE.NGC");
  EXPECT_EQ(program.rfind("%\n(Perfograph drilling program, in)\n", 0), 0u) << program;
  EXPECT_NE(program.find("G99 G83 X0.0000 Y0.0000 Z-2.7780 R0.1000 Q0.7600"), std::string::npos)
      << program;
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  EXPECT_EQ(f.shell.kit.enterKey(), kit::EnterKey::NextControl);

  // Esc in the dialog: no file selector, nothing written.
  f.terminal.Type("m").Press(kit::Key::Escape);
  f.Command(MenuCode::DrillingProgram);
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  EXPECT_EQ(ReadFile(f.dir / "PLATE.NGC"), program);
}

// Types the Drilling Program's answers: inches, Tapping: Separate, the
// other values as they are, Ok, and the file PLATE.NGC.
void ChooseSeparateTapping(kit::ScriptedTerminal& terminal) {
  terminal.Press(kit::Key::Enter);
  terminal.Press(kit::Key::Tab).Press(kit::Key::Tab).Press(kit::Key::Right);
  for (int i = 0; i < 12; ++i) terminal.Press(kit::Key::Tab);
  terminal.Press(kit::Key::Enter);
  Choose(terminal, "PLATE.NGC");
}

TEST(DrillingProgram, SeparateTappingGuardsTheTappingProgramToo) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  WriteLayout(3);
  WriteFile(f.dir / "PLATE-TAP.NGC", "keep");
  // Inches; Tapping: Separate; Ok; the overwrite warning of the tapping
  // program first aborted, then answered Overwrite.
  ChooseSeparateTapping(f.terminal);
  bool warned = false;
  f.terminal.Check([&](const kit::Screen& s) {
    warned = Trim(DialogRow(s, 2)) == "*** OVERWRITE WARNING ***" &&
             DialogRow(s, 4).find("PLATE-TAP.NGC") != std::string::npos;
  });
  f.terminal.Type("a");
  f.Command(MenuCode::DrillingProgram);
  EXPECT_TRUE(warned);
  EXPECT_EQ(ReadFile(f.dir / "PLATE-TAP.NGC"), "keep");
  EXPECT_FALSE(sys::NameExists(f.dir / "PLATE.NGC"));
  ChooseSeparateTapping(f.terminal);
  f.terminal.Type("o");
  f.terminal.Press(kit::Key::Enter);  // the estimate window
  f.Command(MenuCode::DrillingProgram);
  EXPECT_EQ(ReadFile(f.dir / "PLATE-TAP.NGC").rfind("%\n(Perfograph tapping program, in)\n", 0),
            0u);
  EXPECT_EQ(ReadFile(f.dir / "PLATE.NGC").find("G84"), std::string::npos);
}

TEST(DrillingProgram, AnEstimateOfMoreThanAWindowGoesOnInASecond) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  {
    auto out = sys::CreateForWriting(layout::kLayoutFileName, sys::WriteMode::Replace);
    ASSERT_TRUE(out);
    layout::WriteRecord(**out, layout::TubesheetRecord(20));
    layout::WriteRecord(**out, layout::TubeHoleRecord(0, 0, 0.75f));
    layout::WriteRecord(**out, layout::TieRodRecord(3, 3, 0.375f));
    layout::WriteRecord(**out, layout::BoltHoleRecord(9, 0, 0.75f));
    ASSERT_TRUE((*out)->Close());
  }
  // Four tools and a tapping program: seventeen lines.
  ChooseSeparateTapping(f.terminal);
  std::string first, second;
  f.terminal.Check([&](const kit::Screen& s) { first = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { second = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::DrillingProgram);
  EXPECT_NE(first.find("T4 0.7500 in drill: 1 bolt hole"), std::string::npos) << first;
  EXPECT_NE(first.find("Cycle time:"), std::string::npos) << first;
  EXPECT_NE(second.find("Tapping program: PLATE-TAP.NGC"), std::string::npos) << second;
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(DrillingProgram, ATubeSizeTheTableDoesNotHoldIsRefusedAndNothingWritten) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  // A table of the current directory takes the place of the shipped one.
  WriteFile(f.dir / "PFGDRILL.TXT", "tube 1.0 1.012 0.004 1.010 0.002 0.002\n");
  WriteLayout(3);
  f.terminal.Press(kit::Key::Enter);
  for (int i = 0; i < 14; ++i) f.terminal.Press(kit::Key::Tab);
  f.terminal.Press(kit::Key::Enter);
  Choose(f.terminal, "PLATE.NGC");
  std::string refusal;
  f.terminal.Check([&](const kit::Screen& s) { refusal = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::DrillingProgram);
  EXPECT_NE(refusal.find("no tube-hole size for 0.7500 in. tubes in PFGDRILL.TXT"),
            std::string::npos)
      << refusal;
  EXPECT_FALSE(sys::NameExists(f.dir / "PLATE.NGC"));
}

TEST(ToolsMenu, CsvAndSvgFilesInTheChosenUnits) {
  ShellFixture f;
  WriteLayout(3);
  f.terminal.Type("m");
  Choose(f.terminal, "HOLES.CSV");
  f.Command(MenuCode::CsvFile);
  EXPECT_EQ(ReadFile(f.dir / "HOLES.CSV")
                .rfind("kind,x_mm,y_mm,diameter_mm,order,id,state\r\nTubeHole,0.000,", 0),
            0u);
  f.terminal.Type("i");
  Choose(f.terminal, "PLATE.SVG");
  f.Command(MenuCode::SvgDrawing);
  const std::string svg = ReadFile(f.dir / "PLATE.SVG");
  EXPECT_NE(svg.find("width=\"20.100000in\""), std::string::npos) << svg.substr(0, 300);
  EXPECT_NE(svg.find("<g id=\"tube-holes\""), std::string::npos);
  // No layout: the error trap, and no file.
  std::filesystem::remove(f.dir / layout::kLayoutFileName);
  f.terminal.Type("i");
  Choose(f.terminal, "NONE.SVG");
  bool shown = false;
  f.terminal.Check(
      [&](const kit::Screen& s) { shown = Trim(DialogRow(s, 2)) == "ERROR (53): File Not Found"; });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::SvgDrawing);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(sys::NameExists(f.dir / "NONE.SVG"));
}

TEST(PrintMenu, DrawingToAChosenFile) {
  ShellFixture f;
  WriteLayout(3);
  Choose(f.terminal, "SHEET.PDF");
  f.Command(MenuCode::PrintDrawing);
  EXPECT_EQ(ReadFile(f.dir / "SHEET.PDF").rfind("%PDF-", 0), 0u);
  Choose(f.terminal, "SHEET.DXF");
  f.Command(MenuCode::PrintDrawing);
  EXPECT_NE(ReadFile(f.dir / "SHEET.DXF").find("DIMENSION"), std::string::npos);
}

TEST(ToolsMenu, StepFileOfTheThicknessGivenAndEscStopsIt) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  ::setenv("PERFOGRAPH_STEP_MODULE", PERFO_STEP_MODULE, 1);
  // A clock that stands still: the keys are looked at once, at the first
  // report of the share done.
  f.shell.now = [] { return std::chrono::steady_clock::time_point{}; };
  WriteLayout(6);
  f.terminal.Type("i");
  bool dialog = false;
  f.terminal.Check([&](const kit::Screen& s) {
    dialog = s.Text(1, 1, 25, 80).find("Tubesheet thickness") != std::string::npos;
  });
  f.terminal.Type("1.5").Press(kit::Key::Tab).Press(kit::Key::Enter);
  Choose(f.terminal, "PLATE.STEP");
  f.terminal.Idle();
  f.Command(MenuCode::StepFile);
  EXPECT_TRUE(dialog);
  const std::string step = ReadFile(f.dir / "PLATE.STEP");
  EXPECT_EQ(step.rfind("ISO-10303-21;", 0), 0u) << step.substr(0, 200);
  EXPECT_NE(step.find("PRODUCT('PLATE','PLATE'"), std::string::npos);
  EXPECT_NE(step.find("CONVERSION_BASED_UNIT('INCH'"), std::string::npos);

  // Esc at the first look at the keys: no file, and a message that says so.
  f.terminal.Type("m").Type("38").Press(kit::Key::Tab).Press(kit::Key::Enter);
  Choose(f.terminal, "STOP.STEP");
  f.terminal.Press(kit::Key::Escape);
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::StepFile);
  EXPECT_NE(message.find("stopped; no STEP file was written"), std::string::npos) << message;
  EXPECT_FALSE(sys::NameExists(f.dir / "STOP.STEP"));
  ::unsetenv("PERFOGRAPH_STEP_MODULE");
}

// With groove sizes in the side file the STEP export asks for the grooves;
// "Yes" on a layout without pass lanes is refused with the reason.
TEST(ToolsMenu, StepFileAsksForTheGroovesOfTheSideFile) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  ::setenv("PERFOGRAPH_STEP_MODULE", PERFO_STEP_MODULE, 1);
  f.shell.now = [] { return std::chrono::steady_clock::time_point{}; };
  design::SideData side;
  side.tubesheet = design::TubesheetSettings{};
  side.tubesheet->GrooveWidth = 0.375;
  side.tubesheet->GrooveDepth = 0.1875;
  f.shell.state.design.side = side;
  WriteLayout(6);
  f.terminal.Type("i").Type("1.5").Press(kit::Key::Tab).Press(kit::Key::Enter);
  std::string question;
  f.terminal.Check([&](const kit::Screen& s) { question = s.Text(1, 1, 25, 80); });
  f.terminal.Type("y");
  Choose(f.terminal, "GROOVED.STEP");
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::StepFile);
  EXPECT_NE(question.find("Cut the gasket grooves of the side file?"), std::string::npos)
      << question;
  EXPECT_NE(message.find("no pass-partition grooves"), std::string::npos) << message;
  EXPECT_FALSE(sys::NameExists(f.dir / "GROOVED.STEP"));

  // "No" (the focus): the solid without grooves.
  f.terminal.Type("i").Type("1.5").Press(kit::Key::Tab).Press(kit::Key::Enter);
  f.terminal.Press(kit::Key::Enter);
  Choose(f.terminal, "PLAIN.STEP");
  f.terminal.Idle();
  f.Command(MenuCode::StepFile);
  EXPECT_EQ(ReadFile(f.dir / "PLAIN.STEP").rfind("ISO-10303-21;", 0), 0u);
  ::unsetenv("PERFOGRAPH_STEP_MODULE");
}

// Tools / Baffle Drawing and Bill of Materials: the design on the input
// pages with its side file's [baffles] stack, laid out in memory.
TEST(ToolsMenu, BaffleDrawingAndBillOfMaterials) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = s.Text(1, 1, 25, 80); })
      .Press(kit::Key::Enter);
  f.Command(MenuCode::BaffleDrawing);
  EXPECT_NE(message.find("data file has no [baffles] table"), std::string::npos) << message;

  TypeSmallDesign(f.shell.state);
  f.shell.state.design.side.emplace();
  design::BaffleCut cut;
  cut.Spacing = 12;
  cut.Count = 4;
  f.shell.state.design.side->baffles = cut;
  std::string dialog;
  f.terminal.Check([&](const kit::Screen& s) { dialog = s.Text(1, 1, 25, 80); });
  f.terminal.Type("2").Press(kit::Key::Tab).Press(kit::Key::Enter);
  f.terminal.Type("d");
  Choose(f.terminal, "B2.DXF");
  f.Command(MenuCode::BaffleDrawing);
  EXPECT_NE(dialog.find("Baffle number (1 to 4)"), std::string::npos) << dialog;
  const std::string dxf = ReadFile(f.dir / "B2.DXF");
  EXPECT_NE(dxf.find("TUBE_HOLES"), std::string::npos);
  EXPECT_NE(dxf.find("\nARC\n"), std::string::npos);

  // A drilling program: G-code in millimetres.
  f.terminal.Press(kit::Key::Tab).Press(kit::Key::Enter);
  f.terminal.Type("c").Type("m").Type("g");
  Choose(f.terminal, "B1.NGC");
  f.Command(MenuCode::BaffleDrawing);
  const std::string gcode = ReadFile(f.dir / "B1.NGC");
  EXPECT_NE(gcode.find("(Z0 is the top face of the baffle"), std::string::npos)
      << gcode.substr(0, 400);
  EXPECT_NE(gcode.find("G21"), std::string::npos);

  std::string bom;
  f.terminal.Check([&](const kit::Screen& s) { bom = s.Text(1, 1, 25, 80); })
      .Press(kit::Key::Enter);
  f.terminal.Type("s");
  Choose(f.terminal, "BOM.CSV");
  f.Command(MenuCode::BillOfMaterials);
  EXPECT_NE(bom.find("Bill of materials"), std::string::npos) << bom;
  EXPECT_NE(bom.find("baffle                   4"), std::string::npos) << bom;
  EXPECT_EQ(ReadFile(f.dir / "BOM.CSV").rfind("item,quantity,size_in,length_in\r\nbaffle,4,", 0),
            0u);
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(ListCoordinates, ScreenPausesEvery23LinesAndWaitsAfterTheLast) {
  struct Case {
    int holes;
    int keyWaits;
  };
  for (const Case& c : {Case{30, 2}, Case{23, 1}, Case{5, 1}, Case{0, 1}, Case{46, 2}}) {
    SCOPED_TRACE(c.holes);
    ShellFixture f;
    WriteLayout(c.holes);
    f.terminal.Type("s");
    for (int i = 0; i < c.keyWaits; ++i) f.terminal.Type(" ");
    HandleEvent(f.shell, {kit::EventKind::PageDown});
    f.Command(MenuCode::ListCoordinates);
    EXPECT_EQ(f.terminal.keyWaits, c.keyWaits);
    EXPECT_EQ(f.terminal.suspends, 1);
    EXPECT_EQ(f.terminal.resumes, 1);
    EXPECT_EQ(f.terminal.pending(), 0u);
    // Every wait comes right after "Press any key".
    for (const std::string& raw : f.terminal.rawAtKeyWait) {
      EXPECT_EQ(raw.substr(raw.size() - 15), "Press any key\r\n");
    }
    int lines = 0;
    for (char ch : f.terminal.raw) lines += ch == '\n';
    EXPECT_EQ(lines, c.holes + c.keyWaits);
    if (c.holes > 1) {
      EXPECT_NE(f.terminal.raw.find(" 1.25 ,-.5 \r\n"), std::string::npos);
    }
    // The window screen is back with page 1.
    EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
    EXPECT_TRUE(f.shell.kit.IsShown(kBackdropWindow));
    EXPECT_EQ(f.PageText(21, 67, 11), "Page 1 of 2");
  }
}

TEST(ListCoordinates, EscAtAPauseEndsTheListingThere) {
  ShellFixture f;
  WriteLayout(80);
  f.terminal.Type("s");
  f.terminal.Type(" ").Press(kit::Key::Escape);  // the next page, then no more
  HandleEvent(f.shell, {kit::EventKind::PageDown});
  f.Command(MenuCode::ListCoordinates);
  EXPECT_EQ(f.terminal.keyWaits, 2);
  EXPECT_EQ(f.terminal.pending(), 0u);
  int lines = 0;
  for (char ch : f.terminal.raw) lines += ch == '\n';
  EXPECT_EQ(lines, 2 * 23 + 2);  // two pages, each with its pause line
  EXPECT_NE(f.terminal.raw.find("Esc ends the listing.  Press any key\r\n"), std::string::npos);
  EXPECT_EQ(f.terminal.resumes, 1);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

TEST(ListCoordinates, FileWithProgressWindowAndOverwriteWarning) {
  ShellFixture f;
  WriteLayout(4);
  f.terminal.Type("f");
  Choose(f.terminal, "HOLES.TXT");
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "Printing Tube Hole Coordinate");
    EXPECT_EQ(Trim(DialogRow(s, 3)), "listing to:");
    EXPECT_NE(DialogRow(s, 4).find("HOLES.TXT"), std::string::npos);
    EXPECT_EQ(Trim(DialogRow(s, 6)), "Please Wait...");
    EXPECT_EQ(Trim(DialogRow(s, 8)), "Done...");
  });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ListCoordinates);
  const std::string listing = ReadFile(f.dir / "HOLES.TXT");
  EXPECT_EQ(listing.substr(0, 10), " 0 , 0 \r\n ");
  f.terminal.Type("f");
  Choose(f.terminal, "HOLES.TXT");
  f.terminal.Type("a");
  f.Command(MenuCode::ListCoordinates);
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(ListCoordinates, PrinterGetsTheListingOrTheFaultWindow) {
  ShellFixture f;
  WriteLayout(2);
  f.terminal.Type("2").Press(kit::Key::Enter);
  f.Command(MenuCode::ListCoordinates);
  EXPECT_EQ(f.printedTo, std::vector<std::string>{"LPT2"});
  EXPECT_EQ(f.printed, " 0 , 0 \r\n 1.25 ,-.5 \r\n");
  f.printerWorks = false;
  bool fault = false;
  f.terminal.Type("1");
  f.terminal.Check(
      [&](const kit::Screen& s) { fault = Trim(DialogRow(s, 2)) == "ERROR (25): Device Fault"; });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ListCoordinates);
  EXPECT_TRUE(fault);
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(PrintDesignData, ReportToThePrinter) {
  ShellFixture f;
  f.Command(MenuCode::ClearWorkspace);
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "TubeSheet Design Data Can Be");
  });
  f.terminal.Type("1");
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "Printing TubeSheet Design Data");
    EXPECT_EQ(Trim(DialogRow(s, 4)), "LPT1");
    EXPECT_EQ(Trim(DialogRow(s, 8)), "Done...");
  });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::PrintInputData);
  EXPECT_NE(f.printed.find("TEMA CLASS: R\r\n"), std::string::npos);
  EXPECT_NE(f.printed.find("Pattern IS NOT offset"), std::string::npos);
  // Esc in the chooser prints nothing.
  f.printed.clear();
  f.terminal.Press(kit::Key::Escape);
  f.Command(MenuCode::PrintInputData);
  EXPECT_EQ(f.printed, "");
}

// Another perfograph holds the directory's work files: the command waits in
// a window of its own, Esc stops the wait and nothing is sorted; once the
// other one is done, the sort runs.
TEST(SortPattern, WaitsForAnotherPerfographAndEscStopsWaiting) {
  ShellFixture f;
  WriteLayout(6);
  const std::string before = ReadFile(layout::kLayoutFileName);
  sys::LockResult other = sys::LockDirectory(".", nullptr);
  ASSERT_TRUE(other.lock.Held());
  std::string waiting, where, esc;
  f.terminal.Check([&](const kit::Screen& s) {
    waiting = Trim(DialogRow(s, 3));
    where = Trim(DialogRow(s, 4));
    esc = Trim(DialogRow(s, 8));
  });
  f.terminal.Press(kit::Key::Escape);
  f.Command(MenuCode::SortPattern);
  EXPECT_EQ(waiting, "waiting for another perfograph");
  EXPECT_EQ(where, "in this directory...");
  EXPECT_EQ(esc, "Press ESC To Stop Waiting");
  EXPECT_TRUE(ReadFile(layout::kLayoutFileName) == before);
  EXPECT_FALSE(sys::NameExists("PATTERN.001"));
  EXPECT_EQ(f.terminal.pending(), 0u);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);

  other.lock.Release();
  f.terminal.Press(kit::Key::Enter);  // "Ok" after "Done..."
  f.Command(MenuCode::SortPattern);
  EXPECT_FALSE(ReadFile(layout::kLayoutFileName) == before);
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(SortPattern, ProgressWindowThenDone) {
  ShellFixture f;
  WriteLayout(6);
  f.terminal.Check([](const kit::Screen& s) {
    EXPECT_EQ(Trim(DialogRow(s, 2)), "Sorting Tube Pattern For");
    EXPECT_EQ(Trim(DialogRow(s, 3)), "Optimized Tool/Plotter Travel");
    EXPECT_EQ(Trim(DialogRow(s, 6)), "Please Wait...");
    EXPECT_EQ(Trim(DialogRow(s, 8)), "Done...");
  });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::SortPattern);
  EXPECT_FALSE(sys::NameExists("PATTERN.001"));
  EXPECT_EQ(f.terminal.pending(), 0u);
}

}  // namespace
}  // namespace perfo::shell::test

namespace perfo::shell::test {
namespace {

TEST(Passes, DialogKeepsTheLanePositionsAndTheTolerance) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.shell.state.design.side.emplace();
  f.shell.state.design.side->passes.Passes = 6;
  f.shell.state.design.side->passes.Positions = design::LanePositions::Rule;
  f.shell.state.design.side->passes.PassTolerance = 0.025;
  std::string dialog;
  f.terminal.Check([&](const kit::Screen& s) { dialog = s.Text(1, 1, 25, 80); });
  for (int i = 0; i < 7; ++i) f.terminal.Press(kit::Key::Tab);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::Passes);
  EXPECT_NE(dialog.find("2.5"), std::string::npos) << dialog;
  EXPECT_EQ(f.shell.state.design.side->passes.Positions, design::LanePositions::Rule);
  ASSERT_TRUE(f.shell.state.design.side->passes.PassTolerance);
  EXPECT_NEAR(*f.shell.state.design.side->passes.PassTolerance, 0.025, 1e-12);
}

TEST(Passes, DialogSavedBesideTheDataFileAndCountedByCalculate) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  // Four passes (two steps right from one), then Tab to Ok.
  std::string dialog;
  f.terminal.Check([&](const kit::Screen& s) { dialog = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Right);
  for (int i = 0; i < 7; ++i) f.terminal.Press(kit::Key::Tab);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::Passes);
  for (const char* text : {"Tube Passes", "Arrangement:", "Quadrant", "Ribbon",
                           "Horizontal:", "Lanes at:", "Balance", "Pass tolerance %"})
    EXPECT_NE(dialog.find(text), std::string::npos) << text << " in\n" << dialog;
  ASSERT_TRUE(f.shell.state.design.side);
  EXPECT_EQ(f.shell.state.design.side->passes.Passes, 4);
  EXPECT_EQ(f.shell.state.design.side->passes.Positions, design::LanePositions::Balanced);
  EXPECT_FALSE(f.shell.state.design.side->passes.PassTolerance);
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));

  // Saved with the data file, into the side file beside it.
  Choose(f.terminal, "JOB.PFG");
  f.Command(MenuCode::SaveInputDataAs);
  const design::SideFileRead saved = design::ReadSideFile(f.dir / "JOB.TOML");
  ASSERT_TRUE(saved.present && saved.Ok());
  EXPECT_EQ(saved.data.passes.Passes, 4);

  // Calculate: the results window as always, then the passes.
  std::string results, passes;
  f.terminal.Check([&](const kit::Screen& s) { results = s.Text(6, 16, 11, 48); });
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { passes = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::CalculatePattern);
  EXPECT_NE(results.find("Tube Count: " + std::to_string(f.shell.state.TubeCount)),
            std::string::npos);
  EXPECT_EQ(results.find("Tubes per pass"), std::string::npos);
  for (const char* text : {"Tubes per pass", "Pass 1:", "Pass 4:", "Unbalance"})
    EXPECT_NE(passes.find(text), std::string::npos) << text << " in\n" << passes;
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));

  // Clear Workspace forgets the passes; Get Input Data brings them back.
  f.Command(MenuCode::ClearWorkspace);
  EXPECT_FALSE(f.shell.state.design.side);
  Choose(f.terminal, "JOB.PFG");
  f.Command(MenuCode::GetInputData);
  ASSERT_TRUE(f.shell.state.design.side);
  EXPECT_EQ(f.shell.state.design.side->passes.Passes, 4);
}

TEST(Passes, ABadSideFileIsReportedAndNotWrittenOver) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  Choose(f.terminal, "JOB.PFG");
  f.Command(MenuCode::SaveInputDataAs);
  EXPECT_FALSE(sys::NameExists(f.dir / "JOB.TOML"));  // no passes, no side file
  WriteFile(f.dir / "JOB.TOML", "[tube_passes]\npasses = 3\n");
  std::string message;
  Choose(f.terminal, "JOB.PFG");
  f.terminal.Check([&](const kit::Screen& s) { message = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::GetInputData);
  EXPECT_NE(message.find("line 2: tube_passes.passes:"), std::string::npos) << message;
  EXPECT_NE(message.find("must be 1, 2, 4, 6 or 8"), std::string::npos) << message;
  EXPECT_FALSE(f.shell.state.design.side);
  f.Command(MenuCode::SaveInputData);
  EXPECT_EQ(ReadFile(f.dir / "JOB.TOML"), "[tube_passes]\npasses = 3\n");
}

}  // namespace
}  // namespace perfo::shell::test

namespace perfo::shell::test {
namespace {

TEST(BundleReport, ShowsTheReportOfTheSideFilesInputs) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.shell.state.design.side.emplace();
  f.shell.state.design.side->baffles = design::BaffleCut{};
  std::string report;
  f.terminal.Check([&](const kit::Screen& s) { report = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::BundleReport);
  for (const char* text : {"Bundle report", "Tubes in the top window:", "Crossflow fraction Fc"})
    EXPECT_NE(report.find(text), std::string::npos) << text << " in\n" << report;
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  EXPECT_FALSE(sys::NameExists(layout::kLayoutFileName));
}

TEST(CalculatePattern, WarningsComeBeforeTheLayoutAndChangedValuesAfterTheResults) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  f.shell.state.edit.page1.TubePitch = 0.7;
  std::string warnings, results;
  f.terminal.Check([&](const kit::Screen& s) { warnings = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { results = s.Text(6, 16, 11, 48); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::CalculatePattern);
  EXPECT_NE(warnings.find("warning: Tube Pitch .7: the holes overlap: neighbouring"),
            std::string::npos)
      << warnings;
  EXPECT_NE(results.find("Tube Pitch: .7"), std::string::npos) << results;
  EXPECT_GT(f.shell.state.TubeCount, 100);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);

  // Class C replaces the entered pitch: said after the results.
  f.shell.state.edit.page1.TemaClass = 2;
  f.shell.state.edit.page1.TubePitch = 1;
  std::string changed;
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { changed = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::CalculatePattern);
  EXPECT_NE(changed.find("Tube Pitch: entered 1, set to .9375 by the class C rule"),
            std::string::npos)
      << changed;
  EXPECT_EQ(f.shell.state.design.record.TubePitch, 0.9375);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

TEST(ResetComputedValues, TheNextCalculationFollowsAChangedShell) {
  ShellFixture f;
  TypeSmallDesign(f.shell.state);
  const auto calculate = [&f] {
    f.terminal.Press(kit::Key::Enter);
    f.Command(MenuCode::CalculatePattern);
    return ReadFile(layout::kLayoutFileName);
  };
  const auto reset = [&f] {
    std::string window;
    f.terminal.Check([&](const kit::Screen& s) { window = s.Text(1, 1, 25, 80); });
    f.terminal.Press(kit::Key::Enter);
    f.Command(MenuCode::ResetComputedValues);
    return window;
  };
  const std::string first = calculate();
  const std::int32_t firstCount = f.shell.state.TubeCount;
  // A larger shell alone keeps the limit and the rest the first calculation
  // filled in.
  f.shell.state.edit.page1.ShellID = 16;
  f.shell.state.edit.page1.TubesheetOD = 18;
  calculate();
  EXPECT_EQ(f.shell.state.TubeCount, firstCount);

  const std::string window = reset();
  EXPECT_NE(window.find("Outer Tube Limit Diameter"), std::string::npos) << window;
  EXPECT_NE(window.find("Tube Pitch"), std::string::npos) << window;
  EXPECT_EQ(f.shell.state.design.record.OuterTubeLimit, 0);
  EXPECT_EQ(f.shell.state.edit.page1.TubePitch, 0);
  EXPECT_EQ(f.shell.state.design.record.ShellID, 16);
  const std::string wider = calculate();
  EXPECT_GT(f.shell.state.TubeCount, firstCount);

  // Back to the first shell: the first layout again, byte for byte.
  f.shell.state.edit.page1.ShellID = 12;
  f.shell.state.edit.page1.TubesheetOD = 14;
  reset();
  EXPECT_EQ(calculate(), first);
  EXPECT_NE(wider, first);

  // A value typed over a filled-in one stays; with nothing filled in the
  // window says so.
  f.shell.state.edit.page1.TubePitch = 1;
  reset();
  EXPECT_EQ(f.shell.state.design.record.TubePitch, 1);
  EXPECT_NE(reset().find("No computed values to reset"), std::string::npos);
}

}  // namespace
}  // namespace perfo::shell::test
