#include "jobs/trial_runs.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace perfo::jobs {

bool RunTrials(std::size_t n, const std::function<std::int32_t(std::size_t)>& trial,
               std::vector<std::int32_t>& counts, int threadCount, SearchMonitor* monitor,
               Tally& tally) {
  counts.assign(n, -1);
  unsigned threads = threadCount > 0 ? static_cast<unsigned>(threadCount)
                                     : std::max(1u, std::thread::hardware_concurrency());
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(n, 1)));
  std::atomic<std::size_t> next{0};
  std::atomic<std::int64_t> finished{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable ended;
  unsigned running = threads;
  auto work = [&] {
    for (;;) {
      if (stop.load(std::memory_order_relaxed)) break;
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= n) break;
      counts[i] = trial(i);
      finished.fetch_add(1, std::memory_order_relaxed);
    }
    {
      std::lock_guard<std::mutex> lock(mutex);
      --running;
    }
    ended.notify_all();
  };
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (unsigned t = 0; t < threads; ++t) pool.emplace_back(work);
  bool cancelled = false;
  {
    std::unique_lock<std::mutex> lock(mutex);
    bool asked = false;
    while (running > 0 || !asked) {
      ended.wait_for(lock, std::chrono::milliseconds(50), [&] { return running == 0; });
      asked = true;
      if (monitor != nullptr && !cancelled) {
        lock.unlock();
        const bool go = monitor->Continue(tally.done + finished.load(), tally.total);
        lock.lock();
        if (!go) {
          cancelled = true;
          stop = true;
        }
      }
    }
  }
  for (std::thread& t : pool) t.join();
  tally.done += finished.load();
  return !cancelled;
}

}  // namespace perfo::jobs
