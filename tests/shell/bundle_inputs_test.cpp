// The bundle inputs' dialogs of the Tools menu on the scripted terminal:
// entered, kept in the shell's side data, saved into the side file and read
// back by the side file's own reader; and Report With Bundle against the
// report and the bundle report of the same design.

#include <gtest/gtest.h>

#include <string>

#include "design/side_file.hpp"
#include "jobs/bundle.hpp"
#include "jobs/report.hpp"
#include "jobs/tubesheet.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell_fixture.hpp"
#include "support/designs.hpp"

namespace perfo::shell::test {
namespace {

using perfo::test::ReadFile;
using perfo::test::WriteFile;

std::string ScreenText(const kit::Screen& s) {
  return s.Text(1, 1, kit::kScreenRows, kit::kScreenColumns);
}

// A design that lays out without a question, on the pages and in the record.
void EnterDesign(ShellFixture& f) {
  f.shell.state.design.record = perfo::test::ModestDesign();
  RefreshEditCopy(f.shell);
}

// Types `text` over the field that has the focus, then Tab.
void Field(kit::ScriptedTerminal& t, const char* text) { t.Type(text).Press(kit::Key::Tab); }

void Tabs(kit::ScriptedTerminal& t, int n) {
  for (int i = 0; i < n; ++i) t.Press(kit::Key::Tab);
}

void SaveAs(ShellFixture& f, const std::string& name) {
  f.terminal.Type(name).Press(kit::Key::Enter);
  f.Command(MenuCode::SaveInputDataAs);
}

// Opens a dialog and presses Cancel after `tabs` steps (with what was
// queued before); then opens it again and leaves with Esc.
void CancelBoth(ShellFixture& f, MenuCode code, int tabs) {
  Tabs(f.terminal, tabs);
  f.terminal.Press(kit::Key::Enter);
  f.Command(code);
  f.terminal.Press(kit::Key::Escape);
  f.Command(code);
}

// The tab stops of each dialog before its Ok: a radio group is one.
constexpr int kRearHeadStops = 4;
constexpr int kShellInletStops = 10;
constexpr int kBaffleCutStops = 3;

TEST(RearHead, DialogSavedIntoTheSideFileAndReported) {
  ShellFixture f;
  EnterDesign(f);
  std::string dialog;
  f.terminal.Check([&](const kit::Screen& s) { dialog = ScreenText(s); });
  // None, L, M, N, U: four steps right; then the three fields; Ok.
  for (int i = 0; i < 4; ++i) f.terminal.Press(kit::Key::Right);
  f.terminal.Press(kit::Key::Tab);
  Field(f.terminal, "0.5");
  Field(f.terminal, "1.25");
  Field(f.terminal, "96");
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::RearHead);
  for (const char* text :
       {"Rear Head and U-Tubes", "Rear head:", "None", "Shell-OTL clearance", "Straight length:"})
    EXPECT_NE(dialog.find(text), std::string::npos) << text << " in\n" << dialog;
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  const design::BundleSettings expected{design::RearHead::U, 0.5, 1.25, 96};
  ASSERT_TRUE(f.shell.state.design.side && f.shell.state.design.side->bundle);
  EXPECT_EQ(*f.shell.state.design.side->bundle, expected);

  SaveAs(f, "JOB.PFG");
  const design::SideFileRead saved = design::ReadSideFile(f.dir / "JOB.TOML");
  ASSERT_TRUE(saved.present && saved.Ok());
  ASSERT_TRUE(saved.data.bundle);
  EXPECT_EQ(*saved.data.bundle, expected);
  EXPECT_FALSE(saved.data.inlet || saved.data.baffles);

  // Cancel and Esc after a change: the inputs stay.
  f.terminal.Press(kit::Key::Left).Press(kit::Key::Tab).Type("7");
  CancelBoth(f, MenuCode::RearHead, kRearHeadStops);
  EXPECT_EQ(*f.shell.state.design.side->bundle, expected);

