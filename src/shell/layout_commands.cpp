// The Pattern Layout menu: Calculate Pattern, View Pattern, Sort Pattern and
// Make DXF.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "design/number_text.hpp"
#include "jobs/calculate.hpp"
#include "jobs/layout_outputs.hpp"
#include "layout/design_check.hpp"
#include "output/pattern_viewer.hpp"
#include "platform/kit/file_selector.hpp"
#include "platform/sys/files.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
namespace {

// The calculation's window: the tube count grows on row 3 while the field is
// generated, and the results follow in the same window. A terminal shows at
// most one frame each 16 ms, so the growing count is written (as its integer
// digits) only when a frame is due; the clock is read every 64 holes. The
// final figure is written in the count's single-precision form.
class CountWindow final : public layout::PatternProgress {
 public:
  using Clock = std::chrono::steady_clock;
  CountWindow(kit::Kit& kit, std::function<Clock::time_point()> now)
      : kit_(kit), now_(std::move(now)) {}
  void Open() {
    if (open_) return;
    open_ = true;
    OpenDialogWindow(kit_, kDialogWindow, kDialogRows);
    kit_.WriteCentred(1, "Calculating TubeSheet Layout", kDialogAttr);
  }
  // Called for every hole: the common case returns before anything else is
  // set up, the rest is a call of its own.
  void TubeCount(std::int32_t count) override {
    if (open_ && count % 64 != 0) return;
    Show(count);
  }
  void Final(std::int32_t count) {
    Open();
    kit_.WriteText(3, 2, layout::TubeCountText(count), kDialogAttr);
  }

 private:
  [[gnu::noinline]] void Show(std::int32_t count) {
    Open();
    const Clock::time_point t = now_();
    if (shown_ && t - lastFrame_ < kFrame) return;
    lastFrame_ = t;
    shown_ = true;
    std::string text = "Tube Count:";
    char digits[design::kMaxNumberText];
    text.append(digits, design::FormatNumberTo(digits, count, design::NumberKind::Integer));
    kit_.WriteText(3, 2, text, kDialogAttr);
  }

  static constexpr std::chrono::milliseconds kFrame{16};
  kit::Kit& kit_;
  std::function<Clock::time_point()> now_;
  Clock::time_point lastFrame_;
  bool open_ = false;
  bool shown_ = false;
};

void EndOutputCommand(Shell& shell) { shell.kit.SetEnterKey(kit::EnterKey::NextControl); }

// The wait for another perfograph's command in this directory: a window
// opened at the first wait, Esc to stop waiting, closed when the wait ends.
class WaitWindow final : public sys::LockWaiter {
 public:
  explicit WaitWindow(kit::Kit& kit) : kit_(kit) {}
  ~WaitWindow() override {
    if (open_) kit_.CloseWindow(kDialogWindow);
  }
  WaitWindow(const WaitWindow&) = delete;
  WaitWindow& operator=(const WaitWindow&) = delete;

  bool Wait(bool first) override {
    if (first) {
      open_ = true;
      OpenDialogWindow(kit_, kDialogWindow, kDialogRows);
      WriteDialogLines(kit_, {{3, "waiting for another perfograph"},
                              {4, "in this directory..."},
                              {8, "Press ESC To Stop Waiting"}});
    }
    // Shows the window and waits one tick for a key.
    const kit::InputEvent e = kit_.ReadInput();
    return !(e.kind == kit::InputEvent::Kind::Key && e.key == kit::Key::Escape);
  }

 private:
  kit::Kit& kit_;
  bool open_ = false;
};

}  // namespace

void ShowNotices(Shell& shell, const jobs::JobResult& result) {
  for (const jobs::Notice& n : result.notices)
    MessageBox(shell.kit, 10, {{3, n.path + " " + n.text}}, 6);
}

std::optional<jobs::WorkFiles> ClaimWorkFiles(Shell& shell) {
  WaitWindow window(shell.kit);
  jobs::WorkFilesClaim claim = jobs::ClaimWorkFiles(&window);
  if (claim.outcome != jobs::ClaimOutcome::Claimed) return std::nullopt;
  return std::move(claim.files);
}

// The warnings of the plausibility check, before the design is laid out.
void ShowFindings(kit::Kit& kit, const std::vector<layout::DesignFinding>& findings) {
  if (findings.empty()) return;
  std::vector<std::string> lines;
  for (const layout::DesignFinding& f : findings)
    lines.push_back("warning: " + layout::FindingText(f));
  PagedLinesWindows(kit, lines);
}

