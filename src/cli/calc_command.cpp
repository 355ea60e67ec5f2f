// perfograph calc JOB.PFG [--yes | --no] [--save]: Calculate Pattern for a
// design file, in the current directory, for scripts and for users who lay
// out many exchangers. Writes "PERFOGRA.TMP" as the interactive command does
// and prints the results window's texts, one per line.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "design/data_file.hpp"
#include "design/design.hpp"
#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "jobs/bundle.hpp"
#include "jobs/calculate.hpp"
#include "jobs/data_directories.hpp"
#include "jobs/load_design.hpp"
#include "jobs/tubesheet.hpp"
#include "layout/design_check.hpp"
#include "layout/tema_defaults.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/sys/printable.hpp"

namespace perfo::cli {
namespace {

struct CalcOptions {
  const char* command = "calc";  // the command whose failures are reported
  std::string path;
  PitchAnswer answer = PitchAnswer::NotGiven;
  bool save = false;
  bool noWait = false;
  bool json = false;
  bool strict = false;  // a design with warnings is not laid out
  bool fresh = false;   // every TEMA default taken afresh
};

void Complain(const CalcOptions& options, const std::string& name, const std::string& reason) {
  PrintFailure(options.command, name, reason);
}

}  // namespace

bool SaveLoadedDesign(std::string_view command, const std::string& path,
                      const design::DesignData& data, const sys::FileIdentity& loaded,
                      std::string_view notSaved) {
  const std::string changed =
      "changed since it was read (edited or replaced meanwhile); kept as it is " +
      std::string(notSaved);
  const sys::Result<sys::FileIdentity> now = sys::IdentityOf(path);
  if (!now || *now != loaded) {
    PrintFailure(command, path, changed);
    return false;
  }
  if (sys::Status s = design::RewriteDataFile(path, data, loaded); !s) {
    const sys::Result<sys::FileIdentity> after = sys::IdentityOf(path);
    if (s.error() == sys::ErrorCode::PathFileAccessError && (!after || *after != loaded)) {
      PrintFailure(command, path, changed);
    } else {
      PrintFailure(command, path, sys::ErrorText(s.error()) + " " + std::string(notSaved));
    }
    return false;
  }
  return true;
}

// Loads a design as every batch command does.
int LoadDesignFiles(std::string_view command, const std::string& path, design::Design& design,
                    sys::FileIdentity* loaded, int* warnings) {
  if (loaded != nullptr) {
    // A file that cannot be seen is reported by the load itself.
    if (const sys::Result<sys::FileIdentity> id = sys::IdentityOf(path)) *loaded = *id;
  }
  const jobs::DesignLoad load = jobs::LoadDesign(path);
  const design::DataFileReadResult& read = load.read;
  if (read.openError != sys::ErrorCode::None) {
    PrintFailure(command, path, sys::ErrorText(read.openError));
    return kExitFileError;
  }
  // A value that cannot be read would leave its field 0 and be filled in
  // from the defaults: a script is told instead, and nothing is written.
  if (!read.failures.empty()) {
    const int field = read.firstFailedField;
    std::string where = " (reading the data file)";
    if (field >= 0) {
      where = " (design value " + std::to_string(field + 1) + " of " +
              std::to_string(design::kDesignFieldCount) + ", " +
              std::string(design::FieldName(field)) + ")";
    }
    PrintFailure(command, path, sys::ErrorText(read.failures.front()) + where);
    return kExitFileError;
  }
  std::string unclear;
  for (const design::UnclearValue& u : read.unclear)
    unclear += "warning: " + design::UnclearValueText(u) + "\n";
  std::fputs(unclear.c_str(), stderr);
  if (warnings) *warnings = static_cast<int>(read.unclear.size());
  if (load.side.openError != sys::ErrorCode::None) {
    PrintFailure(command, load.sidePath, sys::ErrorText(load.side.openError));
    return kExitFileError;
  }
  for (const std::string& problem : load.side.problems)
    PrintFailure(command, load.sidePath, problem);
  if (!load.side.problems.empty()) return kExitRefused;
  design = load.design;
  return kExitDone;
}

void AddPitchAnswer(CLI::App* command, PitchAnswer& answer, const std::string& yesHelp,
                    const std::string& noHelp) {
  CLI::Option* yes = command->add_flag_callback(
      "--yes", [&answer] { answer = PitchAnswer::Yes; }, yesHelp);
  CLI::Option* no = command->add_flag_callback(
      "--no", [&answer] { answer = PitchAnswer::No; }, noHelp);
  yes->excludes(no);
}

bool PitchQuestionAnswered(std::string_view command, const std::string& path,
                           const std::optional<layout::PitchQuestion>& question,
                           PitchAnswer answer) {
  if (!question || answer != PitchAnswer::NotGiven) return true;
  std::string text = "perfograph " + std::string(command) + ": " + sys::Printable(path) +
                     ": the design asks a question; answer it with --yes or --no:\n";
  for (std::string_view line : {question->intro, question->section, question->question}) {
    text += line;
    text += '\n';
  }
  std::fputs(text.c_str(), stderr);
  return false;
}

namespace {

int RunCalc(const CalcOptions& options) {
  design::Design whole;
  sys::FileIdentity loaded;
  int letters = 0;
  if (const int code = LoadDesignFiles(options.command, options.path, whole, &loaded, &letters);
      code != kExitDone)
    return code;
  design::DesignData& data = whole.record;
  if (!design::HasSufficientData(data)) {
    Complain(options, options.path,
             "Insufficient Data To Complete Selected Option. Add Required Data Before Selecting "
             "This Option Again.");
    return kExitRefused;
  }
  if (std::optional<std::string> refusal = layout::PatternChoiceRefusal(data)) {
    Complain(options, options.path, *refusal);
    return kExitRefused;
  }
  // The file keeps its values; only this run takes the defaults afresh.
  if (options.fresh) layout::ClearDefaultedValues(data);
  // What makes no physical sense is said, and laid out as entered.
  const std::vector<layout::DesignFinding> findings = layout::CheckDesign(whole);
  std::string warnings;
  for (const layout::DesignFinding& f : findings)
    warnings += "warning: " + layout::FindingText(f) + "\n";
  std::fputs(warnings.c_str(), stderr);
  const std::size_t warned = findings.size() + static_cast<std::size_t>(letters);
  if (options.strict && warned > 0) {
    Complain(options, options.path,
             "not laid out: the design has " + std::to_string(warned) +
                 (warned == 1 ? " warning" : " warnings") + " (--strict)");
    return kExitWarned;
  }
  if (!PitchQuestionAnswered("calc", options.path, layout::PitchQuestionFor(data), options.answer))
    return kExitRefused;

  layout::FixedAnswer answers(options.answer == PitchAnswer::Yes);
  layout::NoProgress progress;
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("calc", options.noWait);
  if (!files) return kExitFileError;
  const jobs::CalculationResult result = jobs::Calculate(*files, whole, answers, progress);
  switch (result.outcome) {
    case jobs::Outcome::InsufficientData:
      Complain(options, options.path, "Insufficient Data To Complete Selected Option.");
      return kExitRefused;
    case jobs::Outcome::Refused:
    case jobs::Outcome::Cancelled:  // a calculation is not cancelled
      Complain(options, options.path, result.message);
      return kExitRefused;
    case jobs::Outcome::Failed:
      // No file named: the calculation itself overflowed on this design.
      if (result.path.empty()) {
        Complain(options, options.path, sys::ErrorText(result.error));
        return kExitRefused;
      }
      Complain(options, result.path,
               sys::ErrorText(result.error) +
                   (result.layoutReplaced ? " (the layout is written without it: calculate again)"
                                          : " (the last layout is kept)"));
      return kExitFileError;
    case jobs::Outcome::Done:
      break;
  }
  std::string text = layout::TubeCountText(result.tubeCount) + "\n";
  for (const std::string& row : result.resultRows) text += row + "\n";
  for (const std::string& line : result.PassLines()) text += line + "\n";
  if (const std::optional<std::string> stale = result.StaleEditsText())
    Complain(options, design::SideFilePath(options.path), *stale + " (not applied, kept)");
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    Complain(options, "standard output", std::strerror(errno));
    return kExitFileError;
  }
  // The entered values the rules replaced, beside the results (on standard
  // error: the results' lines stay as scripts read them).
  std::string changed;
  for (const layout::ChangedValue& v : result.changedValues) changed += v.text + "\n";
  std::fputs(changed.c_str(), stderr);
  if (options.save && !SaveLoadedDesign(options.command, options.path, data, loaded,
                                        "(the design was not saved; the layout is written)"))
    return kExitFileError;
  return kExitDone;
}

int RunBundle(const CalcOptions& options) {
  design::Design whole;
  if (const int code = LoadDesignFiles(options.command, options.path, whole); code != kExitDone)
    return code;
  const design::DesignData& data = whole.record;
  if (!whole.side) {
    Complain(options, design::SideFilePath(options.path),
             "no side file: the bundle report needs its [bundle], [shell_inlet] or [baffles] "
             "inputs");
    return kExitRefused;
  }
  if (std::optional<layout::PitchQuestion> q = layout::PitchQuestionFor(data);
      q && options.answer == PitchAnswer::NotGiven) {
    Complain(options, options.path, "the design asks a question; answer it with --yes or --no");
    return kExitRefused;
  }
  layout::FixedAnswer answers(options.answer == PitchAnswer::Yes);
  const jobs::BundleReportResult report =
      jobs::BundleReport(whole, answers, jobs::ProgramDataDirectories());
  if (report.outcome == jobs::Outcome::InsufficientData) {
    Complain(options, options.path, "Insufficient Data To Complete Selected Option.");
    return kExitRefused;
  }
  if (!report) {
    Complain(options, options.path,
             report.message.empty() ? sys::ErrorText(report.error) : report.message);
    return kExitRefused;
  }
  return PrintLines("bundle", report.lines);
}

int RunTubesheet(const CalcOptions& options) {
  design::Design design;
  if (const int code = LoadDesignFiles(options.command, options.path, design); code != kExitDone)
    return code;
  if (!PitchQuestionAnswered(options.command, options.path, layout::PitchQuestionFor(design.record),
                             options.answer))
    return kExitRefused;
  layout::FixedAnswer answers(options.answer == PitchAnswer::Yes);
  const jobs::TubesheetResult report = jobs::TubesheetReport(design, answers);
  if (report.outcome == jobs::Outcome::InsufficientData) {
    Complain(options, options.path, "Insufficient Data To Complete Selected Option.");
    return kExitRefused;
  }
  if (!report) {
    Complain(options, options.path,
             report.message.empty() ? sys::ErrorText(report.error) : report.message);
    return kExitRefused;
  }
  if (options.json) return PrintLines(options.command, {jobs::TubesheetJson(report)});
  return PrintLines(options.command, report.lines);
}

}  // namespace

void AddTubesheetCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<CalcOptions>();
  options->command = "tubesheet";
  CLI::App* cmd = app.add_subcommand(
      "tubesheet",
      "Lay out a design and print the tubesheet design data of the exact layout: TEMA's shear "
      "perimeter C, area A, DL and eta, ASME UHX ro, Do, AL, mu, p*, d*, mu*, the EN 13445-3 "
      "untubed rim conditions, and with the side file's [tubesheet] pressure and stress TEMA's "
      "bending and shear thicknesses; writes no file.");
  cmd->add_option("JOB", options->path, "the design data file (*.PFG)")->required();
  AddPitchAnswer(cmd, options->answer);
  cmd->add_flag("--json", options->json, "one JSON object, lengths in inches");
  cmd->callback([options, &exitCode] { exitCode = RunTubesheet(*options); });
}

void AddBundleCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<CalcOptions>();
  options->command = "bundle";
  CLI::App* bundle = app.add_subcommand(
      "bundle",
      "Lay out a design with the bundle inputs of its side file (rear head, U-bends, shell "
      "inlet, baffle cut) and print the bundle report; writes no file.");
  bundle->add_option("JOB", options->path, "the design data file (*.PFG)")->required();
  AddPitchAnswer(bundle, options->answer);
  bundle->callback([options, &exitCode] { exitCode = RunBundle(*options); });
}

void AddCalcCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<CalcOptions>();
  CLI::App* calc = app.add_subcommand("calc",
                                      "Calculate the tube pattern of a design file: writes the "
                                      "layout file PERFOGRA.TMP in the current "
                                      "directory and prints the tube count and the results.");
  calc->add_option("JOB", options->path, "the design data file (*.PFG)")->required();
  AddPitchAnswer(calc, options->answer);
  calc->add_flag(
      "--save", options->save,
      "write the design as calculated (defaults filled in, reached outer tube limit) back to JOB");
  calc->add_flag("--no-wait", options->noWait, kNoWaitHelp);
  calc->add_flag("--strict", options->strict,
                 "a design with warnings (values that make no physical sense, letters in its "
                 "numbers) is not laid out: exit 3");
  calc->add_flag("--fresh", options->fresh,
                 "take the values the TEMA rules fill in (baffle clearance, outer tube limit, "
                 "pitch, tie rods) afresh, as if they were 0; JOB is not changed");
  calc->callback([options, &exitCode] { exitCode = RunCalc(*options); });
}

}  // namespace perfo::cli