  // None: no [bundle] table any more.
  for (int i = 0; i < 4; ++i) f.terminal.Press(kit::Key::Left);
  Tabs(f.terminal, kRearHeadStops);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::RearHead);
  EXPECT_FALSE(f.shell.state.design.side->bundle);
  f.Command(MenuCode::SaveInputData);
  EXPECT_EQ(ReadFile(f.dir / "JOB.TOML").find("[bundle]"), std::string::npos);
}

TEST(RearHead, ABendRadiusOfHalfTheTubeIsRefusedAndTheDialogComesBack) {
  ShellFixture f;
  EnterDesign(f);
  ASSERT_EQ(f.shell.state.edit.page1.TubeOD, 0.75f);
  std::string message, again;
  for (int i = 0; i < 4; ++i) f.terminal.Press(kit::Key::Right);  // U
  f.terminal.Press(kit::Key::Tab);
  Field(f.terminal, "0");
  Field(f.terminal, "0.375");
  Field(f.terminal, "96");
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { message = ScreenText(s); });
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { again = DialogRow(s, 12); });
  Tabs(f.terminal, 2);
  Field(f.terminal, "0.5");
  f.terminal.Press(kit::Key::Tab).Press(kit::Key::Enter);
  f.Command(MenuCode::RearHead);
  EXPECT_EQ(f.terminal.pending(), 0u);
  EXPECT_NE(message.find("Min. bend radius must be"), std::string::npos) << message;
  EXPECT_NE(message.find("more than 0.375 to 1000"), std::string::npos) << message;
  EXPECT_NE(again.find("96.00"), std::string::npos) << again;
  const design::BundleSettings expected{design::RearHead::U, std::nullopt, 0.5, 96};
  ASSERT_TRUE(f.shell.state.design.side && f.shell.state.design.side->bundle);
  EXPECT_EQ(*f.shell.state.design.side->bundle, expected);
}

TEST(ShellInlet, DialogSavedIntoTheSideFile) {
  ShellFixture f;
  EnterDesign(f);
  std::string dialog;
  f.terminal.Check([&](const kit::Screen& s) { dialog = ScreenText(s); });
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // on
  Field(f.terminal, "6");
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // bottom
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // a plate
  Field(f.terminal, "8");
  Field(f.terminal, "0.25");
  Field(f.terminal, "1.5");
  Field(f.terminal, "2500");
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // boiling
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // removed tubes on their own layer
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ShellInlet);
  for (const char* text :
       {"Shell Inlet", "Nozzle inside diameter:", "Impingement plate:", "Free height [0=Nozzle/4]:",
        "Boiling or corrosive:", "Removed tubes:", "Hide", "Own layer"})
    EXPECT_NE(dialog.find(text), std::string::npos) << text << " in\n" << dialog;
  design::ShellInlet expected;
  expected.NozzleDiameter = 6;
  expected.Bottom = true;
  expected.Plate = true;
  expected.PlateWidth = 8;
  expected.PlateThickness = 0.25;
  expected.FreeHeight = 1.5;
  expected.RhoV2 = 2500;
  expected.BoilingOrCorrosive = true;
  expected.RemovedTubes = design::RemovedTubesShown::Layer;
  SaveAs(f, "JOB.PFG");
  const design::SideFileRead saved = design::ReadSideFile(f.dir / "JOB.TOML");
  ASSERT_TRUE(saved.present && saved.Ok());
  ASSERT_TRUE(saved.data.inlet);
  EXPECT_EQ(*saved.data.inlet, expected);

  f.terminal.Press(kit::Key::Left);  // off
  CancelBoth(f, MenuCode::ShellInlet, kShellInletStops + 1);
  EXPECT_EQ(*f.shell.state.design.side->inlet, expected);

  // A free height of 0 is the default (a quarter of the nozzle): no key.
  Tabs(f.terminal, 6);
  Field(f.terminal, "0");
  Tabs(f.terminal, 3);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ShellInlet);
  EXPECT_FALSE(f.shell.state.design.side->inlet->FreeHeight);
}

