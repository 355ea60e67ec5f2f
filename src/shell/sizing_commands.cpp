// The Tools menu's sizing commands: Maximize Tube Count, Shell for Tube
// Count (a field for the tube count) and Tube Count Table (a scrolling
// window, written to a file on request). The searches show their progress
// and end on Esc; each result offers to apply its best choice to the
// design, which then shows on the input pages as if typed.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "jobs/sizing.hpp"
#include "jobs/standard_shells.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/kit/file_selector.hpp"
#include "platform/kit/input.hpp"
#include "platform/sys/files.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
namespace {

using design::DesignData;

// The default width only; the tube count table passes its own 78 columns.
constexpr int kWideCols = 76;

// The help file's topics of the three commands.
constexpr int kMaximizeHelpTopic = 24;
constexpr int kShellForCountHelpTopic = 25;
constexpr int kTableHelpTopic = 26;

// A dialog window wider than the usual 50 columns, centred on the screen.
void OpenWideWindow(kit::Kit& kit, int rows, int cols = kWideCols) {
  kit.CloseWindow(kDialogWindow);
  kit.CreateWindow(kDialogWindow,
                   {.rows = rows, .cols = cols, .attr = kDialogAttr, .border = 2, .shadow = 2});
  kit.ShowWindow(kDialogWindow, 0, 0, rows, cols);
}

// Text already as wide as asked comes back uncut. The blanks matter when a line is rewritten in
// place, where they cover what is left of a longer text.
std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
  return text;
}

// The progress of a search in window 4: the trial layouts counted so far;
// Esc cancels it.
class SearchProgress final : public jobs::SearchMonitor {
 public:
  // Opens the window but has no destructor to close it: SearchEnded does that for every outcome.
  // Create the object only when all questions have been asked, and keep it alive until the search
  // returns, because the settings hold a plain pointer to it.
  SearchProgress(kit::Kit& kit, const std::string& title) : kit_(kit) {
    OpenDialogWindow(kit, kDialogWindow, kDialogRows);
    kit.WriteCentred(2, title, kDialogAttr);
    kit.WriteCentred(10, "Press ESC To Cancel", kDialogAttr);
  }
  // Called by the search as it goes; returning false asks it to stop. A total of 0 or less leaves
  // out the second number, while 120 of 400 reads "Trial layouts: 120 of 400".
  bool Continue(std::int64_t done, std::int64_t total) override {
    std::string text = "Trial layouts: " + std::to_string(done);
    if (total > 0) text += " of " + std::to_string(total);
    kit_.WriteText(5, 3, Padded(text, 44), kDialogAttr);
    // Waits one clock tick for a key; the search goes on meanwhile.
    const kit::InputEvent in = kit_.ReadInput();
    // Keys other than Esc are read here and dropped, so they do not wait for the next dialog.
    return !(in.kind == kit::InputEvent::Kind::Key && in.key == kit::Key::Escape);
  }

 private:
  kit::Kit& kit_;
};

// The settings of a search: the pitch question asked first (once, for every
// trial layout), the progress window.
jobs::SearchSettings AskSettings(Shell& shell, const std::optional<layout::PitchQuestion>& q,
                                 SearchProgress* progress) {
  jobs::SearchSettings settings;
  if (q) {
    PitchQuestionWindow window(shell.kit);
    settings.yes = window.Ask(*q);
  }
  settings.monitor = progress;
  return settings;
}

// Shows a search that did not end with a result; true when it did.
bool SearchEnded(Shell& shell, jobs::Outcome outcome, const std::string& message) {
  shell.kit.CloseWindow(kDialogWindow);
  switch (outcome) {
    case jobs::Outcome::Done:
      return true;
    case jobs::Outcome::Cancelled:
    case jobs::Outcome::InsufficientData:
      return false;
    case jobs::Outcome::Refused:
    case jobs::Outcome::Failed:  // the searches refuse what they cannot count
      MessageBox(shell.kit, 11, {{3, message}}, 8);
      return false;
  }
  return false;
}

