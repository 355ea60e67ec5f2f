// Tools / Bundle Report and Tools / Tubesheet Data: the bundle report of the
// design on the input pages with the bundle inputs of its side file, and
// the tubesheet design data of its layout, a window of lines at a time.

#include <string>
#include <vector>

#include "jobs/bundle.hpp"
#include "jobs/tubesheet.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
// The help file's topic of the bundle report.
constexpr int kBundleReportHelpTopic = 27;
// The help file's topic of the tubesheet inputs and data.
constexpr int kTubesheetDataHelpTopic = 29;

void BundleReportCommand(Shell& shell) {
  ShellState& s = shell.state;
  kit::Kit& kit = shell.kit;
  if (!s.design.side || !jobs::HasBundleInputs(*s.design.side)) {
    MessageBox(kit, 11,
               {{2, "No bundle inputs: the side file beside"},
                {3, "the data file has no [bundle], [shell_inlet]"},
                {4, "or [baffles] table"}},
               8);
    kit.SetEnterKey(kit::EnterKey::NextControl);
    return;
  }
  design::CommitEditCopy(s.edit, s.design.record);
  PitchQuestionWindow questions(kit);
  const jobs::BundleReportResult report =
      jobs::BundleReport(s.design, questions, shell.helpDirectories);
  if (report.outcome == jobs::Outcome::InsufficientData) {
    (void)CheckSufficientData(shell);
  } else if (!report) {
    MessageBox(kit, 11, {{3, report.message.empty() ? "The design has no layout" : report.message}},
               8);
  } else {
    PagedLinesWindows(kit, report.lines, HelpIn(shell), kBundleReportHelpTopic);
  }
  kit.SetEnterKey(kit::EnterKey::NextControl);
}

void TubesheetDataCommand(Shell& shell) {
  ShellState& s = shell.state;
  kit::Kit& kit = shell.kit;
  design::CommitEditCopy(s.edit, s.design.record);
  PitchQuestionWindow questions(kit);
  const jobs::TubesheetResult report = jobs::TubesheetReport(s.design, questions);
  if (report.outcome == jobs::Outcome::InsufficientData) {
    (void)CheckSufficientData(shell);
  } else if (!report) {
    MessageBox(kit, 11, {{3, report.message.empty() ? "The design has no layout" : report.message}},
               8);
  } else {
    PagedLinesWindows(kit, report.lines, HelpIn(shell), kTubesheetDataHelpTopic);
  }
  kit.SetEnterKey(kit::EnterKey::NextControl);
}

}  // namespace perfo::shell
