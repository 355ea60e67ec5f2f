/*
 * Turns a failed step into what the user sees and tells the caller whether its command ends.
 * DecideError makes both choices from the error code, the step and the command; OnError then runs
 * the matching window, if there is one, and returns only once it is dismissed.
 */
#include "shell/error_trap.hpp"

#include "shell/dialogs.hpp"

namespace perfo::shell {
namespace {

constexpr int kErrorRows = 10;

void FileErrorWindow(Shell& shell, const std::string& text) {
  kit::Kit& kit = shell.kit;
  // All three windows go first, so a dialog the failing step left open, such as a progress window,
  // does not stay behind the message.
  kit.CloseWindow(kDialogWindow);
  kit.CloseWindow(kDriveWindow);
  kit.CloseWindow(kFileErrorWindow);
  OpenDialogWindow(kit, kFileErrorWindow, kErrorRows);
  kit.WriteCentred(2, text, kDialogAttr);
  AddOkButton(kit, 7);
  kit.WaitForButton(false);
  kit.menuBar().Close();
  kit.CloseWindow(kFileErrorWindow);
}

void DriveNotReady(Shell& shell) {
  kit::Kit& kit = shell.kit;
  kit.CloseWindow(kDialogWindow);
  kit.CloseWindow(kDriveWindow);
  OpenDialogWindow(kit, kDriveWindow, kErrorRows);
  kit.WriteCentred(2, sys::ErrorText(sys::ErrorCode::DriveNotReady), kDialogAttr);
  kit.CreateButton(1, {.row = 5,
                       .col = 22,
                       .attr = kButtonAttr,
                       .hotAttr = kButtonHotAttr,
                       .label = "Abort",
                       .hotLetter = U'A',
                       .group = 1});
  kit.BindControls({});
  kit.DrawControls();
  kit.WaitForButton(false);
  kit.CloseWindow(kDialogWindow);
  kit.CloseWindow(kDriveWindow);
  kit.CloseWindow(kFileErrorWindow);
  // Paths carry no drive here, so the drive of CurrentDrive is already the
  // current one.
  kit.menuBar().Close();
  DrawFileLabel(shell);
}

}  // namespace

bool OnError(Shell& shell, sys::ErrorCode code, design::FailedStep step,
             design::CommandKind command) {
  const design::ErrorOutcome outcome = design::DecideError(code, step, command);
  switch (outcome.window) {
    case design::ErrorWindow::FileNotFound:
      FileErrorWindow(shell, sys::ErrorText(code));
      // The mask is also what GetInputData puts here before a file is picked.
      shell.state.DataFileName = kDataFileMask;
      break;
    case design::ErrorWindow::DriveNotReady:
      DriveNotReady(shell);
      break;
    case design::ErrorWindow::WriteFailure:
      FileErrorWindow(shell, sys::ErrorText(code));
      break;
    // Showing nothing does not by itself mean going on: endCommand is returned for this case as
    // well.
    case design::ErrorWindow::None:
      break;
  }
  return outcome.endCommand;
}

}  // namespace perfo::shell