// A result window: the lines, then push buttons on the last row but one;
// returns the number of the button chosen (0 for Esc); F1 shows the
// command's help topic. As a message window: as wide as the longest line
// needs with two blanks each side, up to the screen, and a line longer
// still goes on at a blank on the rows below it.
struct ResultButton {
  std::string label;
  char32_t hot;
};
int ShowResult(Shell& shell, const std::string& title, const std::vector<std::string>& given,
               const std::vector<ResultButton>& buttons, int helpTopic) {
  kit::Kit& kit = shell.kit;
  std::size_t longest = 0;
  for (const std::string& line : given) longest = std::max(longest, kit::DecodeUtf8(line).size());
  const int cols = std::clamp(static_cast<int>(longest) + 4, kWideCols, kit::kScreenColumns);
  std::vector<std::string> lines;
  for (const std::string& line : given) {
    for (const std::u32string& piece : kit::WrapAtBlanks(kit::DecodeUtf8(line), cols - 4)) {
      std::string text;
      for (char32_t c : piece) kit::AppendUtf8(text, c);
      lines.push_back(std::move(text));
    }
  }
  const int rows = static_cast<int>(lines.size()) + 8;
  OpenWideWindow(kit, rows, cols);
  kit.WriteCentred(1, title, kDialogAttr);
  for (std::size_t i = 0; i < lines.size(); ++i)
    kit.WriteText(3 + static_cast<int>(i), 3, lines[i], kDialogAttr);
  int col = 6;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    kit.CreateButton(static_cast<int>(i) + 1, {.row = rows - 3,
                                               .col = col,
                                               .attr = kButtonAttr,
                                               .hotAttr = kButtonHotAttr,
                                               .label = buttons[i].label,
                                               .hotLetter = buttons[i].hot,
                                               .group = 1});
    col += static_cast<int>(buttons[i].label.size()) + 8;
  }
  kit.BindControls({});
  kit.DrawControls();
  const int chosen = WaitForButtonOrHelp(kit, true, HelpIn(shell), helpTopic);
  kit.CloseWindow(kDialogWindow);
  return chosen;
}

// Puts a changed design on the input pages, as if typed.
void ApplyDesign(Shell& shell, const DesignData& design) {
  shell.state.design.record = design;
  RefreshEditCopy(shell);
}

// The standard shell sizes, or empty with a line saying why.
std::vector<double> StandardSizes(const Shell& shell, std::string& problem) {
  // On success problem is left untouched, so callers pass in an empty string and test it
  // afterwards.
  const std::string file = jobs::FindStandardShells(shell.helpDirectories);
  if (file.empty()) {
    problem = std::string(jobs::kStandardShellsFileName) + ": " +
              sys::ErrorText(sys::ErrorCode::FileNotFound);
    return {};
  }
  jobs::StandardShells read = jobs::ReadStandardShells(file);
  // Sizes are returned even beside a read error; the caller decides whether the problem ends the
  // command. TubeCountTable stops, ShellForTubeCount goes on.
  if (!read.error.empty()) problem = std::string(jobs::kStandardShellsFileName) + ": " + read.error;
  return read.sizes;
}

// The tube count to size a shell for, asked in a dialog; 0 for Cancel. A
// count out of its range is refused with the range, and the dialog comes
// back with it as typed.
std::int32_t AskTubeCount(Shell& shell) {
  kit::Kit& kit = shell.kit;
  double tubes = 0;
  for (;;) {
    OpenDialogWindow(kit, kDialogWindow, 11);
    kit.WriteCentred(2, "Shell for Tube Count", kDialogAttr);
    kit.WriteText(4, 5, "Number of Tubes:", kDialogAttr);
    kit.CreateField(1, {.row = 4,
                        .col = 23,
                        .width = 8,
                        .decimals = 0,
                        .helpTopic = kShellForCountHelpTopic,
                        .type = kit::FieldType::Double});
    kit.CreateButton(2, {.row = 7,
                         .col = 12,
                         .attr = kButtonAttr,
                         .hotAttr = kButtonHotAttr,
                         .label = "Ok",
                         .hotLetter = U'O',
                         .group = 1});
    kit.CreateButton(3, {.row = 7,
                         .col = 28,
                         .attr = kButtonAttr,
                         .hotAttr = kButtonHotAttr,
                         .label = "Cancel",
                         .hotLetter = U'C',
                         .group = 1});
    kit.BindControls({&tubes});
    kit.DrawControls();
    const int chosen = WaitForButtonOrHelp(kit, true, HelpIn(shell), kShellForCountHelpTopic);
    if (kit::Window* w = kit.FindWindow(kDialogWindow)) w->CommitField();
    kit.CloseWindow(kDialogWindow);
    if (chosen != 2) return 0;
    if (tubes >= 1 && tubes <= jobs::kMaxRequestedTubes && tubes == std::floor(tubes))
      return static_cast<std::int32_t>(tubes);
    MessageBox(kit, 11,
               {{3, "Number of Tubes must be a whole number"},
                {4, "from 1 to " + std::to_string(jobs::kMaxRequestedTubes) + "."}},
               8);
  }
}

