/*
 * Keeps a fixed table of absolute paths that can be unlinked from inside a signal handler.
 * Registration copies a path into a free slot and marks it live; release, by slot number or by
 * path, marks it free again. The removal routine, added as an interrupt hook, reads the same table
 * without locks or allocation, so the slot state alone decides which paths it may touch.
 */
#include "platform/sys/interrupt_cleanup.hpp"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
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
std::atomic<bool> gInstalled{false};

std::string Absolute(const std::string& path) {
  if (!path.empty() && path[0] == '/') return path;
  return CurrentDirectory() + path;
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
    // kFilling reserves the slot while its path is copied: other registrations pass it by, and a
    // handler arriving now skips it, since only kLive paths are unlinked.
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
    // A freed slot keeps its old path, so a match counts only if the state still changes from
    // kLive.
    if (path == gSlots[i].path &&
        gSlots[i].state.compare_exchange_strong(expected, kFree, std::memory_order_acq_rel)) {
      return;
    }
  }
}

void RemoveLiveTemporaries() noexcept {
  // The unlink calls may change errno before the interrupted code has read it.
  const int savedErrno = errno;
  for (Slot& s : gSlots) {
    if (s.state.load(std::memory_order_acquire) == kLive) (void)::unlink(s.path);
  }
  errno = savedErrno;
}

void InstallInterruptCleanup() {
  if (gInstalled.exchange(true)) return;
  InstallInterruptHandlers();
  (void)AddInterruptHook(&RemoveLiveTemporaries);
  signal(SIGXFSZ, SIG_IGN);
}

}  // namespace perfo::sys
