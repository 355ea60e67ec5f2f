#pragma once
// The error trap: the one place where a failing step's error number becomes
// a window. "ERROR (53): File Not Found" (window 6, "Ok") leaves no current
// data file; "ERROR (71): Drive Not Ready" (window 5, "Abort") redraws the
// file label; a failed write (a save, an export, a printer) gets its message
// in the shape of the 53 window ("ERROR (61): Disk Full"), so that it is
// never taken for a success. Other failures are silent.

#include "platform/sys/error_code.hpp"
#include "design/error_decision.hpp"
#include "shell/program.hpp"

namespace perfo::shell {

// Shows the window the failure calls for and returns whether the command
// ends (layout and output commands) or goes on behind the failing step.
bool OnError(Shell& shell, sys::ErrorCode code, design::FailedStep step, design::CommandKind command);

}  // namespace perfo::shell
