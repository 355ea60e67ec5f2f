// The Pattern Layout menu: Calculate Pattern, View Pattern, Sort Pattern and
// Make DXF.

#include <optional>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "layout/tube_pattern.hpp"
#include "output/dxf_writer.hpp"
#include "output/pattern_sort.hpp"
#include "output/pattern_viewer.hpp"
#include "platform/kit/file_selector.hpp"
#include "platform/sys/files.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"
#include "shell/error_trap.hpp"

namespace perfo::shell {
namespace {

// The pitch rules' yes/no question, asked in a window; Esc does not close it.
class QuestionWindow final : public layout::PatternQuestions {
 public:
  explicit QuestionWindow(kit::Kit& kit) : kit_(kit) {}
  bool Ask(const layout::PitchQuestion& question) override {
    Question q;
    q.lines = {{2, std::string(question.intro)},
               {3, std::string(question.section)},
               {5, std::string(question.question)}};
    q.first = "YES";
    q.firstHot = U'Y';
    q.second = "NO";
    q.secondHot = U'N';
    return QuestionBox(kit_, q) == 1;
  }

 private:
  kit::Kit& kit_;
};

// The calculation's window: the tube count grows on row 3 while the field is
// generated, and the results follow in the same window.
class CountWindow final : public layout::PatternProgress {
 public:
  explicit CountWindow(kit::Kit& kit) : kit_(kit) {}
  void Open() {
    if (open_) return;
    open_ = true;
    OpenDialogWindow(kit_, kDialogWindow, kDialogRows);
    kit_.WriteCentred(1, "Calculating TubeSheet Layout", kDialogAttr);
  }
  void TubeCount(std::int32_t count) override {
    Open();
    kit_.WriteText(3, 2, layout::TubeCountText(count), kDialogAttr);
  }

 private:
  kit::Kit& kit_;
  bool open_ = false;
};

void EndOutputCommand(Shell& shell) { shell.kit.SetEnterKey(kit::EnterKey::NextControl); }

}  // namespace

void CalculatePattern(Shell& shell) {
  ShellState& s = shell.state;
  if (CheckSufficientData(shell)) {
    design::CommitEditCopy(s.edit, s.design);
    QuestionWindow questions(shell.kit);
    CountWindow progress(shell.kit);
    const layout::PatternResult result = layout::CalculatePattern(s.design, questions, progress);
    switch (result.outcome) {
      case layout::PatternOutcome::Done: {
        s.TubeCount = result.tubeCount;
        progress.TubeCount(result.tubeCount);
        kit::Kit& kit = shell.kit;
        for (int i = 0; i < static_cast<int>(result.resultRows.size()); ++i) {
          kit.WriteText(4 + i, 2, result.resultRows[static_cast<std::size_t>(i)], kDialogAttr);
        }
        kit.CreateButton(1, 11, 22, kButtonAttr, kButtonHotAttr, "Ok", 0, 0, 0);
        kit.BindControls({});
        kit.DrawControls();
        kit.RepaintWindow(kDialogWindow);
        kit.WaitForButton(false);
        kit.CloseWindow(kDialogWindow);
        break;
      }
      case layout::PatternOutcome::Refused:
        // The record is unchanged; the refresh below shows it again.
        MessageBox(shell.kit, 11, {{3, result.message}}, 8);
        break;
      case layout::PatternOutcome::Failed:
        OnError(shell, result.error, result.failedStep, design::CommandKind::LayoutOrOutput);
        return;
      case layout::PatternOutcome::InsufficientData:
        break;
    }
  }
  RefreshEditCopy(shell);
}

void ViewPattern(Shell& shell) {
  if (!CheckSufficientData(shell)) return;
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
  const sys::Status drawn =
      output::DrawPatternFile(layout::kLayoutFileName, s.design, s.TubeCount,
                              gfx::GraphicsMode::Vga640x480, screen);
  if (!drawn) {
    // The window screen first, so that the error window can be read.
    RebuildWindowScreen(shell);
    OnError(shell, drawn.error(), design::FailedStep::Read, design::CommandKind::LayoutOrOutput);
    return;
  }
  const sys::Result<std::vector<gfx::TextLine>> panel = output::DesignPanel(s.design, s.TubeCount);
  if (shell.showPicture) shell.showPicture(screen, panel ? *panel : std::vector<gfx::TextLine>{});
  console.WaitForKey();
  if (shell.endPicture) shell.endPicture();
  RebuildWindowScreen(shell);
}

void SortPattern(Shell& shell) {
  ProgressWindow window(shell.kit,
                        {{2, "Sorting Tube Pattern For"}, {3, "Optimized Tool/Plotter Travel"}});
  const output::OutputStatus status = output::SortPattern();
  if (!status) {
    OnError(shell, status.error(), status.step(), design::CommandKind::LayoutOrOutput);
    return;
  }
  window.Done();
}

void MakeDxf(Shell& shell) {
  kit::Kit& kit = shell.kit;
  const std::string path = kit::SelectFile(kit, shell.files, " Save DXF File ", "*.DXF");
  if (path.empty() || path == "*.DXF") return EndOutputCommand(shell);
  if (sys::NameExists(path) && !ConfirmOverwrite(kit, path)) return EndOutputCommand(shell);
  OpenDialogWindow(kit, kFileErrorWindow, 10);
  kit.WriteCentred(4, "Writting DXF file, Please Wait...", kDialogAttr);
  const output::OutputStatus status = output::MakeDxfFile(layout::kLayoutFileName, path);
  kit.CloseWindow(kFileErrorWindow);
  if (!status) OnError(shell, status.error(), status.step(), design::CommandKind::LayoutOrOutput);
  EndOutputCommand(shell);
}

}  // namespace perfo::shell