void CalculatePattern(Shell& shell) {
  ShellState& s = shell.state;
  if (CheckSufficientData(shell)) {
    ShowFindings(shell.kit, layout::CheckDesign(s.design));
    std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
    if (!files) {
      RefreshEditCopy(shell);
      return;
    }
    PitchQuestionWindow questions(shell.kit);
    CountWindow progress(shell.kit, shell.now);
    const design::DesignData entered = s.design.record;
    const jobs::CalculationResult result = jobs::Calculate(*files, s.design, questions, progress);
    // The layout is written: another command may have the files while the
    // results are read.
    files.reset();
    switch (result.outcome) {
      case jobs::Outcome::Done: {
        s.TubeCount = result.tubeCount;
        s.filledValues =
            jobs::StillFilled(s.filledValues, entered, s.design.record, result.filledValues);
        progress.Final(result.tubeCount);
        kit::Kit& kit = shell.kit;
        for (int i = 0; i < static_cast<int>(result.resultRows.size()); ++i) {
          kit.WriteText(4 + i, 2, result.resultRows[static_cast<std::size_t>(i)], kDialogAttr);
        }
        AddOkButton(kit, 11);
        kit.RepaintWindow(kDialogWindow);
        kit.WaitForButton(false);
        kit.CloseWindow(kDialogWindow);
        // The results window keeps its rows; the entered values the rules
        // changed and the passes follow in windows of their own.
        if (!result.changedValues.empty()) {
          std::vector<std::string> lines;
          for (const layout::ChangedValue& v : result.changedValues) lines.push_back(v.text);
          PagedLinesWindows(kit, lines);
        }
        if (const std::vector<std::string> lines = result.PassLines(); !lines.empty())
          LinesWindow(kit, lines);
        if (const std::optional<std::string> stale = result.StaleEditsText())
          MessageBox(shell.kit, 11, {{3, *stale}}, 8);
        break;
      }
      case jobs::Outcome::Refused:
        // The record is unchanged; the refresh below shows it again.
        MessageBox(shell.kit, 11, {{3, result.message}}, 8);
        break;
      case jobs::Outcome::Failed:
        OnError(shell, result.error, result.step, design::CommandKind::LayoutOrOutput);
        return;
      case jobs::Outcome::InsufficientData:
      case jobs::Outcome::Cancelled:  // a calculation is not cancelled
        break;
    }
  }
  RefreshEditCopy(shell);
}

void ResetComputedValues(Shell& shell) {
  ShellState& s = shell.state;
  // What is typed on the pages stays: it is committed first.
  design::CommitEditCopy(s.edit, s.design.record);
  const std::vector<int> reset = jobs::ResetFilledValues(s.filledValues, s.design.record);
  s.filledValues.clear();
  RefreshEditCopy(shell);
  if (reset.empty()) {
    MessageBox(
        shell.kit, 11,
        {{3, "No computed values to reset:"}, {4, "Calculate Pattern filled in none that stand"}},
        8);
  } else {
    std::vector<std::string> lines{"Set back to 0, for the next Calculate Pattern:"};
    for (const int field : reset) lines.push_back("  " + std::string(layout::FieldLabel(field)));
    LinesWindow(shell.kit, lines);
  }
  shell.kit.SetEnterKey(kit::EnterKey::NextControl);
}

void ViewPattern(Shell& shell) {
  if (!CheckSufficientData(shell)) return;
  std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
  if (!files) return;
  LeaveWindowScreen(shell);
  kit::Console& console = shell.console;
  if (!console.CanShowGraphics()) {
    console.WriteRaw(std::string(output::kNoAdapterLine1) + "\r\n" + output::kNoAdapterLine2 +
                     "\r\n");
    console.WaitForKey();
    RebuildWindowScreen(shell);
    return;
  }
  const ShellState& s = shell.state;
  gfx::Framebuffer screen;
  const jobs::ViewResult view =
      jobs::DrawView(*files, s.design.record, s.TubeCount, gfx::GraphicsMode::Vga640x480, screen,
                     jobs::RemovedTubesChoice(s.design.side));
  // The picture is drawn: the files are free while it is looked at.
  files.reset();
  if (!view) {
    // The window screen first, so that the error window can be read.
    RebuildWindowScreen(shell);
    ShowNotices(shell, view);
    // Sizes beyond what the screen's numbers can hold (a tubesheet of
    // 1D+300) leave nothing to draw; the error trap would end the command
    // without a word.
    if (view.error == sys::ErrorCode::Overflow) {
      MessageBox(shell.kit, 11, {{3, "Nothing to draw at this scale"}}, 8);
      return;
    }
    OnError(shell, view.error, view.step, design::CommandKind::LayoutOrOutput);
    return;
  }
  // Drawn again for the window's new size at every resize, until a key.
  if (shell.showPicture) shell.showPicture(screen, view.panel);
  while (console.WaitForKey(kit::KeyWait::KeyOrResize).key == kit::Key::Resize) {
    if (shell.showPicture) shell.showPicture(screen, view.panel);
  }
  if (shell.endPicture) shell.endPicture();
  RebuildWindowScreen(shell);
  ShowNotices(shell, view);
}

void SortPattern(Shell& shell) {
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
  if (!files) return;
  ProgressWindow window(shell.kit,
                        {{2, "Sorting Tube Pattern For"}, {3, "Optimized Tool/Plotter Travel"}});
  const jobs::SortResult sorted = jobs::SortPattern(*files);
  if (!sorted) {
    OnError(shell, sorted.error, sorted.step, design::CommandKind::LayoutOrOutput);
    return;
  }
  window.Done();
}

void MakeDxf(Shell& shell) {
  kit::Kit& kit = shell.kit;
  const std::string path = kit::SelectFile(kit, shell.files, " Save DXF File ", "*.DXF");
  if (path.empty() || path == "*.DXF") return EndOutputCommand(shell);
  if (sys::NameExists(path) && !ConfirmOverwrite(kit, path)) return EndOutputCommand(shell);
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles(shell);
  if (!files) return EndOutputCommand(shell);
  OpenDialogWindow(kit, kFileErrorWindow, 10);
  kit.WriteCentred(4, "Writting DXF file, Please Wait...", kDialogAttr);
  const jobs::JobResult made =
      jobs::MakeDxf(*files, path, false, jobs::RemovedTubesChoice(shell.state.design.side));
  kit.CloseWindow(kFileErrorWindow);
  ShowNotices(shell, made);
  if (!made) OnError(shell, made.error, made.step, design::CommandKind::LayoutOrOutput);
  EndOutputCommand(shell);
}

}  // namespace perfo::shell
