#pragma once
// The one owner of the handlers of SIGINT, SIGTERM and SIGHUP. Modules that
// must act when the program is ended from outside (the temporary-file cleanup
// removes half-written files, the terminal backend gives the terminal back)
// register a hook here instead of installing handlers of their own, so that
// every hook runs whatever order the modules started in.
//
// On one of the three signals the handler runs every registered hook, then calls the handler that was installed before
// it, if that was a function, and otherwise ends the program by the signal's
// default action, so that the parent sees the signal. A signal that was
// ignored when the handlers were installed (nohup) stays ignored.
//
// Hooks run inside a signal handler: they must be async-signal-safe. The
// hook table is a fixed set of slots claimed and published with atomics.

#include <signal.h>

namespace perfo::sys {

using InterruptHook = void (*)() noexcept;

// Installs the handler for the three signals. Calling again does nothing.
void InstallInterruptHandlers();

// Adds a hook; returns its slot, or -1 when the table is full. Adding a hook
// that is registered already returns its slot.
int AddInterruptHook(InterruptHook hook) noexcept;
// Removes the hook of a slot; -1 is ignored.
void RemoveInterruptHook(int slot) noexcept;

// Runs the hooks and ends the program by `sig`'s default action even where
// the signal is ignored: for an end the program decides itself, such as the
// terminal gone (a hang-up). Async-signal-safe.
[[noreturn]] void EndAsInterrupted(int sig) noexcept;

// Blocks the three signals while it lives, so that a file can be created or
// renamed and its registration changed as one step.
class InterruptBlock {
 public:
  InterruptBlock() noexcept;
  ~InterruptBlock();
  InterruptBlock(const InterruptBlock&) = delete;
  InterruptBlock& operator=(const InterruptBlock&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace perfo::sys
