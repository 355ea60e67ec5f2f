// The Tools menu's shop outputs: the drilling program (format, units and
// machining values in a dialog, the file through the file selector, the
// estimate in a result window), the CSV hole table and the SVG drawing.
// Each file is written by the use-cases of jobs/shop_jobs.hpp.

#include <functional>
#include <string>
#include <vector>

#include "jobs/shop_jobs.hpp"
#include "platform/kit/file_selector.hpp"
#include "platform/sys/files.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
namespace {

using output::DrillFormat;
using output::DrillSettings;
using output::LengthUnit;

// The help file's topics: the drilling program's dialog (its values and
// ranges), the CSV table and the SVG drawing.
constexpr int kDrillingHelpTopic = 21;
constexpr int kCsvHelpTopic = 22;
constexpr int kSvgHelpTopic = 23;

LengthUnit AskUnits(Shell& shell, std::string_view what, int helpTopic) {
  Question q;
  q.lines = {{3, std::string(what)}, {5, "Lengths in inches, or metric in millimetres?"}};
  q.first = "Inches";
  q.firstHot = U'I';
  q.second = "Metric";
  q.secondHot = U'M';
  q.help = HelpIn(shell);
  q.helpTopic = helpTopic;
  return QuestionBox(shell.kit, q) == 2 ? LengthUnit::Millimetre : LengthUnit::Inch;
}

// Chooses the file, guards an existing one (and the file `beside` names
// for it, when given: a second file the command writes), and runs `write`
// behind a please-wait window; a failure goes to the error trap. False when
// no file was chosen or the user kept an existing one.
bool SaveThroughSelector(
    Shell& shell, const char* title, const char* mask, const char* waiting,
    const std::function<jobs::JobResult(const jobs::WorkFiles&, const std::string&)>& write,
    const std::function<std::string(const std::string&)>& beside = {}) {
  kit::Kit& kit = shell.kit;
  const std::string path = kit::SelectFile(kit, shell.files, title, mask);
  kit.SetEnterKey(kit::EnterKey::NextControl);
  if (path.empty() || path == mask) return false;
  if (sys::NameExists(path) && !ConfirmOverwrite(kit, path)) return false;
  if (beside) {
    const std::string other = beside(path);
    if (sys::NameExists(other) && !ConfirmOverwrite(kit, other)) return false;
  }
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
  if (!files) return false;
  OpenDialogWindow(kit, kFileErrorWindow, 10);
  kit.WriteCentred(4, waiting, kDialogAttr);
  kit.Update();
  const jobs::JobResult made = write(*files, path);
  kit.CloseWindow(kFileErrorWindow);
  ShowNotices(shell, made);
  if (made.outcome == jobs::Outcome::Refused) {
    MessageBox(kit, 10, {{3, made.message}}, 6);
    return false;
  }
  if (!made) {
    OnError(shell, made.error, made.step, design::CommandKind::LayoutOrOutput);
    return false;
  }
  return true;
}

// The dialog of the drilling program's format, fits and machining values;
// false for Cancel or Esc. A value out of its range is refused with the
// range, and the dialog comes back with the values as they were typed.

bool AskDrillSettings(kit::Kit& kit, DrillSettings& s, const DialogHelp& help) {
  constexpr int kRows = 17;
  const bool inches = s.units == LengthUnit::Inch;
  struct Row {
    const char* label;
    double* value;
    int decimals;
  };
  const Row rows[] = {
      {"Thickness", &s.thickness, 3},
      {inches ? "Speed ft/min" : "Speed m/min", &s.cuttingSpeed, 1},
      {"Feed a rev.", &s.feedPerRev, 4},
      {"Retract", &s.retract, 3},
      {"Clearance", &s.clearance, 3},
      {inches ? "Rapid in/min" : "Rapid mm/min", &s.rapidRate, 0},
      {"Breakthrough", &s.breakthrough, 3},
      {"Thread x D", &s.tapDepth, 2},
      {inches ? "Tap ft/min" : "Tap m/min", &s.tapSpeed, 1},
      {"Spindle rpm", &s.maxSpindle, 0},
      {"Tool change s", &s.toolChange, 0},
  };
  std::int16_t format = s.format == DrillFormat::Excellon ? 2 : 1;
  std::int16_t fit = s.fit == layout::TubeFit::Close ? 2 : 1;
  std::int16_t tapping = s.tapping == output::TappingMode::Separate ? 2 : 1;
  for (;;) {
    OpenDialogWindow(kit, kDialogWindow, kRows);
    kit.WriteCentred(1, inches ? "Drilling Program (inches)" : "Drilling Program (millimetres)",
                     kDialogAttr);
    int number = 0;
    std::vector<kit::Slot> slots;
    const struct {
      const char* label;
      const char* first;
      const char* second;
      std::int16_t* value;
    } radios[] = {{"Format:", "G-code", "Excellon", &format},
                  {"Tube holes:", "Standard fit", "Close fit", &fit},
                  {"Tapping:", "G84", "Separate", &tapping}};
    int row = 3;
    int group = 0;
    for (const auto& r : radios) {
      kit.WriteText(row, 3, r.label, kDialogAttr);
      kit.WriteText(row, 19, r.first, kDialogAttr);
      kit.WriteText(row, 36, r.second, kDialogAttr);
      ++group;
      for (const int col : {15, 32})
        kit.CreateRadio(++number, {.row = row,
                                   .col = col,
                                   .hotAttr = kDialogAttr,
                                   .helpTopic = kDrillingHelpTopic,
                                   .group = group});
      slots.emplace_back(r.value);
      ++row;
    }
    // Two columns of values: six on the left, five on the right.
    for (std::size_t i = 0; i < std::size(rows); ++i) {
      const Row& r = rows[i];
      const bool left = i < 6;
      const int at = 7 + static_cast<int>(left ? i : i - 6);
      kit.WriteText(at, left ? 3 : 26, r.label, kDialogAttr);
      kit.CreateField(++number, {.row = at,
                                 .col = left ? 16 : 39,
                                 .width = 8,
                                 .decimals = r.decimals,
                                 .attr = kCaptionAttr,
                                 .focusAttr = kFocusAttr,
                                 .helpTopic = kDrillingHelpTopic,
                                 .type = kit::FieldType::Double});
      slots.emplace_back(r.value);
    }
    kit.WriteCentred(13, "Pecking (G83) when deeper than 3 diameters", kDialogAttr);
    if (!RunOkCancel(kit, kDialogWindow, number, 15, slots, help)) return false;
    s.format = format == 2 ? DrillFormat::Excellon : DrillFormat::Gcode;
    s.fit = fit == 2 ? layout::TubeFit::Close : layout::TubeFit::Standard;
    s.tapping = tapping == 2 ? output::TappingMode::Separate : output::TappingMode::InProgram;
    const std::optional<std::string> problem = output::DrillSettingsProblem(s);
    if (!problem) return true;
    MessageBox(kit, 10, {{3, *problem}}, 6);
  }
}

}  // namespace