TEST(ShellInlet, APlateWithoutWidthIsRefusedAndTheDialogComesBack) {
  ShellFixture f;
  std::string message, again;
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // on
  Field(f.terminal, "6");
  f.terminal.Press(kit::Key::Tab);
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // a plate, width left 0
  Tabs(f.terminal, 6);
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { message = ScreenText(s); });
  f.terminal.Press(kit::Key::Enter);
  // The dialog again with the values entered: the width now; Ok.
  f.terminal.Check([&](const kit::Screen& s) { again = DialogRow(s, 5); });
  Tabs(f.terminal, 4);
  Field(f.terminal, "7");
  Tabs(f.terminal, 5);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ShellInlet);
  EXPECT_NE(message.find("Plate width must be"), std::string::npos) << message;
  EXPECT_NE(message.find("more than 0 to 1000"), std::string::npos) << message;
  EXPECT_NE(again.find("6.0000"), std::string::npos) << again;
  ASSERT_TRUE(f.shell.state.design.side && f.shell.state.design.side->inlet);
  EXPECT_EQ(f.shell.state.design.side->inlet->NozzleDiameter, 6);
  EXPECT_EQ(f.shell.state.design.side->inlet->PlateWidth, 7);
}

TEST(BaffleCut, DialogSavedRefusesACutOutOfRangeAndTurnsOff) {
  ShellFixture f;
  EnterDesign(f);
  std::string dialog, message;
  f.terminal.Check([&](const kit::Screen& s) { dialog = ScreenText(s); });
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // on
  Field(f.terminal, "60");
  Field(f.terminal, "0.3");
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { message = ScreenText(s); });
  f.terminal.Press(kit::Key::Enter);
  // Back in the dialog, focus on its first stop.
  f.terminal.Press(kit::Key::Tab);
  Field(f.terminal, "20");
  Tabs(f.terminal, 1);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::BaffleCut);
  EXPECT_NE(dialog.find("Cut [% of shell inside diameter]:"), std::string::npos) << dialog;
  EXPECT_NE(message.find("Baffle cut must be"), std::string::npos) << message;
  EXPECT_NE(message.find("1 to 49"), std::string::npos) << message;
  design::BaffleCut expected;
  expected.CutPercent = 20;
  expected.SealingStripRatio = 0.3;
  ASSERT_TRUE(f.shell.state.design.side && f.shell.state.design.side->baffles);
  EXPECT_EQ(*f.shell.state.design.side->baffles, expected);

  // Bundle Report takes the edited inputs before any save.
  std::string report;
  f.terminal.Check([&](const kit::Screen& s) { report = ScreenText(s); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::BundleReport);
  for (const char* text : {"Baffle cut 20.0 % of the shell", "Sealing-strip pairs for 0.30"})
    EXPECT_NE(report.find(text), std::string::npos) << text << " in\n" << report;

  SaveAs(f, "JOB.PFG");
  const design::SideFileRead saved = design::ReadSideFile(f.dir / "JOB.TOML");
  ASSERT_TRUE(saved.present && saved.Ok());
  ASSERT_TRUE(saved.data.baffles);
  EXPECT_EQ(*saved.data.baffles, expected);

  f.terminal.Press(kit::Key::Left);  // off
  CancelBoth(f, MenuCode::BaffleCut, kBaffleCutStops + 1);
  EXPECT_EQ(*f.shell.state.design.side->baffles, expected);

  f.terminal.Press(kit::Key::Left);  // off
  Tabs(f.terminal, kBaffleCutStops);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::BaffleCut);
  f.Command(MenuCode::SaveInputData);
  const design::SideFileRead off = design::ReadSideFile(f.dir / "JOB.TOML");
  ASSERT_TRUE(off.Ok());
  EXPECT_FALSE(off.data.baffles);
}

// Opens each dialog and cancels it, then each with Ok and the table left
// off: the design saves as it did without them.
void OpenEveryDialog(ShellFixture& f) {
  const std::pair<MenuCode, int> dialogs[] = {{MenuCode::RearHead, kRearHeadStops},
                                              {MenuCode::ShellInlet, kShellInletStops},
                                              {MenuCode::BaffleCut, kBaffleCutStops}};
  for (const auto& [code, stops] : dialogs) {
    CancelBoth(f, code, stops + 1);
    Tabs(f.terminal, stops);
    f.terminal.Press(kit::Key::Enter);
    f.Command(code);
  }
}

