#pragma once
// The interactive program: start-up (menu bar, backdrop, both input pages,
// page 1 on top with the current-file label), the one event loop that
// switches pages, opens help and dispatches every menu pick to its command,
// and the state the commands share for the whole run. Commands are plain
// functions over the Shell (commands.hpp); the switch over the menu codes is
// here and nowhere else.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "design/design.hpp"
#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "jobs/calculate.hpp"
#include "jobs/job_result.hpp"
#include "output/design_report.hpp"
#include "platform/gfx/framebuffer.hpp"
#include "platform/kit/console.hpp"
#include "platform/kit/kit.hpp"
#include "platform/sys/file_source.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::shell {

constexpr int kBackdropWindow = 1;
constexpr int kPage1Window = 2;
constexpr int kPage2Window = 3;

// Colours of the pages (background x 16 + foreground).
constexpr std::uint8_t kPageAttr = 25;     // pages, frames and lines
constexpr std::uint8_t kTitleAttr = 26;    // titles and hints
constexpr std::uint8_t kPromptAttr = 27;   // prompts
constexpr std::uint8_t kCaptionAttr = 28;  // choice captions, page numbers, fields
constexpr std::uint8_t kFocusAttr = 120;   // the focused field

// Shows the graphics screen in the terminal while the window screen is away
// (the design-data panel's lines given for terminals that print it as text),
// and takes it off again.
using PictureShower =
    std::function<void(const gfx::Framebuffer& screen, const std::vector<gfx::TextLine>& panel)>;
using PictureEnder = std::function<void()>;

struct ShellState {
  // The record and the side file's inputs (tube passes, bundle inputs):
  // from the data file and the side file beside it, or set in the Passes
  // and bundle dialogs; no side data for a design without.
  design::Design design;
  design::EditCopy edit;     // what the input pages edit
  std::string DataFileName;  // the current data file; empty or "*.PFG": none
  std::string PreviousFileName;
  std::string CurrentDrive;    // always empty: paths have no drive here
  std::int32_t TubeCount = 0;  // of the last calculation
  // The values calculations filled in where the design had 0, not entered
  // since: what Tools / Reset Computed Values sets back to 0.
  std::vector<jobs::FilledValue> filledValues;
  // The side file that was not used when its data file was read (it could
  // not be read or held a bad value): never written over, so that inputs
  // set since in a dialog do not replace the tables the user wrote there.
  std::string refusedSideFile;
};

struct Shell {
  Shell(kit::Terminal& terminal, kit::Console& console);
  kit::Kit kit;
  // The terminal without the window screen: the screen listing and pictures.
  kit::Console& console;
  // The file system as the file selector and the help viewer read it.
  sys::LocalFiles files;
  ShellState state;
  // Where help is looked for when the current directory has no "PFG.HLP"
  // (the installed data directory and places beside the program).
  std::vector<std::string> helpDirectories;
  jobs::PrinterOpener openPrinter;  // the printer ports ("LPT1", "LPT2")
  // The terminal's picture output; unset, View Pattern shows no picture.
  PictureShower showPicture;
  PictureEnder endPicture;
  // The local clock that stamps the printed reports.
  std::function<output::ClockReading()> reportClock = output::LocalClockNow;
  // The clock that paces the progress displays' frames.
  std::function<std::chrono::steady_clock::time_point()> now = std::chrono::steady_clock::now;
  bool exitRequested = false;
};

// The mask a file selector starts with, which also means "no file chosen".
inline constexpr const char* kDataFileMask = "*.PFG";

// Start-up: the screen, the menu bar, both pages built and page 1 shown with
// the label.
void StartUp(Shell& shell);
// Runs the event loop until Exit; returns the exit code (0).
int RunEventLoop(Shell& shell);
// The menu bar's entries by their codes, menu x 100 + entry (0 for a
// title); the kit's menu event carries the code as its detail. The titles
// of Files, Pattern Layout, Print and Tools open pull-downs; About and Help
// are picked from the bar itself.
enum class MenuCode : int {
  FilesMenu = 100,
  GetInputData = 101,
  SaveInputData = 102,
  SaveInputDataAs = 103,
  EraseInputFile = 104,
  ClearWorkspace = 105,
  Exit = 106,
  PatternLayoutMenu = 200,
  CalculatePattern = 201,
  ViewPattern = 202,
  SortPattern = 203,
  MakeDxf = 204,
  PrintMenu = 300,
  ListCoordinates = 301,
  PrintInputData = 302,
  PrintDrawing = 303,
  About = 400,
  Help = 500,
  ToolsMenu = 600,
  DrillingProgram = 601,
  CsvFile = 602,
  SvgDrawing = 603,
  Passes = 604,
  BundleReport = 605,
  MaximizeTubeCount = 606,
  ShellForTubeCount = 607,
  TubeCountTable = 608,
  RearHead = 609,
  ShellInlet = 610,
  BaffleCut = 611,
  ReportWithBundle = 612,
  // The tubesheet entries in menu order: the inputs, then what they give.
  TubesheetInputs = 613,
  TubesheetData = 614,
  ReportWithTubesheetData = 615,
  ResetComputedValues = 616,
  StepFile = 617,
  BaffleDrawing = 618,
  BillOfMaterials = 619,
  EditHoles = 620,
};

// The one step of the loop for an event (exposed for tests).
void HandleEvent(Shell& shell, const kit::Event& event);
// Runs the command of a menu code; codes outside the menu table do nothing.
void RunMenuCommand(Shell& shell, MenuCode code);

// The whole program on a terminal; returns the exit code. `configure` (may
// be empty) connects the shell to its devices before start-up.
int RunProgram(kit::Terminal& terminal, kit::Console& console,
               const std::function<void(Shell&)>& configure = {});

// The "DataFile:" label at the top of the input pages (the one on top and the
// hidden one): the name and extension of the current data file, "*NoName*"
// when there is none; a name that does not fit the row ends in "~".
void DrawFileLabel(Shell& shell);
// The name as the label shows it in `room` cells.
std::string FileLabelName(const std::string& dataFileName, int room);

// Copies the record to the edit copy and redraws both pages, page 1 on top.
void RefreshEditCopy(Shell& shell);
// Redraws both pages from the edit copy, page 1 on top.
void RedrawInputPages(Shell& shell);
// The sufficiency guard: commits the edit copy; when the tubesheet, shell or
// tube diameter is 0 shows the "Insufficient Data" message and returns false.
bool CheckSufficientData(Shell& shell);
// The "Insufficient Data" message alone.
void InsufficientDataMessage(Shell& shell);

// The help file to show: "PFG.HLP" in the current directory, else in the
// help directories; empty when none has it.
std::string FindHelpFile(const Shell& shell);
// Opens help on a topic (nothing when there is no help file).
void OpenHelp(Shell& shell, int topic);

// Leaves the window screen for a full-screen output of its own (the
// terminal suspended), and brings back the backdrop, page 1 and the menu bar.
void LeaveWindowScreen(Shell& shell);
void RebuildWindowScreen(Shell& shell);

// Shows page 1 (or 2) on top, as PgUp and PgDn do.
void SwitchPage(Shell& shell, int window);

}  // namespace perfo::shell