void DrillingProgram(Shell& shell) {
  kit::Kit& kit = shell.kit;
  DrillSettings settings = output::DefaultDrillSettings(
      AskUnits(shell, "Drilling Program for CNC", kDrillingHelpTopic));
  if (!AskDrillSettings(kit, settings, HelpIn(shell))) return;
  const bool excellon = settings.format == DrillFormat::Excellon;
  std::vector<std::string> estimate;
  // The tapping program beside the drilling program is guarded as it is.
  std::function<std::string(const std::string&)> tapping;
  if (!excellon && settings.tapping == output::TappingMode::Separate)
    tapping = [](const std::string& path) { return output::TapProgramPath(path); };
  const bool saved = SaveThroughSelector(
      shell, " Save Drilling Program ", excellon ? "*.DRL" : "*.NGC",
      "Writing drilling program, Please Wait...",
      [&](const jobs::WorkFiles& files, const std::string& path) {
        jobs::DrillJobResult r =
            jobs::MakeDrillProgram(files, path, settings, shell.helpDirectories);
        estimate = std::move(r.estimateLines);
        return static_cast<jobs::JobResult>(r);
      },
      tapping);
  // Sixteen lines a window: an estimate of many tools goes on in a second.
  if (saved) PagedLinesWindows(kit, estimate, HelpIn(shell), kDrillingHelpTopic);
}

void CsvFile(Shell& shell) {
  const LengthUnit units = AskUnits(shell, "Hole Table (CSV File)", kCsvHelpTopic);
  (void)SaveThroughSelector(shell, " Save CSV File ", "*.CSV", "Writing CSV file, Please Wait...",
                            [units](const jobs::WorkFiles& files, const std::string& path) {
                              return jobs::MakeHoleTable(files, path, units);
                            });
}

void PrintDrawing(Shell& shell) {
  jobs::DrawingRequest request;
  request.design = shell.state.design;
  const std::string& name = shell.state.DataFileName;
  if (!name.empty() && name != "*.PFG") request.designPath = name;
  request.sheet = *output::SheetNamed("A3");
  (void)SaveThroughSelector(shell, " Save Drawing ", "*.PDF", "Writing drawing, Please Wait...",
                            [&](const jobs::WorkFiles& files, const std::string& path) {
                              return jobs::MakeDrawing(files, path, request,
                                                       shell.helpDirectories);
                            });
}

void SvgDrawing(Shell& shell) {
  const LengthUnit units = AskUnits(shell, "SVG Drawing To Scale", kSvgHelpTopic);
  (void)SaveThroughSelector(shell, " Save SVG Drawing ", "*.SVG",
                            "Writing SVG drawing, Please Wait...",
                            [units](const jobs::WorkFiles& files, const std::string& path) {
                              return jobs::MakeSvgDrawing(files, path, units);
                            });
}

}  // namespace perfo::shell
