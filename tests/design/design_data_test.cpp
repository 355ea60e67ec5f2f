#include "design/design_data.hpp"

#include <gtest/gtest.h>

#include "design/error_decision.hpp"

namespace perfo::design {
namespace {

TEST(DesignData, StartsAtZeroAndClearsToFirstChoices) {
  const DesignData start;
  for (const FieldValue& f : FieldValues(start)) EXPECT_EQ(f.value, 0);
  const DesignData cleared = ClearedDesignData();
  const auto values = FieldValues(cleared);
  for (int i = 0; i < kDesignFieldCount; ++i) {
    SCOPED_TRACE(i + 1);
    const bool choice = i == 0 || i == 10 || i == 13 || i == 16 || i == 18;
    EXPECT_EQ(values[static_cast<std::size_t>(i)].value, choice ? 1 : 0);
  }
}

TEST(DesignData, WindowAreaRoundsToEvenOnRefresh) {
  struct Case { float area; std::int16_t edit; };
  const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {1.4f, 1}, {-0.5f, 0}, {4.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    DesignData d;
    d.WindowArea = c.area;
    EditCopy copy;
    ASSERT_TRUE(RefreshEditCopyData(d, copy));
    EXPECT_EQ(copy.page2.WindowArea, c.edit);
    CommitEditCopy(copy, d);
    EXPECT_EQ(d.WindowArea, static_cast<float>(c.edit));
  }
}

TEST(DesignData, OutOfRangeWindowAreaIsOverflowAndKeepsEditValue) {
  for (float area : {40000.0f, 1e30f, -1e30f}) {
    DesignData d;
    d.WindowArea = area;
    d.ShellID = 20;
    EditCopy copy;
    copy.page2.WindowArea = 3;
    EXPECT_EQ(RefreshEditCopyData(d, copy).error(), sys::ErrorCode::Overflow);
    EXPECT_EQ(copy.page2.WindowArea, 3);
    EXPECT_EQ(copy.page1.ShellID, 20);
  }
}

TEST(DesignData, CommitAndRefreshCopyEveryField) {
  DesignData d;
  for (int i = 0; i < kDesignFieldCount; ++i) SetField(d, i, i + 1);
  EditCopy copy;
  ASSERT_TRUE(RefreshEditCopyData(d, copy));
  DesignData back;
  CommitEditCopy(copy, back);
  EXPECT_EQ(back, d);
}

TEST(CheckSufficientData, NeedsTubesheetShellAndTube) {
  DesignData d;
  d.TubesheetOD = 24;
  d.ShellID = 20;
  d.TubeOD = 0.0001f;
  EXPECT_TRUE(HasSufficientData(d));
  d.ShellID = -1;
  EXPECT_TRUE(HasSufficientData(d));
  for (int field : {1, 5, 8}) {
    DesignData e = d;
    SetField(e, field, 0);
    EXPECT_FALSE(HasSufficientData(e)) << field;
  }
}

TEST(DecideError, WindowsAndGoingOn) {
  using E = sys::ErrorCode;
  struct Case { E code; FailedStep step; CommandKind kind; ErrorWindow window; bool end; };
  const Case cases[] = {
      {E::FileNotFound, FailedStep::Read, CommandKind::Shell, ErrorWindow::FileNotFound, false},
      {E::FileNotFound, FailedStep::Read, CommandKind::LayoutOrOutput, ErrorWindow::FileNotFound, true},
      {E::DriveNotReady, FailedStep::Write, CommandKind::Shell, ErrorWindow::DriveNotReady, false},
      {E::DiskFull, FailedStep::Write, CommandKind::Shell, ErrorWindow::WriteFailure, false},
      {E::DiskFull, FailedStep::Write, CommandKind::LayoutOrOutput, ErrorWindow::WriteFailure, true},
      {E::DeviceFault, FailedStep::Write, CommandKind::LayoutOrOutput, ErrorWindow::WriteFailure, true},
      {E::Overflow, FailedStep::Read, CommandKind::Shell, ErrorWindow::None, false},
      {E::InputPastEnd, FailedStep::Read, CommandKind::LayoutOrOutput, ErrorWindow::None, true},
      {E::PermissionDenied, FailedStep::Read, CommandKind::Shell, ErrorWindow::None, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.code));
    const ErrorOutcome o = DecideError(c.code, c.step, c.kind);
    EXPECT_EQ(o.window, c.window);
    EXPECT_EQ(o.endCommand, c.end);
  }
}

}  // namespace
}  // namespace perfo::design