TEST(BundleInputs, ADesignWithoutThemSavesAsBefore) {
  struct Case {
    const char* name;
    const char* sideFile;  // nothing: no side file
  };
  const Case cases[] = {
      {"no side file", nullptr},
      {"a side file of tube passes", "# passes of the job\n[tube_passes]\npasses = 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    WriteFile(f.dir / "JOB.PFG", perfo::test::DesignText(perfo::test::ModestDesign()));
    if (c.sideFile) WriteFile(f.dir / "JOB.TOML", c.sideFile);
    f.terminal.Type("JOB.PFG").Press(kit::Key::Enter);
    f.Command(MenuCode::GetInputData);
    const std::optional<design::SideData> side = f.shell.state.design.side;
    f.Command(MenuCode::SaveInputData);
    const std::string data = ReadFile(f.dir / "JOB.PFG");
    const bool sideFile = sys::NameExists(f.dir / "JOB.TOML");
    const std::string before = sideFile ? ReadFile(f.dir / "JOB.TOML") : std::string();

    OpenEveryDialog(f);
    EXPECT_EQ(f.terminal.pending(), 0u);
    EXPECT_EQ(f.shell.state.design.side, side);
    f.Command(MenuCode::SaveInputData);
    EXPECT_EQ(ReadFile(f.dir / "JOB.PFG"), data);
    ASSERT_EQ(sys::NameExists(f.dir / "JOB.TOML"), sideFile);
    if (sideFile) {
      EXPECT_EQ(ReadFile(f.dir / "JOB.TOML"), before);
    }
  }
}

TEST(BundleInputs, ASideFileNotUsedIsNotWrittenOverByInputsSetSince) {
  ShellFixture f;
  WriteFile(f.dir / "JOB.PFG", perfo::test::DesignText(perfo::test::ModestDesign()));
  // A good rear head, and an inlet the reader refuses: the file is not used.
  const std::string sideFile =
      "[bundle]\nrear_head = \"T\"\n[shell_inlet]\nnozzle_diameter = 5000\n";
  WriteFile(f.dir / "JOB.TOML", sideFile);
  f.terminal.Type("JOB.PFG").Press(kit::Key::Enter).Press(kit::Key::Enter);
  f.Command(MenuCode::GetInputData);
  ASSERT_FALSE(f.shell.state.design.side);

  // A baffle cut turned on, then saved: the data file is written, the side
  // file kept as the user wrote it, and the user told so.
  f.terminal.Press(kit::Key::Right);
  Tabs(f.terminal, kBaffleCutStops);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::BaffleCut);
  ASSERT_TRUE(f.shell.state.design.side && f.shell.state.design.side->baffles);
  std::string message;
  f.terminal.Check([&](const kit::Screen& s) { message = ScreenText(s); }).Press(kit::Key::Enter);
  f.Command(MenuCode::SaveInputData);
  EXPECT_NE(message.find("JOB.TOML not written:"), std::string::npos) << message;
  EXPECT_EQ(ReadFile(f.dir / "JOB.TOML"), sideFile);
  EXPECT_EQ(f.terminal.pending(), 0u);

  // Saved under another name, the inputs go into that name's side file.
  SaveAs(f, "OTHER.PFG");
  const design::SideFileRead other = design::ReadSideFile(f.dir / "OTHER.TOML");
  ASSERT_TRUE(other.present && other.Ok());
  EXPECT_TRUE(other.data.baffles);
}

// Answers a pitch question as a test that expects none would.
class NoQuestions final : public layout::PatternQuestions {
 public:
  bool Ask(const layout::PitchQuestion&) override {
    ADD_FAILURE() << "a pitch question";
    return true;
  }
};

