// perfograph maxcount, size and table: the sizing questions for a design
// file, answered with the layout engine's own counts. They write no layout
// file; with --save the design file takes the choice found.

#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "design/data_file.hpp"
#include "design/number_text.hpp"
#include "jobs/data_directories.hpp"
#include "jobs/sizing.hpp"
#include "jobs/standard_shells.hpp"
#include "layout/tube_pattern.hpp"

namespace perfo::cli {
namespace {

struct SizingOptions {
  std::string path;
  PitchAnswer answer = PitchAnswer::NotGiven;
  bool save = false;
  sys::FileIdentity loaded;  // the design file as it was read
  int threads = 0;
  std::int32_t tubes = 0;
  bool standard = false;
  std::string shells;
  bool csv = false;
};

bool Print(std::string_view command, const std::string& text) {
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    PrintFailure(command, "standard output", std::strerror(errno));
    return false;
  }
  return true;
}

// The outcome of a search as an exit code, with its message.
int Refusal(std::string_view command, const std::string& path, jobs::Outcome outcome,
            const std::string& message) {
  switch (outcome) {
    case jobs::Outcome::Done:
      return kExitDone;
    case jobs::Outcome::InsufficientData:
      PrintFailure(command, path,
                   "Insufficient Data To Complete Selected Option. Add Required Data Before "
                   "Selecting This Option Again.");
      return kExitRefused;
    case jobs::Outcome::Refused:
    case jobs::Outcome::Failed:  // the searches refuse what they cannot count
    case jobs::Outcome::Cancelled:
      PrintFailure(command, path, message.empty() ? "cancelled" : message);
      return kExitRefused;
  }
  return kExitRefused;
}

// Loads the design and checks what calc checks before it calculates.
bool LoadForSizing(std::string_view command, SizingOptions& options, design::Design& design,
                   bool anyPattern, int& exitCode) {
  exitCode = LoadDesignFiles(command, options.path, design, &options.loaded);
  if (exitCode != kExitDone) return false;
  const design::DesignData& data = design.record;
  exitCode = kExitRefused;
  if (std::optional<std::string> refusal = layout::PatternChoiceRefusal(data);
      refusal && !anyPattern) {
    PrintFailure(command, options.path, *refusal);
    return false;
  }
  const std::optional<layout::PitchQuestion> question =
      anyPattern ? jobs::TablePitchQuestion(data) : layout::PitchQuestionFor(data);
  if (!PitchQuestionAnswered(command, options.path, question, options.answer)) return false;
  exitCode = kExitDone;
  return true;
}

bool Save(std::string_view command, const SizingOptions& options, const design::DesignData& data) {
  return SaveLoadedDesign(command, options.path, data, options.loaded,
                          "(the design was not saved)");
}

// The progress of a long search on standard error when it is a terminal
// ("Trial layouts: N of M", one line rewritten in place and cleared at the
// end, as the interactive search shows it); nothing otherwise, so that
// scripts and logs see only the results.
class TerminalProgress final : public jobs::SearchMonitor {
 public:
  TerminalProgress() : shown_(::isatty(STDERR_FILENO) == 1) {}
  ~TerminalProgress() override { End(); }
  bool Continue(std::int64_t done, std::int64_t total) override {
    if (!shown_) return true;
    std::string text = "Trial layouts: " + std::to_string(done);
    if (total > 0) text += " of " + std::to_string(total);
    if (text != last_) {
      last_ = text;
      std::fputs(("\r" + text + "\x1b[K").c_str(), stderr);
      std::fflush(stderr);
    }
    return true;
  }
  // Clears the line before the results.
  void End() {
    if (last_.empty()) return;
    std::fputs("\r\x1b[K", stderr);
    std::fflush(stderr);
    last_.clear();
  }

