#include "shell/program.hpp"

#include "jobs/data_directories.hpp"
#include "platform/kit/help_viewer.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/printer.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"
#include "shell/input_pages.hpp"

namespace perfo::shell {
namespace {

constexpr const char* kHelpFileName = "PFG.HLP";
constexpr std::uint8_t kBlueScreen = kit::Attribute(7, 1);
constexpr std::uint8_t kBlackScreen = kit::Attribute(7, 0);
constexpr std::uint8_t kLabelAttr = 27;
constexpr std::uint8_t kLabelNameAttr = 28;
constexpr int kLabelRow = 2;
constexpr int kLabelCol = 28;
constexpr int kLabelNameCol = 40;
constexpr int kPageInnerCols = 78;

bool NoFileChosen(const std::string& name) { return name.empty() || name == kDataFileMask; }

// Runs a file command with the bookkeeping of the current file's name: when
// the command chose no file (or was abandoned), the previous name and label
// come back.
template <typename Command>
void WithFileBookkeeping(Shell& shell, Command command) {
  ShellState& s = shell.state;
  s.PreviousFileName = s.DataFileName;
  const bool kept = command();
  if (NoFileChosen(s.DataFileName) || !kept) {
    s.DataFileName = s.PreviousFileName;
    DrawFileLabel(shell);
  }
}

void GetInputDataCommand(Shell& shell) {
  WithFileBookkeeping(shell, [&] {
    GetInputData(shell);
    return true;
  });
}
void SaveInputDataCommand(Shell& shell) {
  WithFileBookkeeping(shell, [&] {
    if (NoFileChosen(shell.state.DataFileName)) return SaveInputDataAs(shell);
    SaveInputData(shell);
    return true;
  });
}
void SaveInputDataAsCommand(Shell& shell) {
  WithFileBookkeeping(shell, [&] { return SaveInputDataAs(shell); });
}
void ExitCommand(Shell& shell) { shell.exitRequested = true; }
void AboutCommand(Shell& shell) { OpenHelp(shell, 15); }
void HelpCommand(Shell& shell) { OpenHelp(shell, 16); }

// The menu bar, in the order the entries are added, with the command of
// each pick (none for a title that opens a pull-down). A new command is one
// line here.
struct MenuItem {
  MenuCode code;
  char32_t hot;
  const char* label;
  void (*command)(Shell&);
  int menu() const { return static_cast<int>(code) / 100; }
  int entry() const { return static_cast<int>(code) % 100; }
};

constexpr MenuItem kMenu[] = {
    {MenuCode::FilesMenu, U'F', " Files ", nullptr},
    {MenuCode::GetInputData, U'G', "Get Input Data", GetInputDataCommand},
    {MenuCode::SaveInputData, U'S', "Save Input Data", SaveInputDataCommand},
    {MenuCode::SaveInputDataAs, U'A', "Save Input Data As..", SaveInputDataAsCommand},
    {MenuCode::EraseInputFile, U'E', "Erase Input File", EraseInputFile},
    {MenuCode::ClearWorkspace, U'C', "Clear Workspace", ClearWorkspace},
    {MenuCode::Exit, U'x', "Exit", ExitCommand},
    {MenuCode::PatternLayoutMenu, U'L', " Pattern Layout ", nullptr},
    {MenuCode::CalculatePattern, U'C', "Calculate Pattern", CalculatePattern},
    {MenuCode::ViewPattern, U'V', "View Pattern", ViewPattern},
    {MenuCode::SortPattern, U'S', "Sort Pattern", SortPattern},
    {MenuCode::MakeDxf, U'D', "Make DXF", MakeDxf},
    {MenuCode::PrintMenu, U'P', " Print ", nullptr},
    {MenuCode::ListCoordinates, U'C', "X,Y Coordinates", ListCoordinates},
    {MenuCode::PrintInputData, U'D', "Input Data", PrintDesignData},
    {MenuCode::PrintDrawing, U'w', "Drawing", PrintDrawing},
    {MenuCode::About, U'A', " About PFG v1.5 ", AboutCommand},
    {MenuCode::Help, U'H', " Help ", HelpCommand},
    {MenuCode::ToolsMenu, U'T', " Tools ", nullptr},
    {MenuCode::DrillingProgram, U'D', "Drilling Program", DrillingProgram},
    {MenuCode::CsvFile, U'C', "CSV File", CsvFile},
    {MenuCode::SvgDrawing, U'S', "SVG Drawing", SvgDrawing},
    {MenuCode::Passes, U'P', "Passes", PassesCommand},
    {MenuCode::BundleReport, U'B', "Bundle Report", BundleReportCommand},
    {MenuCode::MaximizeTubeCount, U'M', "Maximize Tube Count", MaximizeTubeCount},
    {MenuCode::ShellForTubeCount, U'h', "Shell for Tube Count", ShellForTubeCount},
    {MenuCode::TubeCountTable, U'T', "Tube Count Table", TubeCountTable},
    {MenuCode::RearHead, U'R', "Rear Head, U-Tubes", RearHeadCommand},
    {MenuCode::ShellInlet, U'I', "Shell Inlet", ShellInletCommand},
    {MenuCode::BaffleCut, U'a', "Baffle Cut", BaffleCutCommand},
    {MenuCode::ReportWithBundle, U'W', "Report With Bundle", ReportWithBundle},
    {MenuCode::TubesheetInputs, U'n', "Tubesheet Inputs", TubesheetInputsCommand},
    {MenuCode::TubesheetData, U'u', "Tubesheet Data", TubesheetDataCommand},
    {MenuCode::ReportWithTubesheetData, U'o', "Report With Tubesheet Data",
     ReportWithTubesheetData},
    {MenuCode::ResetComputedValues, U'V', "Reset Computed Values", ResetComputedValues},
    {MenuCode::StepFile, U'E', "STEP File", StepFile},
    {MenuCode::BaffleDrawing, U'f', "Baffle Drawing", BaffleDrawing},
    {MenuCode::BillOfMaterials, U'l', "Bill of Materials", BillOfMaterials},
    {MenuCode::EditHoles, U'g', "Edit Single Holes", EditHoles},
};

}  // namespace

Shell::Shell(kit::Terminal& terminal, kit::Console& rawConsole)
    : kit(terminal),
      console(rawConsole),
      helpDirectories(jobs::ProgramDataDirectories()),
      openPrinter([](const std::string& port) { return sys::OpenPrinter(port); }) {}

void StartUp(Shell& shell) {
  kit::Kit& kit = shell.kit;
  kit.ClearScreen(kBlueScreen);
  shell.state.CurrentDrive = sys::SplitPath(sys::CurrentDirectory()).drive;

  kit.CreateWindow(kBackdropWindow, {.rows = 23, .cols = 80, .attr = kPageAttr});
  for (const MenuItem& item : kMenu)
    kit.AddMenuEntry(item.menu(), item.entry(), true, item.hot, item.label);
  kit::MenuColours colours;
  colours.bar = 112;
  colours.openTitle = 15;
  colours.titleHot = 127;
  colours.box = 112;
  colours.highlight = 7;
  colours.entryHot = 126;
  colours.disabled = 25;
  colours.marker = 112;
  colours.border = 2;
  colours.shadow = 2;
  kit.SetMenuColours(colours);
  kit::MenuBehaviour behaviour;
  behaviour.hotLetterPicks = true;
  behaviour.stayOpenAfterPick = false;
  kit.SetMenuBehaviour(behaviour);
  kit.DrawMenuBar();

  BuildInputPages(kit, shell.state.edit);
  kit.ShowWindow(kPage1Window, 2, 1, 23, 80);
  DrawFileLabel(shell);
}

void LeaveWindowScreen(Shell& shell) {
  kit::Kit& kit = shell.kit;
  kit.HideWindow(kPage1Window);
  kit.HideWindow(kPage2Window);
  kit.ClearScreen(kit::Attribute(7, 0));
  kit.Update();
  shell.console.Suspend();
}

void RebuildWindowScreen(Shell& shell) {
  kit::Kit& kit = shell.kit;
  shell.console.Resume();
  kit.ClearScreen(kit::Attribute(7, 1));
  kit.BringToFront(kBackdropWindow);
  kit.ShowWindow(kPage1Window, 2, 1, 23, 80);
  kit.DrawMenuBar();
  // The terminal lost what it showed while it was away.
  kit.Redraw();
}

void SwitchPage(Shell& shell, int window) {
  kit::Kit& kit = shell.kit;
  kit.CloseWindow(kDialogWindow);
  kit.CloseWindow(kDriveWindow);
  kit.HideWindow(window == kPage1Window ? kPage2Window : kPage1Window);
  kit.ShowWindow(window, 2, 1, 23, 80);
  kit.DrawMenuBar();
  DrawFileLabel(shell);
}

void HandleEvent(Shell& shell, const kit::Event& event) {
  switch (event.kind) {
    case kit::EventKind::Help:
      OpenHelp(shell, event.detail);
      break;
    case kit::EventKind::PageUp:
      SwitchPage(shell, kPage1Window);
      break;
    case kit::EventKind::PageDown:
      SwitchPage(shell, kPage2Window);
      break;
    case kit::EventKind::Menu:
      RunMenuCommand(shell, static_cast<MenuCode>(event.detail));
      break;
    default:
      break;
  }
}

void RunMenuCommand(Shell& shell, MenuCode code) {
  for (const MenuItem& item : kMenu) {
    if (item.code == code) {
      if (item.command != nullptr) item.command(shell);
      return;
    }
  }
}

int RunEventLoop(Shell& shell) {
  while (!shell.exitRequested) {
    HandleEvent(shell, shell.kit.WaitForEvent(kit::EventScope::MainLoop));
  }
  // Exit: no question, nothing saved; the screen is left black.
  shell.kit.ClearScreen(kBlackScreen);
  return 0;
}

int RunProgram(kit::Terminal& terminal, kit::Console& console,
               const std::function<void(Shell&)>& configure) {
  Shell shell(terminal, console);
  if (configure) configure(shell);
  StartUp(shell);
  return RunEventLoop(shell);
}

std::string FileLabelName(const std::string& dataFileName, int room) {
  std::string name = dataFileName.empty() ? std::string() : sys::FileNamePart(dataFileName);
  if (NoFileChosen(name)) name = "*NoName*";
  const std::u32string text = kit::DecodeUtf8(name);
  if (static_cast<int>(text.size()) <= room) return name;
  std::string cut;
  for (int i = 0; i < room - 1; ++i) kit::AppendUtf8(cut, text[static_cast<std::size_t>(i)]);
  return cut + "~";
}

void DrawFileLabel(Shell& shell) {
  kit::Kit& kit = shell.kit;
  const int previous = kit.CurrentWindow();
  const std::string name =
      FileLabelName(shell.state.DataFileName, kPageInnerCols - kLabelNameCol + 1);
  // Both pages take the label, the hidden one too: a refresh of the pages, a
  // picture or a screen listing brings page 1 back without a new label, and
  // it must not name a file that is no longer the one a save writes.
  for (int page : {kPage1Window, kPage2Window}) {
    if (!kit.IsOpen(page)) continue;
    kit.SelectWindow(page);
    // "DataFile:" and blanks over the name's whole place, to the frame.
    kit.WriteText(
        kLabelRow, kLabelCol,
        "DataFile:" + std::string(static_cast<std::size_t>(kPageInnerCols - kLabelCol - 8), ' '),
        kLabelAttr);
    kit.WriteText(kLabelRow, kLabelNameCol, name, kLabelNameAttr);
  }
  kit.SelectWindow(previous);
}

void RefreshEditCopy(Shell& shell) {
  const sys::Status status =
      design::RefreshEditCopyData(shell.state.design.record, shell.state.edit);
  if (!status) OnError(shell, status.error(), design::FailedStep::Read, design::CommandKind::Shell);
  RedrawInputPages(shell);
}

void RedrawInputPages(Shell& shell) {
  kit::Kit& kit = shell.kit;
  kit.HideWindow(kPage1Window);
  kit.HideWindow(kPage2Window);
  kit.ClearScreen(kBlueScreen);
  kit.ShowWindow(kPage2Window, 2, 1, 23, 80);
  kit.DrawControls();
  kit.HideWindow(kPage2Window);
  kit.ShowWindow(kPage1Window, 2, 1, 23, 80);
  kit.DrawControls();
  kit.DrawMenuBar();
}

bool CheckSufficientData(Shell& shell) {
  design::CommitEditCopy(shell.state.edit, shell.state.design.record);
  if (design::HasSufficientData(shell.state.design.record)) return true;
  InsufficientDataMessage(shell);
  return false;
}

void InsufficientDataMessage(Shell& shell) {
  MessageBox(shell.kit, 11,
             {{2, "Insufficient Data To Complete"},
              {3, "Selected Option."},
              {5, "Add Required Data Before"},
              {6, "Selecting This Option Again."}},
             8);
}

std::string FindHelpFile(const Shell& shell) {
  if (sys::RegularFileExists(kHelpFileName)) return kHelpFileName;
  for (const std::string& dir : shell.helpDirectories) {
    const std::string path = dir + "/" + kHelpFileName;
    if (sys::RegularFileExists(path)) return path;
  }
  return {};
}

void OpenHelp(Shell& shell, int topic) {
  const std::string file = FindHelpFile(shell);
  if (file.empty()) return;
  kit::ShowHelp(shell.kit, shell.files, topic, file);
}

DialogHelp HelpIn(Shell& shell) {
  return [&shell](int topic) { OpenHelp(shell, topic); };
}

}  // namespace perfo::shell
