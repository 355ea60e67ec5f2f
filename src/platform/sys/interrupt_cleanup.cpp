#include "platform/sys/interrupt_cleanup.hpp"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/sys/files.hpp"

namespace perfo::sys {
namespace {

// A command has at most a handful of such files at once (the sort: three
// intermediate files and the layout file's temporary).
constexpr int kSlots = 32;
enum SlotState : int { kFree = 0, kFilling = 1, kLive = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

Slot gSlots[kSlots];
const int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction gPrevious[3];
std::atomic<bool> gInstalled{false};

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return CurrentDirectory() + path;
}

void OnInterrupt(int sig, siginfo_t* info, void* context) {
  const int savedErrno = errno;
  RemoveLiveTemporaries();
  for (int i = 0; i < 3; ++i) {
    if (kSignals[i] != sig) continue;
    const struct sigaction& prev = gPrevious[i];
    if (prev.sa_flags & SA_SIGINFO) {
      if (prev.sa_sigaction != nullptr) {
        errno = savedErrno;
        prev.sa_sigaction(sig, info, context);
        return;
      }
    } else if (prev.sa_handler != SIG_DFL) {
      errno = savedErrno;
      prev.sa_handler(sig);
      return;
    }
  }
  // End by the default action, so that the parent sees the signal.
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace

int RegisterLiveTemporary(const std::string& relativeOrAbsolute) noexcept {
  std::string path;
  try {
    path = Absolute(relativeOrAbsolute);
  } catch (...) {
    return -1;
  }
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (gSlots[i].state.load(std::memory_order_acquire) == kLive && path == gSlots[i].path)
      return i;
  }
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!gSlots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel))
      continue;
    std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
    gSlots[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void ReleaseLiveTemporary(int slot) noexcept {
  if (slot < 0 || slot >= kSlots) return;
  gSlots[slot].state.store(kFree, std::memory_order_release);
}

void ReleaseLiveTemporary(const std::string& relativeOrAbsolute) noexcept {
  std::string path;
  try {
    path = Absolute(relativeOrAbsolute);
  } catch (...) {
    return;
  }
  for (int i = 0; i < kSlots; ++i) {
    int expected = kLive;
    if (path == gSlots[i].path &&
        gSlots[i].state.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel)) {
      return;
    }
  }
}

void RemoveLiveTemporaries() noexcept {
  const int savedErrno = errno;
  for (Slot& s : gSlots) {
    if (s.state.load(std::memory_order_acquire) == kLive) (void)::unlink(s.path);
  }
  errno = savedErrno;
}

void InstallInterruptCleanup() {
  if (gInstalled.exchange(true)) return;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = OnInterrupt;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  for (int i = 0; i < 3; ++i) {
    sigaction(kSignals[i], &action, &gPrevious[i]);
    // A signal the program was started with ignored (nohup) stays ignored:
    // cleaning up and going on would pull the file out from under a write.
    if (!(gPrevious[i].sa_flags & SA_SIGINFO) && gPrevious[i].sa_handler == SIG_IGN) {
      sigaction(kSignals[i], &gPrevious[i], nullptr);
    }
  }
  signal(SIGXFSZ, SIG_IGN);
}

InterruptBlock::InterruptBlock() noexcept {
  sigset_t block;
  sigemptyset(&block);
  for (int sig : kSignals) sigaddset(&block, sig);
  sigprocmask(SIG_BLOCK, &block, &saved_);
}

InterruptBlock::~InterruptBlock() { sigprocmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace perfo::sys
