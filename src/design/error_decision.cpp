/*
 * Turns a failure into an outcome by testing the code before the step: a write that fails with
 * FileNotFound shows that window, not the write-failure one. Only code None clears endCommand.
 */
#include "design/error_decision.hpp"

namespace perfo::design {

ErrorOutcome DecideError(sys::ErrorCode code, FailedStep step, CommandKind command) {
  ErrorOutcome outcome;
  outcome.endCommand = command == CommandKind::LayoutOrOutput;
  if (code == sys::ErrorCode::None) {
    outcome.endCommand = false;
  } else if (code == sys::ErrorCode::FileNotFound) {
    outcome.window = ErrorWindow::FileNotFound;
  } else if (code == sys::ErrorCode::DriveNotReady) {
    outcome.window = ErrorWindow::DriveNotReady;
  } else if (step == FailedStep::Write) {
    outcome.window = ErrorWindow::WriteFailure;
  }
  return outcome;
}

}  // namespace perfo::design