 private:
  bool shown_;
  std::string last_;
};

jobs::SearchSettings Settings(const SizingOptions& options, TerminalProgress& progress) {
  jobs::SearchSettings s;
  s.yes = options.answer == PitchAnswer::Yes;
  s.threads = options.threads;
  s.monitor = &progress;
  return s;
}

int RunMaxCount(SizingOptions& options) {
  design::Design data;
  int code = kExitDone;
  if (!LoadForSizing("maxcount", options, data, false, code)) return code;
  TerminalProgress progress;
  const jobs::MaxCountResult r = jobs::MaximizeTubeCount(data, Settings(options, progress));
  progress.End();
  if (r.outcome != jobs::Outcome::Done)
    return Refusal("maxcount", options.path, r.outcome, r.message);
  std::string text = "As entered: " + layout::TubeCountText(r.entered.tubeCount) + " (" +
                     jobs::ChoiceText(r.entered) + ")\n";
  for (std::size_t i = 0; i < r.best.size(); ++i) {
    text += "Best " + std::to_string(i + 1) + ": " + layout::TubeCountText(r.best[i].tubeCount) +
            " (" + jobs::ChoiceText(r.best[i]) + ")\n";
  }
  text += "Searched: " + r.how + "\n";
  text += "Trial layouts: " + std::to_string(r.trials) + "\n";
  if (!Print("maxcount", text)) return kExitFileError;
  if (options.save && !r.best.empty() &&
      !Save("maxcount", options, jobs::WithChoice(data, r.best.front()).record))
    return kExitFileError;
  return kExitDone;
}

// The standard sizes from PFGSHELL.TXT, or false (said why).
bool StandardSizes(std::string_view command, std::vector<double>& sizes) {
  const std::string file = jobs::FindStandardShells(jobs::ProgramDataDirectories());
  if (file.empty()) {
    PrintFailure(command, jobs::kStandardShellsFileName,
                 sys::ErrorText(sys::ErrorCode::FileNotFound));
    return false;
  }
  const jobs::StandardShells read = jobs::ReadStandardShells(file);
  if (!read.error.empty()) {
    PrintFailure(command, file, read.error);
    return false;
  }
  sizes = read.sizes;
  return true;
}

int RunSize(SizingOptions& options) {
  design::Design data;
  int code = kExitDone;
  if (!LoadForSizing("size", options, data, false, code)) return code;
  std::vector<double> standard;
  if (options.standard && !StandardSizes("size", standard)) return kExitFileError;
  TerminalProgress progress;
  const jobs::ShellSizeResult r =
      jobs::SmallestShell(data, options.tubes, standard, Settings(options, progress));
  progress.End();
  if (r.outcome != jobs::Outcome::Done) return Refusal("size", options.path, r.outcome, r.message);
  std::string text = "Smallest shell: " + design::TrimmedNumberText(r.exactShell) + " in. holds " +
                     std::to_string(r.exactCount) + " tubes (" +
                     design::TrimmedNumberText(r.exactShell - jobs::kShellStep) +
                     " in.: " + std::to_string(std::max(r.countBelow, 0)) + ")\n";
  if (options.standard) {
    if (r.standardShell) {
      text += "Smallest standard shell: " + design::TrimmedNumberText(*r.standardShell) +
              " in. holds " + std::to_string(r.standardCount) + " tubes\n";
    } else {
      text += "Smallest standard shell: none of the list holds " + std::to_string(options.tubes) +
              " tubes\n";
    }
  }
  text += "Trial layouts: " + std::to_string(r.trials) + "\n";
  if (!Print("size", text)) return kExitFileError;
  if (options.save) {
    if (options.standard && !r.standardShell) {
      PrintFailure("size", options.path, "no standard shell to save (the design was not saved)");
      return kExitRefused;
    }
    const double shell = options.standard ? *r.standardShell : r.exactShell;
    if (!Save("size", options, jobs::AtShell(data, shell).record)) return kExitFileError;
  }
  return kExitDone;
}

// The shell sizes --shells takes, in inches: the table prints each in its
// column, so a size that would print as a power of ten is no size.
constexpr double kSmallestShell = 1;
constexpr double kLargestShell = 1000;

// "8,10,12.5" as shell sizes.
bool ParseShells(const std::string& list, std::vector<double>& shells) {
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(',', start);
    if (end == std::string::npos) end = list.size();
    const std::string item = list.substr(start, end - start);
    double v = 0;
    const auto [p, ec] = std::from_chars(item.data(), item.data() + item.size(), v);
    if (item.empty() || ec != std::errc() || p != item.data() + item.size() ||
        !(v >= kSmallestShell && v <= kLargestShell))
      return false;
    shells.push_back(v);
    start = end + 1;
  }
  return !shells.empty();
}

