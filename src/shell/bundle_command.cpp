// Tools / Bundle Report and Tools / Tubesheet Data: the bundle report of the
// design on the input pages with the bundle inputs of its side file, and
// the tubesheet design data of its layout, a window of lines at a time.

#include <algorithm>
#include <string>
#include <vector>

#include "jobs/bundle.hpp"
#include "jobs/tubesheet.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
namespace {

constexpr std::size_t kLinesAWindow = 16;
// The lines window's text width.
constexpr std::size_t kWidth = 60;

// The report's lines broken at blanks to the window's width, the rest of a
// line indented.
std::vector<std::string> Wrapped(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (std::string line : lines) {
    while (line.size() > kWidth) {
      std::size_t cut = line.rfind(' ', kWidth);
      if (cut == std::string::npos || cut < 4) cut = kWidth;
      out.push_back(line.substr(0, cut));
      line = "    " + line.substr(line[cut] == ' ' ? cut + 1 : cut);
    }
    out.push_back(line);
  }
  return out;
}

// A report's lines a window at a time (a long report, a U-bend schedule,
// comes in several).
void ShowLines(kit::Kit& kit, const std::vector<std::string>& report) {
  const std::vector<std::string> lines = Wrapped(report);
  for (std::size_t at = 0; at < lines.size(); at += kLinesAWindow) {
    const std::size_t end = std::min(lines.size(), at + kLinesAWindow);
    LinesWindow(kit, std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(at),
                                              lines.begin() + static_cast<std::ptrdiff_t>(end)));
  }
}

}  // namespace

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
  const jobs::BundleReportResult report = jobs::BundleReport(s.design, questions);
  if (report.outcome == jobs::Outcome::InsufficientData) {
    (void)CheckSufficientData(shell);
  } else if (!report) {
    MessageBox(kit, 11, {{3, report.message.empty() ? "The design has no layout" : report.message}},
               8);
  } else {
    ShowLines(kit, report.lines);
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
    ShowLines(kit, report.lines);
  }
  kit.SetEnterKey(kit::EnterKey::NextControl);
}

}  // namespace perfo::shell
