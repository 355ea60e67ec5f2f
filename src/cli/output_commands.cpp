// perfograph dxf, xy, sort and report: the outputs of the last calculated
// layout ("PERFOGRA.TMP" in the current directory) as batch commands. Each
// reports a failure on standard error with the file and the reason, and
// leaves every file it did not finish as it was.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "design/data_file.hpp"
#include "jobs/layout_outputs.hpp"
#include "jobs/listing.hpp"
#include "jobs/load_design.hpp"
#include "jobs/report.hpp"
#include "jobs/tubesheet.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/descriptor.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/printable.hpp"
#include "platform/sys/printer.hpp"

namespace perfo::cli {
namespace {

// Standard output as a text channel.
class StandardOutput final : public sys::OutputChannel {
 public:
  ~StandardOutput() override { AbandonIfOpen(); }

 protected:
  sys::Status WriteBytes(std::string_view bytes) override {
    return sys::WriteAll(STDOUT_FILENO, bytes);
  }
};

int Fail(const char* command, const std::string& what, sys::ErrorCode code) {
  PrintFailure(command, what, sys::ErrorText(code));
  return kExitFileError;
}

jobs::PrinterOpener MachinePrinters() {
  return [](const std::string& port) { return sys::OpenPrinter(port); };
}

int RunDxf(const std::string& path, bool force, bool passLayers, bool removedLayer, bool noWait) {
  if (!MayReplace("dxf", path, force)) return kExitRefused;
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("dxf", noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("dxf", *files)) return kExitFileError;
  const jobs::JobResult made = jobs::MakeDxf(
      *files, path, passLayers,
      removedLayer ? jobs::RemovedTubesDrawn::Required : jobs::RemovedTubesDrawn::Hidden);
  if (made.outcome == jobs::Outcome::Refused) {
    PrintNotices("dxf", made);
    PrintFailure("dxf", path, made.message);
    return kExitRefused;
  }
  return ReportResult("dxf", made);
}

// `printer` is a printer port ("LPT1", "LPT2") or empty.
int RunListing(const std::string& path, const std::string& printer, bool force, bool noWait) {
  if (printer.empty() && path != "-" && !MayReplace("xy", path, force)) return kExitRefused;
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("xy", noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("xy", *files)) return kExitFileError;
  if (!printer.empty()) {
    // A port that cannot be opened is told apart from a listing that failed.
    bool portFailed = false;
    const jobs::JobResult r = jobs::ListToPrinter(*files, printer, [&](const std::string& port) {
      auto opened = sys::OpenPrinter(port);
      portFailed = !opened;
      return opened;
    });
    if (portFailed) return Fail("xy", "cannot print to " + printer, r.error);
    return ReportResult("xy", r);
  }
  if (path == "-") {
    StandardOutput out;
    const std::string name = "standard output";
    jobs::JobResult r = jobs::ListToChannel(*files, out, name, nullptr);
    if (r) {
      if (const sys::Status closed = out.Close(); !closed)
        r = jobs::JobResult::Failure(closed.error(), design::FailedStep::Write, name);
    }
    return ReportResult("xy", r);
  }
  return ReportResult("xy", jobs::ListToFile(*files, path));
}

int RunSort(bool noWait) {
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("sort", noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("sort", *files)) return kExitFileError;
  const jobs::SortResult sorted = jobs::SortPattern(*files);
  if (sorted.changedMeanwhile) {
    PrintFailure("sort", layout::kLayoutFileName,
                 "replaced by another program while it was sorted; the newer layout is kept");
    return kExitFileError;
  }
  if (!sorted) return ReportResult("sort", sorted);
  if (!sorted.rewritten) {
    std::cerr << "perfograph sort: no tube holes in " << layout::kLayoutFileName
              << "; left unchanged\n";
  }
  return kExitDone;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The tubesheet data page of `report --tubesheet`, and its pitch answer.
struct TubesheetPageRequest {
  bool wanted = false;
  PitchAnswer answer = PitchAnswer::NotGiven;
};

// `printer` is a printer port ("LPT1", "LPT2") or empty.
int RunReport(const std::string& dataPath, const std::string& outPath, const std::string& printer,
              bool noWait, const TubesheetPageRequest& page = {}) {
  design::Design whole;
  whole.record = design::ClearedDesignData();
  design::DesignData& data = whole.record;
  if (page.wanted) {
    // The page lays the design out with its side file too.
    if (const int code = LoadDesignFiles("report", dataPath, whole); code != kExitDone) return code;
    if (!PitchQuestionAnswered("report", dataPath, layout::PitchQuestionFor(data), page.answer))
      return kExitRefused;
  } else {
    const design::DataFileReadResult read = jobs::LoadBatchDesign(dataPath, data).read;
    if (read.openError != sys::ErrorCode::None) {
      return Fail("report", "cannot read " + dataPath, read.openError);
    }
    if (!read.failures.empty())
      return Fail("report", "cannot read " + dataPath, read.failures.front());
  }
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("report", noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("report", *files)) return kExitFileError;
  const sys::Result<std::int32_t> tubes = jobs::TubeCountOfLastLayout(*files);
  if (!tubes)
    return Fail("report", std::string("cannot read ") + layout::kLayoutFileName, tubes.error());
  std::vector<std::string> secondPage;
  if (page.wanted) {
    layout::FixedAnswer answers(page.answer == PitchAnswer::Yes);
    const jobs::TubesheetResult tubesheet = jobs::TubesheetPage(whole, *tubes, answers);
    if (!tubesheet) {
      std::cerr << "perfograph report: " << sys::Printable(dataPath) << ": "
                << (tubesheet.outcome == jobs::Outcome::InsufficientData
                        ? std::string("Insufficient Data To Complete Selected Option.")
                    : tubesheet.message.empty() ? sys::ErrorText(tubesheet.error)
                                                : tubesheet.message)
                << "\n";
      return kExitRefused;
    }
    secondPage = tubesheet.lines;
  }
  const jobs::ReportSource source{.data = data,
                                  .dataFileName = dataPath,
                                  .tubeCount = *tubes,
                                  .clock = output::LocalClockNow(),
                                  .secondPage = secondPage};

  if (!printer.empty()) {
    const jobs::JobResult r = jobs::ReportToPrinter(source, printer, MachinePrinters());
    if (!r) return Fail("report", "cannot print to " + printer, r.error);
    return kExitDone;
  }
  if (outPath.empty() || outPath == "-") {
    StandardOutput out;
    const jobs::JobResult written = jobs::ReportToChannel(source, out, "standard output");
    const sys::Status closed = out.Close();
    if (!written || !closed) {
      return Fail("report", "cannot write standard output",
                  written ? closed.error() : written.error);
    }
    return kExitDone;
  }
  if (SameFile(outPath, dataPath)) {
    std::cerr << "perfograph report: " << sys::Printable(outPath)
              << " is the data file; not replaced\n";
    return kExitRefused;
  }
  return ReportResult("report", jobs::ReportToFile(source, outPath));
}

}  // namespace

void AddOutputCommands(CLI::App& app, int& exitCode) {
  // The option values live as long as the parser's callbacks that hold them.
  struct Options {
    std::string dxfPath, listingPath, listingPrinter, dataPath, reportPath, reportPrinter;
    bool dxfForce = false, dxfPassLayers = false, dxfRemovedLayer = false, listingForce = false;
    bool dxfNoWait = false, listingNoWait = false, sortNoWait = false, reportNoWait = false;
    TubesheetPageRequest tubesheetPage;
  };
  const auto o = std::make_shared<Options>();

  CLI::App* dxf = app.add_subcommand(
      "dxf", "Write the last calculated layout (PERFOGRA.TMP) as a DXF drawing.");
  dxf->add_option("OUT", o->dxfPath,
                  "The drawing file, named exactly as given (no extension added)")
      ->required();
  dxf->add_flag("--force", o->dxfForce, "Replace the file if it exists");
  dxf->add_flag("--pass-layers", o->dxfPassLayers,
                "Put each tube hole on the layer of its tube pass (PASS_1, PASS_2, ...), with the "
                "partition lines on PASS_LANES; the layout must have tube passes");
  dxf->add_flag("--removed-layer", o->dxfRemovedLayer,
                "Draw the tubes taken out under the shell inlet as circles on the layer REMOVED; "
                "the layout must have taken some out (PERFOGRA.INL)");
  dxf->add_flag("--no-wait", o->dxfNoWait, kNoWaitHelp);
  dxf->callback([o, &exitCode] {
    exitCode = RunDxf(o->dxfPath, o->dxfForce, o->dxfPassLayers, o->dxfRemovedLayer, o->dxfNoWait);
  });

  CLI::App* xy = app.add_subcommand(
      "xy", "List the X,Y coordinates of every tube hole of the last calculated layout.");
  CLI::Option_group* listingTo =
      xy->add_option_group("destination", "Where the listing goes (one of)");
  listingTo->add_option("OUT", o->listingPath, "The listing file, or - for standard output");
  listingTo->add_option("--printer", o->listingPrinter, "Print to the printer port LPT1 or LPT2")
      ->check(CLI::IsMember({"LPT1", "LPT2"}));
  listingTo->require_option(1);
  xy->add_flag("--force", o->listingForce, "Replace the file if it exists");
  xy->add_flag("--no-wait", o->listingNoWait, kNoWaitHelp);
  xy->callback([o, &exitCode] {
    exitCode = RunListing(o->listingPath, o->listingPrinter, o->listingForce, o->listingNoWait);
  });

  CLI::App* sort = app.add_subcommand(
      "sort", "Reorder the tube holes of PERFOGRA.TMP row by row into a serpentine tool path.");
  sort->add_flag("--no-wait", o->sortNoWait, kNoWaitHelp);
  sort->callback([o, &exitCode] { exitCode = RunSort(o->sortNoWait); });

  CLI::App* report = app.add_subcommand(
      "report",
      "Write the design-data report of a data file, with the tube count of PERFOGRA.TMP.");
  report->add_option("JOB", o->dataPath, "The data file (*.PFG), shown in the report as given")
      ->required();
  CLI::Option* reportFile =
      report->add_option("-o,--output", o->reportPath,
                         "Write the report to this file (replaced) instead of standard output");
  report
      ->add_option("--printer", o->reportPrinter,
                   "Print the report to the printer port LPT1 or LPT2")
      ->check(CLI::IsMember({"LPT1", "LPT2"}))
      ->excludes(reportFile);
  report->add_flag("--no-wait", o->reportNoWait, kNoWaitHelp);
  report->add_flag("--tubesheet", o->tubesheetPage.wanted,
                   "Add a second page after a form feed: the tubesheet design data of the "
                   "layout (as perfograph tubesheet prints them)");
  AddPitchAnswer(report, o->tubesheetPage.answer,
                 "With --tubesheet: answer YES to a TEMA pitch question",
                 "With --tubesheet: answer NO to a TEMA pitch question");
  report->callback([o, &exitCode] {
    exitCode =
        RunReport(o->dataPath, o->reportPath, o->reportPrinter, o->reportNoWait, o->tubesheetPage);
  });
}

}  // namespace perfo::cli