TEST(ReportWithBundle, TheReportThenAFormFeedAndTheBundleReport) {
  struct Case {
    const char* name;
    bool bundleInputs;
    bool toFile;
    std::int32_t lastTubeCount;  // 0: the bundle report's own count
  };
  const Case cases[] = {
      {"bundle inputs, to LPT1", true, false, 0},
      {"bundle inputs, to a file", true, true, 0},
      {"no bundle inputs, to LPT1", false, false, 321},
      // Page 1 prints the last layout's count; page 2 says it is not that one.
      {"bundle inputs since the last layout", true, false, 321},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShellFixture f;
    EnterDesign(f);
    f.shell.state.DataFileName = "JOB.PFG";
    f.shell.reportClock = [] { return output::ClockReading{2026, 3, 4, 5, 6, 7}; };
    f.shell.state.design.side.emplace();
    f.shell.state.design.side->passes.Passes = 2;
    if (c.bundleInputs) {
      f.shell.state.design.side->bundle = design::BundleSettings{design::RearHead::U, 0.5, {}, 120};
      f.shell.state.design.side->baffles = design::BaffleCut{};
    }
    std::vector<std::string> bundleLines;
    if (c.bundleInputs) {
      NoQuestions questions;
      const jobs::BundleReportResult bundle =
          jobs::BundleReport(f.shell.state.design, questions, {});
      ASSERT_TRUE(bundle);
      ASSERT_GE(bundle.lines.size(), 2u);
      bundleLines = bundle.lines;
      f.shell.state.TubeCount = c.lastTubeCount == 0 ? bundle.tubeCount : c.lastTubeCount;
      if (c.lastTubeCount != 0) {
        ASSERT_NE(bundle.tubeCount, c.lastTubeCount);
        bundleLines.insert(bundleLines.begin() + 2,
                           "Not the layout of page 1 (321 tubes): counted again with these "
                           "inputs; Calculate Pattern lays them out");
      }
    } else {
      f.shell.state.TubeCount = c.lastTubeCount;
    }
    // Print / Input Data first, the same design.
    f.terminal.Type("1").Press(kit::Key::Enter);
    f.Command(MenuCode::PrintInputData);
    const std::string report = f.printed;
    f.printed.clear();

    std::string chooser, progress;
    f.terminal.Check([&](const kit::Screen& s) { chooser = ScreenText(s); });
    if (c.toFile) {
      f.terminal.Type("f").Type("REPORT.TXT").Press(kit::Key::Enter);
    } else {
      f.terminal.Type("1");
    }
    f.terminal.Check([&](const kit::Screen& s) { progress = ScreenText(s); });
    f.terminal.Press(kit::Key::Enter);
    f.Command(MenuCode::ReportWithBundle);
    EXPECT_EQ(f.terminal.pending(), 0u);
    for (const char* text : {"LPT1", "LPT2", "FILE", "Press ESC To Cancel"})
      EXPECT_NE(chooser.find(text), std::string::npos) << text << " in\n" << chooser;
    EXPECT_EQ(chooser.find("SCREEN"), std::string::npos) << chooser;
    EXPECT_NE(progress.find("Done..."), std::string::npos) << progress;

    std::string expected = report;
    if (c.bundleInputs) {
      expected += "\f";
      for (const std::string& line : bundleLines) expected += line + "\r\n";
    }
    ASSERT_FALSE(report.empty());
    if (c.toFile) {
      EXPECT_EQ(f.printed, "");
      EXPECT_EQ(ReadFile(f.dir / "REPORT.TXT"), expected);
    } else {
      EXPECT_EQ(f.printed, expected);
    }
  }
}

