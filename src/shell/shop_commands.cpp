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

// Any answer but the second button counts as inches, so this question cannot cancel a command; the
// user backs out in a later dialog or in the file selector.
LengthUnit AskUnits(kit::Kit& kit, std::string_view what) {
  Question q;
  q.lines = {{3, std::string(what)}, {5, "Lengths in inches, or metric in millimetres?"}};
  q.first = "Inches";
  q.firstHot = U'I';
  q.second = "Metric";
  q.secondHot = U'M';
  return QuestionBox(kit, q) == 2 ? LengthUnit::Millimetre : LengthUnit::Inch;
}

// Chooses the file, guards an existing one, and runs `write` behind a
// please-wait window; a failure goes to the error trap. False when no file
// was chosen or the user kept the existing one.
bool SaveThroughSelector(
    Shell& shell, const char* title, const char* mask, const char* waiting,
    const std::function<jobs::JobResult(const jobs::WorkFiles&, const std::string&)>& write) {
  kit::Kit& kit = shell.kit;
  const std::string path = kit::SelectFile(kit, shell.files, title, mask);
  // Sets how Enter acts before the first return, so a cancelled selection leaves the same key mode
  // as a completed one.
  kit.SetEnterKey(kit::EnterKey::NextControl);
  // The selector giving back its own mask means that no name was chosen, just as an empty path
  // does.
  if (path.empty() || path == mask) return false;
  if (sys::NameExists(path) && !ConfirmOverwrite(kit, path)) return false;
  // Claimed only after the file questions, so a user who backs out there has claimed nothing. An
  // empty result ends the command with no message from here.
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
  if (!files) return false;
  OpenDialogWindow(kit, kFileErrorWindow, 10);
  kit.WriteCentred(4, waiting, kDialogAttr);
  // The call to write below does not return until the job is over, so the please-wait text has to
  // be brought to the screen first.
  kit.Update();
  const jobs::JobResult made = write(*files, path);
  // Closed before the outcome is examined, so that neither the refusal box nor the error trap
  // comes up with the please-wait window still open.
  kit.CloseWindow(kFileErrorWindow);
  // Tested ahead of the general failure check, so a refusal shows its own message in a box and
  // does not reach the error trap.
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

// The dialog of the drilling program's format and machining values; false
// for Cancel or Esc.
bool AskDrillSettings(kit::Kit& kit, DrillSettings& s) {
  // The fields are bound straight to the members of s and the format is stored back whatever
  // button ends the dialog. After false the caller must therefore drop s, as DrillingProgram does
  // by returning.
  constexpr int kRows = 18;
  OpenDialogWindow(kit, kDialogWindow, kRows);
  const bool inches = s.units == LengthUnit::Inch;
  kit.WriteCentred(2, inches ? "Drilling Program (inches)" : "Drilling Program (millimetres)",
                   kDialogAttr);
  kit.WriteText(4, 3, "Format:", kDialogAttr);
  kit.WriteText(4, 18, "G-code", kDialogAttr);
  kit.WriteText(4, 32, "Excellon", kDialogAttr);
  struct Row {
    const char* label;
    double* value;
    int decimals;
  };
  // The order here fixes the screen row, the control number and the slot of each value together,
  // so a new row needs no other change until the rows reach the pecking line on row 13.
  const Row rows[] = {
      {"Depth (tubesheet thickness)", &s.depth, 3},
      {inches ? "Cutting speed, ft/min" : "Cutting speed, m/min", &s.cuttingSpeed, 1},
      {"Feed per revolution", &s.feedPerRev, 4},
      {"Retract height above face", &s.retract, 3},
      {"Clearance height", &s.clearance, 3},
      {inches ? "Rapid rate, in./min" : "Rapid rate, mm/min", &s.rapidRate, 0},
  };
  int number = 0;
  kit.CreateRadio(++number, {.row = 4, .col = 14, .hotAttr = kDialogAttr, .group = 1});
  kit.CreateRadio(++number, {.row = 4, .col = 28, .hotAttr = kDialogAttr, .group = 1});
  // The radio group stores the number of the chosen button, counted in order of creation: 1 for
  // G-code, 2 for Excellon.
  std::int16_t format = s.format == DrillFormat::Excellon ? 2 : 1;
  // Slots follow the order of the controls, but the two radios of group 1 share one. Eight
  // controls thus take seven slots: the format, then six values.
  std::vector<kit::Slot> slots = {&format};
  int row = 6;
  for (const Row& r : rows) {
    kit.WriteText(row, 3, r.label, kDialogAttr);
    kit.CreateField(++number, {.row = row,
                               .col = 34,
                               .width = 12,
                               .decimals = r.decimals,
                               .attr = kCaptionAttr,
                               .focusAttr = kFocusAttr,
                               .type = kit::FieldType::Double});
    slots.emplace_back(r.value);
    ++row;
  }
  kit.WriteCentred(13, "Pecking (G83) when deeper than 3 diameters", kDialogAttr);
  // At this point number is 8, the last control number in use: two radios and six fields.
  const bool chosen = RunOkCancel(kit, kDialogWindow, number, 15, slots);
  s.format = format == 2 ? DrillFormat::Excellon : DrillFormat::Gcode;
  return chosen;
}

}  // namespace

// The units come first because the default values, the captions of the dialog and the written
// program all depend on them.
void DrillingProgram(Shell& shell) {
  kit::Kit& kit = shell.kit;
  DrillSettings settings = output::DefaultDrillSettings(AskUnits(kit, "Drilling Program for CNC"));
  if (!AskDrillSettings(kit, settings)) return;
  const bool excellon = settings.format == DrillFormat::Excellon;
  // Filled inside the callback below, which may capture by reference because SaveThroughSelector
  // runs it before returning. It is shown only when the file was written.
  std::vector<std::string> estimate;
  const bool saved = SaveThroughSelector(
      shell, " Save Drilling Program ", excellon ? "*.DRL" : "*.NGC",
      "Writing drilling program, Please Wait...",
      [&](const jobs::WorkFiles& files, const std::string& path) {
        jobs::DrillJobResult r = jobs::MakeDrillProgram(files, path, settings);
        // Moved out before the cast, since only the general job result goes back to
        // SaveThroughSelector.
        estimate = std::move(r.estimateLines);
        return static_cast<jobs::JobResult>(r);
      });
  if (saved) LinesWindow(kit, estimate);
}

// Nothing follows the save, so its result is dropped; refusals and errors have already been shown
// by SaveThroughSelector.
void CsvFile(Shell& shell) {
  const LengthUnit units = AskUnits(shell.kit, "Hole Table (CSV File)");
  (void)SaveThroughSelector(shell, " Save CSV File ", "*.CSV", "Writing CSV file, Please Wait...",
                            [units](const jobs::WorkFiles& files, const std::string& path) {
                              return jobs::MakeHoleTable(files, path, units);
                            });
}

// Runs the same path as CsvFile; only the job, the mask and the texts differ.
void SvgDrawing(Shell& shell) {
  const LengthUnit units = AskUnits(shell.kit, "SVG Drawing To Scale");
  (void)SaveThroughSelector(shell, " Save SVG Drawing ", "*.SVG",
                            "Writing SVG drawing, Please Wait...",
                            [units](const jobs::WorkFiles& files, const std::string& path) {
                              return jobs::MakeSvgDrawing(files, path, units);
                            });
}

}  // namespace perfo::shell
