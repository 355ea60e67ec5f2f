/*
 * Catches the three ending signals, runs the registered hooks, then passes the signal on to the
 * handler found at installation or ends the process. Installation saves each earlier action in
 * gPrevious at the same index as its signal in kSignals, which is how OnInterrupt finds it again.
 * Hooks sit in a table of atomic slots, so they can be added or removed while a signal may arrive.
 */
#include "platform/sys/interrupt_signals.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace perfo::sys {
namespace {

// The cleanup of temporary files and the terminal's restore, with room to spare.
constexpr int kHookSlots = 8;
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
std::atomic<InterruptHook> gHooks[kHookSlots]{};
struct sigaction gPrevious[3];
std::atomic<bool> gInstalled{false};

void RunHooks() noexcept {
  // Higher slots go first: hooks in slots 0 and 1 run as 1, then 0.
  for (int i = kHookSlots - 1; i >= 0; --i) {
    const InterruptHook hook = gHooks[i].load(std::memory_order_acquire);
    if (hook != nullptr) hook();
  }
}

[[noreturn]] void EndByDefaultAction(int sig) noexcept {
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  // A signal is blocked while its own handler runs, so without this step raise would leave it
  // pending and return.
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void OnInterrupt(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  RunHooks();
  for (int i = 0; i < 3; ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& prev = gPrevious[i];
    if (prev.sa_flags & SA_SIGINFO) {
      if (prev.sa_sigaction != nullptr) {
        errno = savedErrno;
        prev.sa_sigaction(sig, info, context);
        return;
      }
    } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
      errno = savedErrno;
      prev.sa_handler(sig);
      return;
    }
  }
  EndByDefaultAction(sig);
}

}  // namespace

void InstallInterruptHandlers() {
  if (gInstalled.exchange(true)) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnInterrupt;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Holds back all three while the handler runs, so a second signal cannot start the hooks again
  // halfway through.
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], &action, &gPrevious[i]);
    // A signal the program was started with ignored (nohup) stays ignored:
    // cleaning up and going on would pull a file out from under a write.
    if (!(gPrevious[i].sa_flags & SA_SIGINFO) && gPrevious[i].sa_handler == SIG_IGN) {
      sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
  }
}

int AddInterruptHook(InterruptHook hook) noexcept {
  if (hook == nullptr) return -1;
  for (int i = 0; i < kHookSlots; ++i)
    if (gHooks[i].load(std::memory_order_acquire) == hook) return i;
  for (int i = 0; i < kHookSlots; ++i) {
    // A failed exchange stores the slot's occupant here, so it must start from null for each slot.
    InterruptHook expected = nullptr;
    if (gHooks[i].compare_exchange_strong(expected, hook, std::memory_order_acq_rel)) return i;
  }
  return -1;
}

void RemoveInterruptHook(int slot) noexcept {
  if (slot < 0 || slot >= kHookSlots) return;
  gHooks[slot].store(nullptr, std::memory_order_release);
}

void EndAsInterrupted(int sig) noexcept {
  RunHooks();
  EndByDefaultAction(sig);
}

InterruptBlock::InterruptBlock() noexcept {
  sigset_t block;
  sigemptyset(&block);
  for (int sig : kSignals) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &saved_);
}

// Restores the saved mask instead of unblocking, so an inner block, as when RemoveTemporary runs
// within Finish, leaves the signals held until the outer one ends.
InterruptBlock::~InterruptBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace perfo::sys