TEST(ReportWithBundle, EscPrintsNothingAndAnEmptyDesignIsRefused) {
  ShellFixture f;
  f.shell.state.design.side.emplace();
  f.shell.state.design.side->baffles = design::BaffleCut{};
  f.terminal.Press(kit::Key::Escape);
  f.Command(MenuCode::ReportWithBundle);
  // Nothing to lay out: the Insufficient Data message, nothing printed.
  std::string message;
  f.terminal.Type("2");
  f.terminal.Check([&](const kit::Screen& s) { message = ScreenText(s); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::ReportWithBundle);
  EXPECT_NE(message.find("Insufficient Data To Complete"), std::string::npos) << message;
  EXPECT_EQ(f.printed, "");
  EXPECT_TRUE(f.printedTo.empty());
  EXPECT_EQ(f.terminal.pending(), 0u);
}

TEST(ToolsMenu, BundleEntriesAfterTheSizingWithHotLettersOfTheirOwn) {
  ShellFixture f;
  std::string menu;
  f.terminal.Alt(U't').Check([&](const kit::Screen& s) { menu = ScreenText(s); });
  f.terminal.Press(kit::Key::Escape);
  // Each hot letter picks its entry: "I" opens the Shell Inlet dialog.
  std::string dialog;
  f.terminal.Alt(U't').Type("i");
  f.terminal.Check([&](const kit::Screen& s) { dialog = DialogRow(s, 2); });
  f.terminal.Press(kit::Key::Escape);
  f.RunToExit();
  EXPECT_EQ(Trim(dialog), "Shell Inlet");
  std::size_t at = menu.find("Tube Count Table");
  ASSERT_NE(at, std::string::npos) << menu;
  for (const char* entry :
       {"Rear Head, U-Tubes", "Shell Inlet", "Baffle Cut", "Report With Bundle"}) {
    const std::size_t next = menu.find(entry);
    EXPECT_NE(next, std::string::npos) << entry << "\n" << menu;
    EXPECT_GT(next, at) << entry;
    at = next;
  }
}

}  // namespace
}  // namespace perfo::shell::test

namespace perfo::shell::test {
namespace {

// Tools / Tubesheet Data: the tubesheet data of the design on the pages, a
// window of lines at a time; no file written.
TEST(TubesheetData, ShowsTheDataOfTheLayoutWindowByWindow) {
  ShellFixture f;
  EnterDesign(f);
  f.shell.state.design.side.emplace();
  f.shell.state.design.side->tubesheet = design::TubesheetSettings{};
  f.shell.state.design.side->tubesheet->DesignPressure = 150;
  f.shell.state.design.side->tubesheet->AllowableStress = 17500;
  std::string shown;
  for (int window = 0; window < 6; ++window) {
    f.terminal.Check([&](const kit::Screen& s) { shown += ScreenText(s); });
    f.terminal.Press(kit::Key::Enter);
  }
  f.Command(MenuCode::TubesheetData);
  for (const char* text :
       {"Tubesheet data (lengths in inches)", "DL = 4 A / C:", "ASME VIII-1 UHX-11.5.1",
        "mu* = (p* - d*) / p*:", "EN 13445-3 clause 13", "bending, T = F G / 3"})
    EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
  EXPECT_FALSE(f.shell.kit.IsOpen(kDialogWindow));
  EXPECT_FALSE(sys::NameExists(layout::kLayoutFileName));
}

TEST(ReportWithTubesheetData, TheReportThenAFormFeedAndTheTubesheetData) {
  ShellFixture f;
  EnterDesign(f);
  f.shell.state.DataFileName = "JOB.PFG";
  f.shell.reportClock = [] { return output::ClockReading{2026, 3, 4, 5, 6, 7}; };
  NoQuestions questions;
  const jobs::TubesheetResult data = jobs::TubesheetReport(f.shell.state.design, questions);
  ASSERT_TRUE(data);
  f.shell.state.TubeCount = data.data.tubes;
  f.terminal.Type("1").Press(kit::Key::Enter);
  f.Command(MenuCode::PrintInputData);
  std::string expected = f.printed + "\f";
  f.printed.clear();
  for (const std::string& line : data.lines) expected += line + "\r\n";
  f.terminal.Type("1").Press(kit::Key::Enter);
  f.Command(MenuCode::ReportWithTubesheetData);
  EXPECT_EQ(f.printed, expected);
  EXPECT_NE(f.printed.find("\fTubesheet data (lengths in inches)\r\n"), std::string::npos);
  EXPECT_EQ(f.printed.find("Not the layout of page 1"), std::string::npos);

  // A layout other than the last one's count is named on its page.
  f.printed.clear();
  f.shell.state.TubeCount = data.data.tubes + 1;
  f.terminal.Type("1").Press(kit::Key::Enter);
  f.Command(MenuCode::ReportWithTubesheetData);
  EXPECT_NE(f.printed.find("Not the layout of page 1 (" + std::to_string(data.data.tubes + 1) +
                           " tubes)"),
            std::string::npos);
}

}  // namespace
}  // namespace perfo::shell::test

