#pragma once
// Files that an interruption must not leave behind. The replace-on-success
// writer registers each temporary file while it is being written, and the
// program's own fixed-name files (the tie-rod ordinate file, the sort's
// intermediate files) from their creation until they are deleted. When the
// program is ended by SIGINT, SIGTERM or SIGHUP, the handler removes every
// registered file before the program ends, so the file being replaced stays
// as it was and nothing half-written is left.
//
// Registration is async-signal-safe against the handler: a fixed table of
// slots, each claimed and published with atomics; the handler only reads the
// table and calls unlink.
//
// The removal is a hook of the one owner of these signals' handlers
// (interrupt_signals.hpp), beside the terminal backend's restore.

#include <string>

#include "platform/sys/interrupt_signals.hpp"

namespace perfo::sys {

// Registers a file to delete on interruption; a relative path is taken from
// the current directory now. Registering a path that is registered already
// reuses its slot. Returns the slot, or -1 when the table is full (the file
// is then not removed on interruption).
int RegisterLiveTemporary(const std::string& path) noexcept;

// Forgets a slot (the file was renamed into place or deleted). -1 is ignored.
void ReleaseLiveTemporary(int slot) noexcept;

// Forgets the registration of a path, if it has one.
void ReleaseLiveTemporary(const std::string& path) noexcept;

// Deletes every registered file. Async-signal-safe; registrations stay (a
// second call finds the names gone).
void RemoveLiveTemporaries() noexcept;

// Installs the handlers of SIGINT, SIGTERM and SIGHUP with the removal of
// the registered files as one of their hooks: the files go, then the handler
// that was installed before runs (a function), or else the program ends by
// the signal's default action. A signal that was ignored when the program
// started stays ignored. Also
// ignores SIGXFSZ, so that a file-size limit makes the write fail (Disk
// Full) instead of killing the program with its temporary file on disk.
// Call once at start-up; calling again does nothing.
void InstallInterruptCleanup();

}  // namespace perfo::sys
