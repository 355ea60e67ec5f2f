#include "jobs/work_files.hpp"

#include "layout/geometry_record.hpp"

namespace perfo::jobs {

WorkFilesClaim ClaimWorkFiles(sys::LockWaiter* waiter) {
  sys::LockResult locked = sys::LockDirectory(".", waiter);
  WorkFilesClaim claim;
  switch (locked.outcome) {
    case sys::LockOutcome::Locked:
      claim.files = WorkFiles(std::move(locked.lock));
      break;
    case sys::LockOutcome::Busy:
      claim.outcome = ClaimOutcome::Busy;
      break;
    case sys::LockOutcome::Cancelled:
      claim.outcome = ClaimOutcome::Cancelled;
      break;
  }
  return claim;
}

sys::Result<bool> LastLayoutHoldsLayout(const WorkFiles&) {
  return layout::HoldsLayout(layout::kLayoutFileName);
}

}  // namespace perfo::jobs