namespace perfo::shell::test {
namespace {

constexpr int kTubesheetInputsStops = 10;

TEST(TubesheetInputs, DialogSavedIntoTheSideFileRefusesAValueOutOfRangeAndTurnsOff) {
  ShellFixture f;
  EnterDesign(f);
  std::string dialog, message;
  f.terminal.Check([&](const kit::Screen& s) { dialog = ScreenText(s); });
  f.terminal.Press(kit::Key::Right).Press(kit::Key::Tab);  // on
  for (const char* value : {"0.065", "1.5", "1.75", "150", "17500", "11", "0", "0", "1.2"})
    Field(f.terminal, value);
  f.terminal.Press(kit::Key::Enter);
  // F of 11 is refused; the dialog comes back as entered, F goes to 0.
  f.terminal.Check([&](const kit::Screen& s) { message = ScreenText(s); });
  f.terminal.Press(kit::Key::Enter);
  Tabs(f.terminal, 6);
  Field(f.terminal, "0");
  Tabs(f.terminal, 3);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::TubesheetInputs);
  EXPECT_EQ(f.terminal.pending(), 0u);
  for (const char* text : {"Tubesheet Inputs", "Tube wall thickness:", "TEMA G [0=shell inside"})
    EXPECT_NE(dialog.find(text), std::string::npos) << text << " in\n" << dialog;
  EXPECT_NE(message.find("TEMA F must be"), std::string::npos) << message;
  design::TubesheetSettings expected;
  expected.TubeWallThickness = 0.065;
  expected.ExpansionDepth = 1.5;
  expected.Thickness = 1.75;
  expected.DesignPressure = 150;
  expected.AllowableStress = 17500;
  expected.TubeStressRatio = 1.2;
  ASSERT_TRUE(f.shell.state.design.side && f.shell.state.design.side->tubesheet);
  EXPECT_EQ(*f.shell.state.design.side->tubesheet, expected);

  SaveAs(f, "JOB.PFG");
  const design::SideFileRead saved = design::ReadSideFile(f.dir / "JOB.TOML");
  ASSERT_TRUE(saved.present && saved.Ok());
  ASSERT_TRUE(saved.data.tubesheet);
  EXPECT_EQ(*saved.data.tubesheet, expected);
  EXPECT_EQ(design::TubesheetThickness(saved.data), 1.75);

  // Cancel and Esc after a change: the inputs stay; Off takes the table out.
  f.terminal.Press(kit::Key::Tab).Type("0.083");
  CancelBoth(f, MenuCode::TubesheetInputs, kTubesheetInputsStops);
  EXPECT_EQ(*f.shell.state.design.side->tubesheet, expected);
  f.terminal.Press(kit::Key::Left);
  Tabs(f.terminal, kTubesheetInputsStops);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::TubesheetInputs);
  EXPECT_FALSE(f.shell.state.design.side->tubesheet);
  f.Command(MenuCode::SaveInputData);
  EXPECT_EQ(ReadFile(f.dir / "JOB.TOML").find("[tubesheet]"), std::string::npos);
}

// The groove sizes of the side file, not in the dialog, stay through Ok.
TEST(TubesheetInputs, OkKeepsTheGrooveSizes) {
  ShellFixture f;
  EnterDesign(f);
  design::TubesheetSettings t;
  t.Thickness = 1.5;
  t.GrooveWidth = 0.375;
  t.GrooveDepth = 0.1875;
  f.shell.state.design.side.emplace();
  f.shell.state.design.side->tubesheet = t;
  Tabs(f.terminal, kTubesheetInputsStops);
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::TubesheetInputs);
  ASSERT_TRUE(f.shell.state.design.side->tubesheet);
  EXPECT_EQ(*f.shell.state.design.side->tubesheet, t);
}

}  // namespace
}  // namespace perfo::shell::test