int RunTable(SizingOptions& options) {
  design::Design data;
  int code = kExitDone;
  if (!LoadForSizing("table", options, data, true, code)) return code;
  std::vector<double> shells;
  if (!options.shells.empty()) {
    if (!ParseShells(options.shells, shells)) {
      PrintFailure("table", options.shells,
                   "--shells takes shell inside diameters from 1 to 1000 in., such as 8,10,12.5");
      return kExitRefused;
    }
  } else if (!StandardSizes("table", shells)) {
    return kExitFileError;
  }
  TerminalProgress progress;
  const jobs::TubeCountTable t = jobs::CountTable(data, shells, Settings(options, progress));
  progress.End();
  if (t.outcome != jobs::Outcome::Done) return Refusal("table", options.path, t.outcome, t.message);
  if (!Print("table", options.csv ? output::TableCsv(t) : output::TableText(t)))
    return kExitFileError;
  return kExitDone;
}

void AddCommon(CLI::App* command, SizingOptions& options, bool save) {
  command->add_option("JOB", options.path, "the design data file (*.PFG)")->required();
  AddPitchAnswer(command, options.answer);
  if (save) command->add_flag("--save", options.save, "write the best choice into JOB");
  command
      ->add_option("--threads", options.threads,
                   "trial layouts on this many threads (default 0: one per core)")
      ->check(CLI::Range(0, 1024));
}

}  // namespace

void AddSizingCommands(CLI::App& app, int& exitCode) {
  auto maxOptions = std::make_shared<SizingOptions>();
  CLI::App* maxcount = app.add_subcommand(
      "maxcount",
      "The most tubes the design's shell takes. Tries the first tube on and off the centre "
      "lines (without pass-partition lanes) and coordinate offsets of the whole pattern "
      "within one lattice cell (half a tube step each way along X, half a row along Y; a "
      "horizontal lane allows offsets along X only, a vertical lane along Y only, a no-tube "
      "window none). The offsets tried are derived from the lattice steps and the outer tube "
      "limit: the count changes only where a tube position crosses the limit circle, so "
      "every offset that puts one position on the circle as the offset moves along an axis, "
      "or two positions at once, is tried just inside. Prints the count as entered and the "
      "best of each kind of setting; ties go to no offset, then one axis, then the smaller "
      "offset. Writes no layout file.");
  AddCommon(maxcount, *maxOptions, true);
  maxcount->callback([maxOptions, &exitCode] { exitCode = RunMaxCount(*maxOptions); });

  auto sizeOptions = std::make_shared<SizingOptions>();
  CLI::App* size = app.add_subcommand(
      "size",
      "The smallest shell inside diameter (to 0.001 in.) whose layout holds at least N tubes, "
      "everything else of the design kept: the outer tube limit is taken from the shell, and "
      "the TEMA clearance and tie rods the design leaves at 0 are taken afresh for each size. "
      "With --standard also the smallest size of PFGSHELL.TXT that does. --save writes the "
      "shell (with --standard the standard one) into JOB, the tubesheet and bolt circle moved "
      "by the same amount and the outer tube limit 0, so that calc gives the count shown.");
  AddCommon(size, *sizeOptions, true);
  size->add_option("--tubes", sizeOptions->tubes, "the tube count required")
      ->required()
      ->check(CLI::Range(1, jobs::kMaxRequestedTubes));
  size->add_flag("--standard", sizeOptions->standard,
                 "also the smallest standard shell size (PFGSHELL.TXT)");
  size->callback([sizeOptions, &exitCode] { exitCode = RunSize(*sizeOptions); });

  auto tableOptions = std::make_shared<SizingOptions>();
  CLI::App* table = app.add_subcommand(
      "table",
      "The tube count of each standard shell size (PFGSHELL.TXT, or --shells) for each of the "
      "four pattern types, with the design's tube, pitch rules, tie rods and lanes; shell "
      "sizes down, pattern types across.");
  AddCommon(table, *tableOptions, false);
  table->add_option("--shells", tableOptions->shells,
                    "shell inside diameters, comma-separated (for example 8,10,12), each from "
                    "1 to 1000 in.");
  table->add_flag("--csv", tableOptions->csv, "comma-separated values, for spreadsheets");
  table->callback([tableOptions, &exitCode] { exitCode = RunTable(*tableOptions); });
}

}  // namespace perfo::cli
