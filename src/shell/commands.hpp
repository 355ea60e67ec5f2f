#pragma once
// The menu commands: plain functions over the shell's state, each run to its
// end before the event loop takes the next event. Failures go through the
// error trap (error_trap.hpp).

#include <optional>

#include "design/side_file.hpp"
#include "jobs/job_result.hpp"
#include "jobs/work_files.hpp"
#include "layout/pass_plan.hpp"
#include "shell/dialogs.hpp"
#include "shell/program.hpp"

namespace perfo::shell {

// Claims the current directory's work files for a command (see
// jobs/work_files.hpp). While another perfograph holds them, a window says
// "waiting for another perfograph in this directory..." and Esc stops
// waiting; the command then ends having done nothing. Nothing is shown
// when the files are free.
std::optional<jobs::WorkFiles> ClaimWorkFiles(Shell& shell);

// Shows what a command's result tells besides (a work file beside the
// layout that was ignored, and why), a message window each, with Ok.
void ShowNotices(Shell& shell, const jobs::JobResult& result);

// Files.
void GetInputData(Shell& shell);
// Saves to the current data file (the caller sends a shell without one to
// SaveInputDataAs).
void SaveInputData(Shell& shell);
// Returns false when the user abandoned it at the overwrite warning or the
// write failed (the previous name then comes back).
bool SaveInputDataAs(Shell& shell);
void EraseInputFile(Shell& shell);
void ClearWorkspace(Shell& shell);

// Pattern Layout.
void CalculatePattern(Shell& shell);
void ViewPattern(Shell& shell);
void SortPattern(Shell& shell);
void MakeDxf(Shell& shell);
// Tools: the values calculations filled in where the design had 0 (and
// not entered since) set back to 0, so that the next Calculate Pattern
// takes them afresh; the pages show the result.
void ResetComputedValues(Shell& shell);

// Tools: the last layout's holes with a cursor, plugged, removed, made tie
// rods or restored one at a time; the edits go into the design's side data.
void EditHoles(Shell& shell);

// Print.
void ListCoordinates(Shell& shell);
void PrintDesignData(Shell& shell);

// Tools: the shop outputs.
void DrillingProgram(Shell& shell);
void CsvFile(Shell& shell);
void SvgDrawing(Shell& shell);
// Print / Drawing: the tube-layout drawing of the last layout and the
// current design, as a PDF (or a DXF for a name ending in .DXF), to a file
// chosen with the file selector.
void PrintDrawing(Shell& shell);

void StepFile(Shell& shell);
// Tools: a baffle of the design's [baffles] stack as a DXF drawing or a
// drilling program, and the stack's bill of materials (shown, and on
// request saved as CSV).
void BaffleDrawing(Shell& shell);
void BillOfMaterials(Shell& shell);
// F1 inside a dialog of the Tools menu: the help of the focused control.
DialogHelp HelpIn(Shell& shell);

// Tools: the tube passes. The dialog edits `settings` (false for Cancel or
// Esc); the command keeps its result in the shell's side data.
bool AskPassSettings(kit::Kit& kit, design::PassSettings& settings, const DialogHelp& help = {});
void PassesCommand(Shell& shell);
// Tools: the bundle report of the design with its side file's inputs.
void BundleReportCommand(Shell& shell);
// Tools: the tubesheet design data of the design's layout (TEMA's shear
// perimeter and ligaments, UHX's effective ligament, EN 13445-3's rim).
void TubesheetDataCommand(Shell& shell);
// Tools: the bundle inputs. Each dialog edits its table of the side data,
// nothing meaning the table is off (false for Cancel or Esc, the table then
// as it was); the commands keep the result in the shell's side data.
// The Rear Head dialog refuses a bend radius of half `tubeOD` or less (none
// when 0: the tube is not known).
bool AskRearHead(kit::Kit& kit, std::optional<design::BundleSettings>& bundle,
                 const DialogHelp& help = {}, float tubeOD = 0);
bool AskShellInlet(kit::Kit& kit, std::optional<design::ShellInlet>& inlet,
                   const DialogHelp& help = {});
bool AskBaffleCut(kit::Kit& kit, std::optional<design::BaffleCut>& baffles,
                  const DialogHelp& help = {});
void RearHeadCommand(Shell& shell);
void ShellInletCommand(Shell& shell);
void BaffleCutCommand(Shell& shell);
// Tools: the [tubesheet] inputs (tube wall, expansion depth, thickness,
// pressure, stress, TEMA's F and G, the tube-to-tubesheet ratios), 0 for a
// value not entered.
bool AskTubesheetInputs(kit::Kit& kit, std::optional<design::TubesheetSettings>& tubesheet,
                        const DialogHelp& help = {});
void TubesheetInputsCommand(Shell& shell);
// Tools: the design-data report as Print / Input Data prints it, with the
// bundle report on a second page when the side data has bundle inputs; to
// LPT1, LPT2 or a file.
void ReportWithBundle(Shell& shell);
// Tools: the same with the tubesheet design data on a second page.
void ReportWithTubesheetData(Shell& shell);

// Tools: sizing.
void MaximizeTubeCount(Shell& shell);
void ShellForTubeCount(Shell& shell);
void TubeCountTable(Shell& shell);

}  // namespace perfo::shell
