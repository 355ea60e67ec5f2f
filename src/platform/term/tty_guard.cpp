/*
 * Prepares everything needed to give the terminal back before trouble comes, so that the signal
 * path only writes stored bytes and sets stored modes. ArmTtyGuard fills the globals and installs
 * the hooks; exit and std::terminate go through the stored close function instead. A negative
 * gRestoreFd and a null gClose switch the two paths off.
 */
#include "platform/term/tty_guard.hpp"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <term.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/sys/descriptor.hpp"
#include "platform/sys/interrupt_signals.hpp"

namespace perfo::term {
namespace {

// What a signal handler needs to give the tty back, prepared beforehand.
int gRestoreFd = -1;
termios gSavedModes{};
bool gHaveSavedModes = false;
std::array<char, 512> gRestoreBytes{};
std::size_t gRestoreLength = 0;
int gHookSlot = -1;
void (*gClose)() = nullptr;
std::terminate_handler gPreviousTerminate = nullptr;
bool gExitHookInstalled = false;

void Append(const char* bytes, std::size_t len) {
  // A piece that does not fit is left out whole, so no escape sequence is cut in the middle.
  if (gRestoreLength + len > gRestoreBytes.size()) return;
  std::memcpy(gRestoreBytes.data() + gRestoreLength, bytes, len);
  gRestoreLength += len;
}

void AppendCapability(const char* name) {
  char* cap = tigetstr(const_cast<char*>(name));
  // tigetstr returns null for a capability the terminal lacks and -1 for a name that is no string
  // capability.
  if (cap == nullptr || cap == reinterpret_cast<char*>(-1)) return;
  Append(cap, std::strlen(cap));
}

void RestoreFromSignal() noexcept {
  if (gRestoreFd < 0) return;
  (void)sys::WriteAllBytes(gRestoreFd, std::string_view(gRestoreBytes.data(), gRestoreLength));
  if (gHaveSavedModes) tcsetattr(gRestoreFd, TCSANOW, &gSavedModes);
}

void OnTerminate() {
  if (gClose != nullptr) gClose();
  if (gPreviousTerminate != nullptr) gPreviousTerminate();
  std::abort();
}

void OnExit() {
  if (gClose != nullptr) gClose();
}

}  // namespace

void ArmTtyGuard(int fd, const termios* modes, std::string_view undo, void (*close)()) {
  gRestoreFd = -1;  // not half-prepared, should a signal come now
  gHaveSavedModes = modes != nullptr;
  if (modes != nullptr) gSavedModes = *modes;
  gRestoreLength = 0;
  Append(undo.data(), undo.size());
  AppendCapability("sgr0");
  AppendCapability("oc");
  AppendCapability("cnorm");
  AppendCapability("rmkx");
  AppendCapability("rmcup");
  // Set once bytes and modes are in place, since RestoreFromSignal takes a descriptor of 0 or more
  // as ready.
  gRestoreFd = fd;
  gClose = close;
  sys::InstallInterruptHandlers();
  gHookSlot = sys::AddInterruptHook(&RestoreFromSignal);
  gPreviousTerminate = std::set_terminate(OnTerminate);
  // An atexit handler cannot be withdrawn, so it is registered once; while disarmed it finds
  // gClose null and does nothing.
  if (!gExitHookInstalled) {
    std::atexit(OnExit);
    gExitHookInstalled = true;
  }
}

void DisarmTtyGuard() {
  sys::RemoveInterruptHook(gHookSlot);
  gHookSlot = -1;
  std::set_terminate(gPreviousTerminate);
  gClose = nullptr;
  gRestoreFd = -1;
}

}  // namespace perfo::term
