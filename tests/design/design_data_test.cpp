/*
 * Checks the design's fields, their edit copy and two decisions that rest on them or on an error
 * code. RefreshEditCopyData copies a DesignData into the two pages of an EditCopy, and
 * CommitEditCopy copies the pages back; the window area is a float in the design but an integer in
 * the copy, so that trip can round or overflow. Other tests cover stored choices outside their
 * sets, the order of the field table, the data needed for a calculation and the window shown for
 * an error.
 */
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
    // The choice fields start at 1. Indexes count from 0, so they are one less than the line
    // numbers in the file.
    const bool choice = i == 0 || i == 10 || i == 13 || i == 16 || i == 18;
    EXPECT_EQ(values[static_cast<std::size_t>(i)].value, choice ? 1 : 0);
  }
}

TEST(DesignData, WindowAreaRoundsToEvenOnRefresh) {
  struct Case {
    float area;
    std::int16_t edit;
  };
  // Halves go to the even neighbour: 2.5 gives 2, but 3.5 gives 4.
  const Case cases[] = {{2.5f, 2}, {3.5f, 4}, {1.4f, 1}, {-0.5f, 0}, {4.0f, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.area);
    DesignData d;
    d.WindowArea = c.area;
    EditCopy copy;
    ASSERT_TRUE(RefreshEditCopyData(d, copy));
    EXPECT_EQ(copy.page2.WindowArea, c.edit);
    CommitEditCopy(copy, d);
    // The commit writes the rounded number back, so a refresh and commit without an edit turns 2.5
    // into 2.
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
    // The overflow leaves the old edit value in place, yet the shell on page 1 has been copied, so
    // a failed refresh is not undone as a whole.
    EXPECT_EQ(copy.page2.WindowArea, 3);
    EXPECT_EQ(copy.page1.ShellID, 20);
  }
}

TEST(DesignData, CommitAndRefreshCopyEveryField) {
  DesignData d;
  // The fields get the different values 1 to 21, so two swapped fields would show. They are whole
  // numbers, so the window area survives its rounding.
  for (int i = 0; i < kDesignFieldCount; ++i) SetField(d, i, i + 1);
  EditCopy copy;
  ASSERT_TRUE(RefreshEditCopyData(d, copy));
  DesignData back;
  CommitEditCopy(copy, back);
  EXPECT_EQ(back, d);
}

TEST(DesignData, ChoicesReadAsTheirValueSets) {
  DesignData d = ClearedDesignData();
  EXPECT_EQ(d.Tema(), TemaClass::R);
  EXPECT_EQ(d.Pattern(), PatternType::Triangular);
  EXPECT_EQ(d.Offset(), OffsetMethod::None);
  EXPECT_EQ(d.Start(), PatternStart::PassPartitionLanes);
  EXPECT_EQ(d.Window(), WindowArea::Top);
  d.SetPattern(PatternType::SquareRotated);
  EXPECT_EQ(d.PatternType, 4);
  // Stored values outside the sets (a data file may hold any number).
  d.PatternType = 5;
  d.TemaClass = 0;
  d.WindowArea = 2.5f;
  EXPECT_FALSE(IsKnown(d.Pattern()));
  EXPECT_FALSE(IsKnown(d.Tema()));
  // 2.5 lies between two choices and must not be rounded to one of them.
  EXPECT_EQ(d.Window(), std::nullopt);
  EXPECT_EQ(PatternName(d.Pattern()), "");
  EXPECT_EQ(PatternShortName(d.Pattern()), "");
  EXPECT_EQ(ClassLetter(d.Tema()), "");
}

TEST(DesignData, FieldTableCoversBothPagesInFileOrder) {
  int page1 = 0, page2 = 0, last = -1;
  auto count = [&](int& n) {
    return [&](const auto&, const auto&, int index) {
      // The last index is shared by both passes, so page 2 has to continue where page 1 ended.
      // Together with the counts 11 and 10 this accounts for the 21 fields.
      EXPECT_GT(index, last);
      last = index;
      ++n;
    };
  };
  EditCopy copy;
  ForEachEditMember(copy.page1, count(page1));
  ForEachEditMember(copy.page2, count(page2));
  EXPECT_EQ(page1, 11);
  EXPECT_EQ(page2, 10);
}

TEST(CheckSufficientData, NeedsTubesheetShellAndTube) {
  DesignData d;
  d.TubesheetOD = 24;
  d.ShellID = 20;
  d.TubeOD = 0.0001f;
  EXPECT_TRUE(HasSufficientData(d));
  d.ShellID = -1;
  // The check asks for a value other than zero, not for a sensible one, so a shell of -1 passes.
  EXPECT_TRUE(HasSufficientData(d));
  // These are the indexes of TubesheetOD, ShellID and TubeOD; a zero in one of them is enough to
  // fail.
  for (int field : {1, 5, 8}) {
    DesignData e = d;
    SetField(e, field, 0);
    EXPECT_FALSE(HasSufficientData(e)) << field;
  }
}

TEST(DecideError, WindowsAndGoingOn) {
  using E = sys::ErrorCode;
  struct Case {
    E code;
    FailedStep step;
    CommandKind kind;
    ErrorWindow window;
    bool end;
  };
  // The window follows from the error and the step, while the kind of command decides whether to
  // go on. An error without a window can still end a command, as InputPastEnd does.
  const Case cases[] = {
      {E::FileNotFound, FailedStep::Read, CommandKind::Shell, ErrorWindow::FileNotFound, false},
      {E::FileNotFound, FailedStep::Read, CommandKind::LayoutOrOutput, ErrorWindow::FileNotFound,
       true},
      {E::DriveNotReady, FailedStep::Write, CommandKind::Shell, ErrorWindow::DriveNotReady, false},
      {E::DiskFull, FailedStep::Write, CommandKind::Shell, ErrorWindow::WriteFailure, false},
      {E::DiskFull, FailedStep::Write, CommandKind::LayoutOrOutput, ErrorWindow::WriteFailure,
       true},
      {E::DeviceFault, FailedStep::Write, CommandKind::LayoutOrOutput, ErrorWindow::WriteFailure,
       true},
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
