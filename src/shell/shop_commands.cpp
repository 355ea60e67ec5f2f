// The Tools menu's shop outputs: the drilling program (format, units and
// machining values in a dialog, the file through the file selector, the
// estimate in a result window), the CSV hole table, the SVG drawing and the
// tubesheet solid as a STEP file (the thickness in a dialog, the share done
// in the please-wait window, Esc to stop), and a baffle's drawing or
// drilling program and the bill of materials of the baffle stack.
// Each file is written by the use-cases of jobs/shop_jobs.hpp.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "jobs/baffles.hpp"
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
// ranges), the CSV table, the SVG drawing and the STEP file.
constexpr int kDrillingHelpTopic = 21;
constexpr int kCsvHelpTopic = 22;
constexpr int kSvgHelpTopic = 23;
constexpr int kStepHelpTopic = 30;
constexpr int kBaffleHelpTopic = 31;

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
  DrillSettings settings =
      output::DefaultDrillSettings(AskUnits(shell, "Drilling Program for CNC", kDrillingHelpTopic));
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
                              return jobs::MakeDrawing(files, path, request, shell.helpDirectories);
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

namespace {

// The thickness dialog of the STEP file, in the units; false for Cancel or
// Esc, or a thickness that is not more than 0 (said in a message).
bool AskThickness(kit::Kit& kit, LengthUnit units, double& thickness, const DialogHelp& help) {
  OpenDialogWindow(kit, kDialogWindow, 9);
  kit.WriteCentred(2, units == LengthUnit::Inch ? "STEP File (inches)" : "STEP File (millimetres)",
                   kDialogAttr);
  kit.WriteText(4, 3, "Tubesheet thickness", kDialogAttr);
  kit.CreateField(1, {.row = 4,
                      .col = 34,
                      .width = 12,
                      .decimals = 3,
                      .attr = kCaptionAttr,
                      .focusAttr = kFocusAttr,
                      .helpTopic = kStepHelpTopic,
                      .type = kit::FieldType::Double});
  if (!RunOkCancel(kit, kDialogWindow, 1, 6, {&thickness}, help)) return false;
  if (thickness > 0) return true;
  MessageBox(kit, 8, {{3, "The thickness must be more than 0."}}, 5);
  return false;
}

// The share done in the please-wait window; Esc stops the work. The keys
// are looked at on the first report and then twice a second, since each
// look waits a clock tick.
class StepProgress {
 public:
  explicit StepProgress(Shell& shell) : kit_(shell.kit), now_(shell.now) {}
  bool operator()(double done) {
    const auto now = now_();
    if (looked_ && now - last_ < std::chrono::milliseconds(500)) return true;
    looked_ = true;
    last_ = now;
    kit_.WriteCentred(6, std::to_string(static_cast<int>(done * 100)) + " % done", kDialogAttr);
    kit_.WriteCentred(8, "Press ESC To Cancel", kDialogAttr);
    const kit::InputEvent in = kit_.ReadInput();
    return !(in.kind == kit::InputEvent::Kind::Key && in.key == kit::Key::Escape);
  }

 private:
  kit::Kit& kit_;
  const std::function<std::chrono::steady_clock::time_point()>& now_;
  bool looked_ = false;
  std::chrono::steady_clock::time_point last_;
};

}  // namespace

void StepFile(Shell& shell) {
  kit::Kit& kit = shell.kit;
  const LengthUnit units = AskUnits(shell, "Tubesheet Solid (STEP File)", kStepHelpTopic);
  const double perInch = output::PerInch(units);
  double thickness = 0;
  if (shell.state.design.side)
    thickness = design::TubesheetThickness(*shell.state.design.side).value_or(0) * perInch;
  if (!AskThickness(kit, units, thickness, HelpIn(shell))) return;
  output::SolidSettings settings;
  settings.thickness = thickness / perInch;
  settings.units = units;
  // The pass-partition grooves, when the side file sizes them and the user
  // asks for them ("No" has the focus: the solid as without them).
  const std::optional<design::TubesheetSettings> tubesheet =
      shell.state.design.side ? shell.state.design.side->tubesheet : std::nullopt;
  if (tubesheet && tubesheet->GrooveWidth && tubesheet->GrooveDepth) {
    Question q;
    q.lines = {{3, "Pass-partition grooves"}, {5, "Cut the gasket grooves of the side file?"}};
    q.first = "Yes";
    q.firstHot = U'Y';
    q.second = "No";
    q.secondHot = U'N';
    q.focusSecond = true;
    q.help = HelpIn(shell);
    q.helpTopic = kStepHelpTopic;
    if (QuestionBox(kit, q) == 1)
      settings.grooves =
          output::GrooveSettings{*tubesheet->GrooveWidth, *tubesheet->GrooveDepth, {}};
  }
  (void)SaveThroughSelector(
      shell, " Save STEP File ", "*.STEP", "Writing STEP file, Please Wait...",
      [&](const jobs::WorkFiles& files, const std::string& path) {
        const std::string& data = shell.state.DataFileName;
        const bool named = !data.empty() && data != kDataFileMask;
        settings.job = std::filesystem::path(named ? data : path).stem().string();
        StepProgress progress(shell);
        return static_cast<jobs::JobResult>(
            jobs::MakeStepFile(files, path, settings, shell.helpDirectories, std::ref(progress)));
      });
}

