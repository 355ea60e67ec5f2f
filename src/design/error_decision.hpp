#pragma once
// The error trap's decision: which failure shows which window, and where the
// program goes on. The windows themselves belong to the screen half.
//
// "File Not Found" (53) and "Drive Not Ready" (71) always get their windows.
// A failed step that writes a file (create, write, flush, close, rename; a
// printer) gets the write-failure window ("ERROR (61): Disk Full" and the
// others), so that a failed save or export is never taken for a success.
// Every other failure is silent. Inside the shell's own commands the failing
// step is skipped and the command goes on; inside the layout and output
// commands the whole command ends.

#include "platform/sys/error_code.hpp"

namespace perfo::design {

enum class FailedStep { Read, Write };
enum class CommandKind { Shell, LayoutOrOutput };
enum class ErrorWindow { None, FileNotFound, DriveNotReady, WriteFailure };

struct ErrorOutcome {
  ErrorWindow window = ErrorWindow::None;
  bool endCommand = false;  // false: skip the step and go on
  friend bool operator==(const ErrorOutcome&, const ErrorOutcome&) = default;
};

ErrorOutcome DecideError(sys::ErrorCode code, FailedStep step, CommandKind command);

}  // namespace perfo::design