// Writes the table to a file chosen in the file selector (an existing one
// only after the overwrite question); a failure goes to the error trap.
void SaveTable(Shell& shell, const jobs::TubeCountTable& table) {
  // Unlike the shop outputs this needs no work files and no please-wait window, because the
  // finished table is already in memory.
  kit::Kit& kit = shell.kit;
  const std::string path = kit::SelectFile(kit, shell.files, " Save Tube Count Table ", "*.TXT");
  kit.SetEnterKey(kit::EnterKey::NextControl);
  // An empty path or the bare mask means that no file was chosen.
  if (path.empty() || path == "*.TXT") return;
  if (sys::NameExists(path) && !ConfirmOverwrite(kit, path)) return;
  const jobs::JobResult written = jobs::WriteTable(path, table);
  if (!written) OnError(shell, written.error, written.step, design::CommandKind::Shell);
}

// A design whose choices name no pattern is refused with the reason.
bool RefusesPatternChoices(kit::Kit& kit, const DesignData& design) {
  // When this returns true the user has already seen the reason, so the caller just returns. It is
  // asked before the pitch question and the search, which would be wasted on such a design.
  const std::optional<std::string> refusal = layout::PatternChoiceRefusal(design);
  if (refusal) MessageBox(kit, 11, {{3, *refusal}}, 8);
  return refusal.has_value();
}

// The lines of the table's text.
std::vector<std::string> TableLines(const output::TubeCounts& table) {
  std::vector<std::string> lines;
  const std::string all = output::TableText(table);
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find('\n', start);
    lines.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Rows of shells the table window shows at a time.
constexpr int kVisible = 14;

// The table window: the headings, the shells from `top`, the cell of `row`
// and `column` highlighted, the keys below.
void DrawTable(kit::Kit& kit, const std::vector<std::string>& text, int top, int row, int column) {
  constexpr int kRows = 22, kCols = 78;
  OpenWideWindow(kit, kRows, kCols);
  kit.WriteCentred(1, "Tube Count Table", kDialogAttr);
  for (int i = 0; i < output::kTableHeadingLines; ++i)
    kit.WriteText(2 + i, 1, text[static_cast<std::size_t>(i)], kDialogAttr);
  const int count = static_cast<int>(text.size()) - output::kTableHeadingLines;
  for (int i = 0; i < kVisible && top + i < count; ++i) {
    const std::string& line = text[static_cast<std::size_t>(top + i + output::kTableHeadingLines)];
    kit.WriteText(5 + i, 1, line, kDialogAttr);
    if (top + i == row) {
      const std::size_t at =
          output::kShellColumn + static_cast<std::size_t>(column) * output::kCountColumn;
      kit.WriteText(5 + i, static_cast<int>(at) + 1, line.substr(at, output::kCountColumn),
                    kButtonAttr);
    }
  }
  kit.WriteCentred(19, "Arrows, PgUp, PgDn: choose   Enter: apply to the design", kDialogAttr);
  kit.WriteCentred(20, "F: write to a file   Esc: close", kDialogAttr);
}

}  // namespace

void MaximizeTubeCount(Shell& shell) {
  if (!CheckSufficientData(shell)) return;
  kit::Kit& kit = shell.kit;
  const design::Design whole = shell.state.design;
  const DesignData& design = whole.record;
  if (RefusesPatternChoices(kit, design)) return;
  jobs::SearchSettings settings = AskSettings(shell, layout::PitchQuestionFor(design), nullptr);
  SearchProgress progress(kit, "Maximizing Tube Count");
  settings.monitor = &progress;
  const jobs::MaxCountResult r = jobs::MaximizeTubeCount(whole, settings);
  if (!SearchEnded(shell, r.outcome, r.message) || r.best.empty()) return;
  std::vector<std::string> lines{"As entered: " + layout::TubeCountText(r.entered.tubeCount) +
                                     "  " + jobs::ChoiceText(r.entered),
                                 ""};
  for (std::size_t i = 0; i < r.best.size() && i < 6; ++i)
    lines.push_back((i == 0 ? "Best:       " : "            ") +
                    layout::TubeCountText(r.best[i].tubeCount) + "  " +
                    jobs::ChoiceText(r.best[i]));
  lines.push_back("");
  lines.push_back("Searched " + r.how + ",");
  lines.push_back(std::to_string(r.trials) + " trial layouts.");
  if (ShowResult(shell, "Maximize Tube Count", lines, {{"Apply Best", U'A'}, {"Close", U'C'}},
                 kMaximizeHelpTopic) == 1)
    ApplyDesign(shell, jobs::WithChoice(whole, r.best.front()).record);
}

