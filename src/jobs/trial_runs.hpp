#pragma once
// The trial layouts of a sizing search, counted on worker threads while the
// thread that started the search watches them and asks its monitor whether
// to go on.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace perfo::jobs {

// Watches a search from the thread that started it.
class SearchMonitor {
 public:
  virtual ~SearchMonitor() = default;
  // Trial layouts counted so far, of about `total` (0 when not known
  // beforehand). Returning false cancels the search.
  virtual bool Continue(std::int64_t done, std::int64_t total) = 0;
};

// Counts of trial layouts run so far, for the monitor.
struct Tally {
  std::int64_t done = 0;
  std::int64_t total = 0;
};

// Counts trials 0 to n - 1 on `threads` worker threads (0: one per core, at
// most one per trial) into `counts` (-1 where not counted); the calling
// thread watches and asks `monitor` (when not null, at least once) whether
// to go on. Adds the trials counted to `tally.done`. False when the monitor
// cancelled.
bool RunTrials(std::size_t n, const std::function<std::int32_t(std::size_t)>& trial,
               std::vector<std::int32_t>& counts, int threads, SearchMonitor* monitor,
               Tally& tally);

}  // namespace perfo::jobs