namespace {

// The baffle set of the design on the input pages, or nothing after a
// window saying why there is none.
std::optional<jobs::BaffleSet> ShellBaffles(Shell& shell) {
  ShellState& s = shell.state;
  kit::Kit& kit = shell.kit;
  if (!s.design.side || !s.design.side->baffles) {
    MessageBox(
        kit, 11,
        {{2, "No baffles: the side file beside the"}, {3, "data file has no [baffles] table"}}, 8);
    return std::nullopt;
  }
  design::CommitEditCopy(s.edit, s.design.record);
  PitchQuestionWindow questions(kit);
  jobs::BaffleSet set = jobs::DesignBaffles(s.design, questions, shell.helpDirectories);
  if (set.outcome == jobs::Outcome::InsufficientData) {
    (void)CheckSufficientData(shell);
    return std::nullopt;
  }
  if (set.outcome == jobs::Outcome::Failed) {
    OnError(shell, set.error, set.step, design::CommandKind::LayoutOrOutput);
    return std::nullopt;
  }
  if (!set) {
    MessageBox(kit, 11, {{3, set.message}}, 8);
    return std::nullopt;
  }
  return set;
}

// The plate's number, 1 to `plates`; false for Cancel or Esc. A number out
// of range is refused with the range and asked again.
bool AskPlateNumber(kit::Kit& kit, int plates, std::int16_t& number, const DialogHelp& help) {
  const std::string range = "1 to " + std::to_string(plates);
  for (;;) {
    OpenDialogWindow(kit, kDialogWindow, 9);
    kit.WriteCentred(2, "Baffle Drawing", kDialogAttr);
    kit.WriteText(4, 3, "Baffle number (" + range + ")", kDialogAttr);
    kit.CreateField(1, {.row = 4,
                        .col = 34,
                        .width = 6,
                        .decimals = 0,
                        .attr = kCaptionAttr,
                        .focusAttr = kFocusAttr,
                        .helpTopic = kBaffleHelpTopic,
                        .type = kit::FieldType::Integer});
    if (!RunOkCancel(kit, kDialogWindow, 1, 6, {&number}, help)) return false;
    if (number >= 1 && number <= plates) return true;
    MessageBox(kit, 8, {{3, "The baffle number must be " + range + "."}}, 5);
  }
}

int AskTwo(Shell& shell, std::string line3, std::string line5, const char* first, char32_t firstHot,
           const char* second, char32_t secondHot) {
  Question q;
  q.lines = {{3, std::move(line3)}, {5, std::move(line5)}};
  q.first = first;
  q.firstHot = firstHot;
  q.second = second;
  q.secondHot = secondHot;
  q.help = HelpIn(shell);
  q.helpTopic = kBaffleHelpTopic;
  return QuestionBox(shell.kit, q);
}

}  // namespace

void BaffleDrawing(Shell& shell) {
  kit::Kit& kit = shell.kit;
  const std::optional<jobs::BaffleSet> set = ShellBaffles(shell);
  if (!set) return;
  std::int16_t number = 1;
  const bool asked = AskPlateNumber(kit, set->Plates(), number, HelpIn(shell));
  kit.SetEnterKey(kit::EnterKey::NextControl);
  if (!asked) return;
  const std::string title = "Baffle " + std::to_string(number);
  jobs::PlateForm form = jobs::PlateForm::Dxf;
  LengthUnit units = LengthUnit::Inch;
  if (AskTwo(shell, title, "A drawing (DXF) or a drilling program?", "DXF", U'D', "CNC", U'C') ==
      2) {
    units = AskUnits(shell, title + " Drilling Program", kBaffleHelpTopic);
    form = AskTwo(shell, title + " Drilling Program", "G-code or Excellon?", "G-code", U'G',
                  "Excellon", U'E') == 2
               ? jobs::PlateForm::Excellon
               : jobs::PlateForm::Gcode;
  }
  const char* mask = form == jobs::PlateForm::Dxf     ? "*.DXF"
                     : form == jobs::PlateForm::Gcode ? "*.NGC"
                                                      : "*.DRL";
  (void)SaveThroughSelector(shell, " Save Baffle ", mask, "Writing baffle, Please Wait...",
                            [&](const jobs::WorkFiles&, const std::string& path) {
                              return jobs::MakePlateFile(*set, number, path, form, units);
                            });
}

void BillOfMaterials(Shell& shell) {
  kit::Kit& kit = shell.kit;
  const std::optional<jobs::BaffleSet> set = ShellBaffles(shell);
  if (!set) return;
  PagedLinesWindows(kit, output::BomLines(jobs::BillOfMaterials(*set)), HelpIn(shell),
                    kBaffleHelpTopic);
  if (AskTwo(shell, "Bill of Materials", "Save it as a CSV file?", "Save", U'S', "Close", U'C') ==
      1)
    (void)SaveThroughSelector(shell, " Save Bill of Materials ", "*.CSV",
                              "Writing CSV file, Please Wait...",
                              [&](const jobs::WorkFiles&, const std::string& path) {
                                return jobs::MakeBomCsv(*set, path);
                              });
  kit.SetEnterKey(kit::EnterKey::NextControl);
}

}  // namespace perfo::shell
