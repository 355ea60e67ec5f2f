#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "design/data_file.hpp"
#include "jobs/calculate.hpp"
#include "jobs/claim.hpp"
#include "jobs/layout_outputs.hpp"
#include "jobs/listing.hpp"
#include "jobs/load_design.hpp"
#include "jobs/report.hpp"
#include "layout/geometry_record.hpp"
#include "support/designs.hpp"
#include "support/temp_dir.hpp"

namespace perfo::jobs {
namespace {

using design::DesignData;
using design::FailedStep;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

using test::TwentyInchShell;

// A printer that keeps what it was given and whether the job was handed
// over (closed) or dropped.
struct PrinterLog {
  std::string text;
  int opened = 0;
  bool closed = false;
};
class LoggedPrinter final : public sys::OutputChannel {
 public:
  explicit LoggedPrinter(PrinterLog& log) : log_(log) {}
  ~LoggedPrinter() override { AbandonIfOpen(); }

 protected:
  sys::Status WriteBytes(std::string_view bytes) override {
    log_.text.append(bytes);
    return {};
  }
  sys::Status Finish() override {
    log_.closed = true;
    return {};
  }

 private:
  PrinterLog& log_;
};
PrinterOpener Printer(PrinterLog& log, bool works = true) {
  return [&log, works](const std::string&) -> sys::Result<std::unique_ptr<sys::OutputChannel>> {
    ++log.opened;
    if (!works) return sys::Unexpected(sys::ErrorCode::DeviceFault);
    return std::unique_ptr<sys::OutputChannel>(std::make_unique<LoggedPrinter>(log));
  };
}

CalculationResult CalculateTwentyInchShell() {
  design::Design d{TwentyInchShell(), std::nullopt};
  layout::FixedAnswer questions(false);
  layout::NoProgress progress;
  return Calculate(Claim(), d, questions, progress);
}

TEST(LoadDesign, WindowAreaBecomesTheWholeAreaThePageShows) {
  TempDir dir;
  DesignData job = TwentyInchShell();
  job.WindowArea = 2.5f;  // ties go to even
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", job));
  DesignData record;
  design::EditCopy edit;
  const LoadedDesign loaded = LoadDesign("JOB.PFG", record, edit);
  EXPECT_TRUE(loaded.read.Complete());
  EXPECT_TRUE(loaded.refreshed);
  EXPECT_EQ(edit.page2.WindowArea, 2);
  EXPECT_EQ(record.WindowArea, 2.0f);
  EXPECT_EQ(record.ShellID, 20);
}

TEST(LoadDesign, MissingFileChangesNeitherRecordNorEditCopy) {
  TempDir dir;
  DesignData record = TwentyInchShell();
  design::EditCopy edit;
  edit.page1.ShellID = 17;  // typed, not committed
  const LoadedDesign loaded = LoadDesign("NOPE.PFG", record, edit);
  EXPECT_EQ(loaded.read.openError, sys::ErrorCode::FileNotFound);
  EXPECT_EQ(record, TwentyInchShell());
  EXPECT_EQ(edit.page1.ShellID, 17);
}

TEST(LoadDesign, AreaBeyondRangeIsOverflowAndKeepsTheEditCopysArea) {
  TempDir dir;
  DesignData job = TwentyInchShell();
  job.WindowArea = 1e30f;
  ASSERT_TRUE(design::WriteDataFile("JOB.PFG", job));
  DesignData record;
  design::EditCopy edit;
  edit.page2.WindowArea = 3;
  const LoadedDesign loaded = LoadDesign("JOB.PFG", record, edit);
  EXPECT_EQ(loaded.refreshed.error(), sys::ErrorCode::Overflow);
  EXPECT_EQ(edit.page2.WindowArea, 3);
  EXPECT_EQ(record.WindowArea, 3.0f);
  EXPECT_EQ(record.ShellID, 20);
}

TEST(Calculate, DoneWritesTheLayoutItCounts) {
  TempDir dir;
  const CalculationResult r = CalculateTwentyInchShell();
  ASSERT_EQ(r.outcome, Outcome::Done) << r.message;
  EXPECT_GT(r.tubeCount, 0);
  const sys::Result<std::int32_t> counted = layout::CountTubeHoles(layout::kLayoutFileName);
  ASSERT_TRUE(counted);
  EXPECT_EQ(*counted, r.tubeCount);
  EXPECT_EQ(r.resultRows[3], "Tube Pattern Type: Triangular");
}

TEST(Calculate, OutcomesInTheFrontEndsTerms) {
  TempDir dir;
  layout::FixedAnswer questions(false);
  layout::NoProgress progress;
  design::Design empty{design::ClearedDesignData(), std::nullopt};
  EXPECT_EQ(Calculate(Claim(), empty, questions, progress).outcome, Outcome::InsufficientData);

  design::Design unknown{TwentyInchShell(), std::nullopt};
  unknown.record.PatternType = 9;
  const CalculationResult refused = Calculate(Claim(), unknown, questions, progress);
  EXPECT_EQ(refused.outcome, Outcome::Refused);
  EXPECT_EQ(refused.message, "Type of Tube Pattern must be 1 to 4");

  // The layout file cannot be put in place over a directory of its name.
  std::filesystem::create_directory(layout::kLayoutFileName);
  design::Design d{TwentyInchShell(), std::nullopt};
  const CalculationResult failed = Calculate(Claim(), d, questions, progress);
  EXPECT_EQ(failed.outcome, Outcome::Failed);
  EXPECT_EQ(failed.path, layout::kLayoutFileName);
  EXPECT_EQ(failed.step, FailedStep::Write);
  EXPECT_EQ(d.record, TwentyInchShell());  // the record is left as it was
}

TEST(Listing, FilePrinterAndChannelGetTheSameListing) {
  TempDir dir;
  ASSERT_TRUE(CalculateTwentyInchShell());
  ASSERT_TRUE(ListToFile(Claim(), "HOLES.TXT"));
  const std::string listing = ReadFile("HOLES.TXT");
  EXPECT_FALSE(listing.empty());

  PrinterLog log;
  ASSERT_TRUE(ListToPrinter(Claim(), "LPT1", Printer(log)));
  EXPECT_EQ(log.text, listing);
  EXPECT_TRUE(log.closed);

  sys::StringOutput out;
  const ListingResult listed = ListToChannel(Claim(), out, "the screen", nullptr);
  EXPECT_TRUE(listed);
  EXPECT_TRUE(listed.begun);
  EXPECT_EQ(out.Text(), listing);
}

TEST(Listing, FailuresNameTheLayoutFileOrTheDestination) {
  TempDir dir;
  PrinterLog log;
  // No layout: the printer is not even opened.
  JobResult r = ListToPrinter(Claim(), "LPT1", Printer(log));
  EXPECT_EQ(r.error, sys::ErrorCode::FileNotFound);
  EXPECT_EQ(r.step, FailedStep::Read);
  EXPECT_EQ(r.path, layout::kLayoutFileName);
  EXPECT_EQ(log.opened, 0);
  sys::StringOutput out;
  EXPECT_FALSE(ListToChannel(Claim(), out, "the screen", nullptr).begun);

  ASSERT_TRUE(CalculateTwentyInchShell());
  r = ListToPrinter(Claim(), "LPT2", Printer(log, false));
  EXPECT_EQ(r.error, sys::ErrorCode::DeviceFault);
  EXPECT_EQ(r.step, FailedStep::Write);
  EXPECT_EQ(r.path, "LPT2");

  // A layout cut short: what was listed is not handed to the printer.
  WriteFile(layout::kLayoutFileName,
            ReadFile(layout::kLayoutFileName).substr(0, 400) + "TubeHole ,  1  ,  2  , ");
  PrinterLog partial;
  r = ListToPrinter(Claim(), "LPT1", Printer(partial));
  EXPECT_EQ(r.step, FailedStep::Read);
  EXPECT_EQ(r.path, layout::kLayoutFileName);
  EXPECT_FALSE(partial.closed);
}

TEST(Report, PrinterFileAndChannelGetTheSameReport) {
  TempDir dir;
  const DesignData d = TwentyInchShell();
  const ReportSource source{
      .data = d, .dataFileName = "JOB.PFG", .tubeCount = 250, .clock = {2026, 12, 31, 23, 59, 1}};
  sys::StringOutput out;
  ASSERT_TRUE(ReportToChannel(source, out, "standard output"));
  EXPECT_NE(out.Text().find("TEMA CLASS: R"), std::string::npos);
  ASSERT_TRUE(ReportToFile(source, "REPORT.TXT"));
  EXPECT_EQ(ReadFile("REPORT.TXT"), out.Text());
  PrinterLog log;
  ASSERT_TRUE(ReportToPrinter(source, "LPT1", Printer(log)));
  EXPECT_EQ(log.text, out.Text());
  EXPECT_TRUE(log.closed);

  PrinterLog broken;
  const JobResult r = ReportToPrinter(source, "LPT2", Printer(broken, false));
  EXPECT_EQ(r.error, sys::ErrorCode::DeviceFault);
  EXPECT_EQ(r.path, "LPT2");
}

TEST(Report, TubeCountOfLastLayoutIsZeroWithoutOne) {
  TempDir dir;
  EXPECT_EQ(TubeCountOfLastLayout(Claim()).value_or(-1), 0);
  const CalculationResult r = CalculateTwentyInchShell();
  ASSERT_TRUE(r);
  EXPECT_EQ(TubeCountOfLastLayout(Claim()).value_or(-1), r.tubeCount);
}

TEST(LayoutOutputs, FailuresNameTheLayoutFile) {
  TempDir dir;
  const JobResult dxf = MakeDxf(Claim(), "OUT.DXF");
  EXPECT_EQ(dxf.step, FailedStep::Read);
  EXPECT_EQ(dxf.path, layout::kLayoutFileName);
  EXPECT_FALSE(std::filesystem::exists("OUT.DXF"));
  gfx::Framebuffer screen;
  const ViewResult view =
      DrawView(Claim(), TwentyInchShell(), 0, gfx::GraphicsMode::Vga640x480, screen);
  EXPECT_EQ(view.error, sys::ErrorCode::FileNotFound);
  EXPECT_EQ(view.path, layout::kLayoutFileName);
  EXPECT_FALSE(SortPattern(Claim()));
}

TEST(LayoutOutputs, DxfSortAndViewOfACalculatedLayout) {
  TempDir dir;
  const CalculationResult calculated = CalculateTwentyInchShell();
  ASSERT_TRUE(calculated);
  ASSERT_TRUE(MakeDxf(Claim(), "OUT.DXF"));
  EXPECT_NE(ReadFile("OUT.DXF").find("EOF"), std::string::npos);
  const SortResult sorted = SortPattern(Claim());
  ASSERT_TRUE(sorted);
  EXPECT_TRUE(sorted.rewritten);
  EXPECT_EQ(TubeCountOfLastLayout(Claim()).value_or(-1), calculated.tubeCount);
  gfx::Framebuffer screen;
  const ViewResult view = DrawView(Claim(), TwentyInchShell(), calculated.tubeCount,
                                   gfx::GraphicsMode::Vga640x480, screen);
  ASSERT_TRUE(view);
  EXPECT_FALSE(view.panel.empty());
  ASSERT_TRUE(WriteViewPicture(Claim(), TwentyInchShell(), calculated.tubeCount,
                               gfx::GraphicsMode::Cga320x200, "VIEW.PNG"));
  EXPECT_EQ(ReadFile("VIEW.PNG").substr(1, 3), "PNG");
}

}  // namespace
}  // namespace perfo::jobs