void ShellForTubeCount(Shell& shell) {
  if (!CheckSufficientData(shell)) return;
  kit::Kit& kit = shell.kit;
  const design::Design whole = shell.state.design;
  const DesignData& design = whole.record;
  if (RefusesPatternChoices(kit, design)) return;
  const std::int32_t tubes = AskTubeCount(shell);
  if (tubes == 0) return;
  std::string problem;
  const std::vector<double> standard = StandardSizes(shell, problem);
  jobs::SearchSettings settings = AskSettings(shell, layout::PitchQuestionFor(design), nullptr);
  SearchProgress progress(kit, "Finding the Shell for " + std::to_string(tubes) + " Tubes");
  settings.monitor = &progress;
  const jobs::ShellSizeResult r = jobs::SmallestShell(whole, tubes, standard, settings);
  if (!SearchEnded(shell, r.outcome, r.message)) return;
  std::vector<std::string> lines{"Smallest shell: " + design::TrimmedNumberText(r.exactShell) +
                                 " in. holds " + std::to_string(r.exactCount) + " tubes (" +
                                 design::TrimmedNumberText(r.exactShell - jobs::kShellStep) +
                                 " in.: " + std::to_string(std::max(r.countBelow, 0)) + ")"};
  std::vector<ResultButton> buttons{{"Apply Smallest", U'A'}};
  if (r.standardShell) {
    lines.push_back("Smallest standard shell: " + design::TrimmedNumberText(*r.standardShell) +
                    " in. holds " + std::to_string(r.standardCount) + " tubes");
    buttons.push_back({"Apply Standard", U'S'});
  } else {
    lines.push_back(problem.empty()
                        ? "No standard shell of the list holds " + std::to_string(tubes) + " tubes."
                        : problem);
  }
  buttons.push_back({"Close", U'C'});
  lines.push_back("");
  lines.push_back("The tubesheet and bolt circle move with the shell; the outer tube limit");
  lines.push_back("becomes 0 (taken from the shell). " + std::to_string(r.trials) +
                  " trial layouts.");
  const int chosen =
      ShowResult(shell, "Shell for Tube Count", lines, buttons, kShellForCountHelpTopic);
  if (chosen == 1) ApplyDesign(shell, jobs::AtShell(whole, r.exactShell).record);
  if (chosen == 2 && r.standardShell)
    ApplyDesign(shell, jobs::AtShell(whole, *r.standardShell).record);
}

void TubeCountTable(Shell& shell) {
  if (!CheckSufficientData(shell)) return;
  kit::Kit& kit = shell.kit;
  const design::Design whole = shell.state.design;
  const DesignData& design = whole.record;
  std::string problem;
  const std::vector<double> shells = StandardSizes(shell, problem);
  if (!problem.empty()) {
    MessageBox(kit, 11, {{3, problem}}, 8);
    return;
  }
  jobs::SearchSettings settings = AskSettings(shell, jobs::TablePitchQuestion(design), nullptr);
  SearchProgress progress(kit, "Counting the Tube Count Table");
  settings.monitor = &progress;
  const jobs::TubeCountTable table = jobs::CountTable(whole, shells, settings);
  if (!SearchEnded(shell, table.outcome, table.message)) return;

  // The table in a scrolling window; the highlighted cell is the choice to
  // apply (its shell and pattern type).
  const std::vector<std::string> text = TableLines(table);
  const int count = static_cast<int>(table.shells.size());
  int row = 0, column = static_cast<int>(std::clamp<std::int16_t>(design.PatternType, 1, 4)) - 1;
  for (int i = 0; i < count; ++i)
    if (table.shells[static_cast<std::size_t>(i)] <= design.ShellID) row = i;
  int top = 0;
  for (;;) {
    if (row < top) top = row;
    if (row >= top + kVisible) top = row - kVisible + 1;
    DrawTable(kit, text, top, row, column);
    const kit::InputEvent in = kit.WaitForKey();
    const bool character = in.key == kit::Key::Char;
    if (in.key == kit::Key::Escape) break;
    // The help over the table; the table is drawn again as it was.
    if (in.key == kit::Key::F1) OpenHelp(shell, kTableHelpTopic);
    if (in.key == kit::Key::Up) row = std::max(0, row - 1);
    if (in.key == kit::Key::Down) row = std::min(count - 1, row + 1);
    if (in.key == kit::Key::PageUp) row = std::max(0, row - kVisible);
    if (in.key == kit::Key::PageDown) row = std::min(count - 1, row + kVisible);
    if (in.key == kit::Key::Home) row = 0;
    if (in.key == kit::Key::End) row = count - 1;
    if (in.key == kit::Key::Left) column = std::max(0, column - 1);
    if (in.key == kit::Key::Right) column = std::min(3, column + 1);
    if (character && (in.ch == U'f' || in.ch == U'F')) {
      SaveTable(shell, table);
    }
    if (in.key == kit::Key::Enter && count > 0) {
      kit.CloseWindow(kDialogWindow);
      DesignData applied = jobs::AtShell(whole, table.shells[static_cast<std::size_t>(row)]).record;
      applied.PatternType = static_cast<std::int16_t>(column + 1);
      ApplyDesign(shell, applied);
      return;
    }
  }
  kit.CloseWindow(kDialogWindow);
}

}  // namespace perfo::shell
