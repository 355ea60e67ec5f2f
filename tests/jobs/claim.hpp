#pragma once
// The work files of a test's directory, claimed for one use-case: the
// claim a front end takes before it runs one (see jobs/work_files.hpp).

#include <gtest/gtest.h>

#include "jobs/work_files.hpp"

namespace perfo::jobs {

inline WorkFiles Claim() {
  WorkFilesClaim claim = ClaimWorkFiles(nullptr);
  EXPECT_EQ(claim.outcome, ClaimOutcome::Claimed) << "the test's directory is claimed already";
  return std::move(claim.files);
}

}  // namespace perfo::jobs
