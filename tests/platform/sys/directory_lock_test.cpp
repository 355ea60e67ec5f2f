#include "platform/sys/directory_lock.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "support/temp_dir.hpp"

namespace perfo::sys {
namespace {

using test::TempDir;

// A waiter that records its calls and answers through a function.
class ScriptedWaiter final : public LockWaiter {
 public:
  explicit ScriptedWaiter(std::function<bool(int)> answer) : answer_(std::move(answer)) {}
  bool Wait(bool first) override {
    firsts_ += first ? 1 : 0;
    return answer_(++calls_);
  }
  int calls() const { return calls_; }
  int firsts() const { return firsts_; }

 private:
  std::function<bool(int)> answer_;
  int calls_ = 0;
  int firsts_ = 0;
};

// Each open of the directory is a lock holder of its own, as a second
// process would be, so one test process plays both commands.
TEST(LockDirectory, OneHolderAtATime) {
  TempDir dir;
  LockResult first = LockDirectory(".", nullptr);
  ASSERT_EQ(first.outcome, LockOutcome::Locked);
  ASSERT_TRUE(first.lock.Held());

  EXPECT_EQ(LockDirectory(dir.path(), nullptr).outcome, LockOutcome::Busy);

  ScriptedWaiter givesUp([](int call) { return call < 3; });
  const LockResult cancelled = LockDirectory(".", &givesUp);
  EXPECT_EQ(cancelled.outcome, LockOutcome::Cancelled);
  EXPECT_FALSE(cancelled.lock.Held());
  EXPECT_EQ(givesUp.calls(), 3);
  EXPECT_EQ(givesUp.firsts(), 1) << "the message is shown once";

  // The holder finishes while the second command waits: it takes the lock.
  ScriptedWaiter waits([&](int) {
    first.lock.Release();
    return true;
  });
  const LockResult second = LockDirectory(".", &waits);
  EXPECT_EQ(second.outcome, LockOutcome::Locked);
  EXPECT_TRUE(second.lock.Held());
  EXPECT_EQ(waits.calls(), 1);
  EXPECT_EQ(LockDirectory(".", nullptr).outcome, LockOutcome::Busy);
}

TEST(LockDirectory, ReleasedWhenTheHolderEnds) {
  TempDir dir;
  {
    LockResult held = LockDirectory(".", nullptr);
    ASSERT_TRUE(held.lock.Held());
    DirectoryLock moved = std::move(held.lock);
    EXPECT_FALSE(held.lock.Held());
    EXPECT_EQ(LockDirectory(".", nullptr).outcome, LockOutcome::Busy);
  }
  EXPECT_TRUE(LockDirectory(".", nullptr).lock.Held());
}

TEST(LockDirectory, OtherDirectoriesAreFree) {
  TempDir a;
  const LockResult held = LockDirectory(a.path(), nullptr);
  ASSERT_TRUE(held.lock.Held());
  TempDir b;
  EXPECT_TRUE(LockDirectory(".", nullptr).lock.Held());
}

}  // namespace
}  // namespace perfo::sys
