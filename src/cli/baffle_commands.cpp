// perfograph baffle and bom: the baffles, support plates and tie rods of a
// bundle from its design file and the side file's [baffles] table. The
// design is laid out in memory; no work file is read or written. Each file
// is replaced only when complete, and an existing one only with --force.

#include <memory>
#include <string>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "jobs/baffles.hpp"
#include "jobs/data_directories.hpp"

namespace perfo::cli {
namespace {

struct BaffleOptions {
  std::string command;
  std::string path;    // the design file
  std::string output;  // the plate's file, or the CSV
  int number = 1;
  std::string units = "in";
  bool csv = false;
  PitchAnswer answer = PitchAnswer::NotGiven;
  bool force = false;
};

// The design's baffle set, or the exit code that ends the command.
int LoadBaffles(const BaffleOptions& o, jobs::BaffleSet& set) {
  design::Design design;
  if (const int code = LoadDesignFiles(o.command, o.path, design); code != kExitDone) return code;
  if (!design.side) {
    PrintFailure(o.command, design::SideFilePath(o.path),
                 "no side file: the baffles need its [baffles] table");
    return kExitRefused;
  }
  if (!PitchQuestionAnswered(o.command, o.path, layout::PitchQuestionFor(design.record), o.answer))
    return kExitRefused;
  layout::FixedAnswer answers(o.answer == PitchAnswer::Yes);
  set = jobs::DesignBaffles(design, answers, jobs::ProgramDataDirectories());
  if (set.outcome == jobs::Outcome::InsufficientData) {
    PrintFailure(o.command, o.path, "Insufficient Data To Complete Selected Option.");
    return kExitRefused;
  }
  if (set.outcome == jobs::Outcome::Failed) return ReportResult(o.command, set);
  if (!set) {
    PrintFailure(o.command, o.path, set.message.empty() ? sys::ErrorText(set.error) : set.message);
    return kExitRefused;
  }
  return kExitDone;
}

int RunBaffle(const BaffleOptions& o) {
  if (!MayReplace(o.command, o.output, o.force)) return kExitRefused;
  jobs::BaffleSet set;
  if (const int code = LoadBaffles(o, set); code != kExitDone) return code;
  const jobs::JobResult made = jobs::MakePlateFile(
      set, o.number, o.output,
      o.units == "mm" ? output::LengthUnit::Millimetre : output::LengthUnit::Inch);
  if (made.outcome == jobs::Outcome::Refused) {
    PrintFailure(o.command, o.output, made.message);
    return kExitRefused;
  }
  return ReportResult(o.command, made);
}

int RunBom(const BaffleOptions& o) {
  if (!o.output.empty() && !MayReplace(o.command, o.output, o.force)) return kExitRefused;
  jobs::BaffleSet set;
  if (const int code = LoadBaffles(o, set); code != kExitDone) return code;
  if (!o.output.empty()) return ReportResult(o.command, jobs::MakeBomCsv(set, o.output));
  const std::vector<output::BomItem> items = jobs::BillOfMaterials(set);
  return PrintLines(o.command, o.csv ? output::BomCsvLines(items) : output::BomLines(items));
}

void AddAnswers(CLI::App* command, BaffleOptions& o) { AddPitchAnswer(command, o.answer); }

}  // namespace

void AddBaffleCommands(CLI::App& app, int& exitCode) {
  auto b = std::make_shared<BaffleOptions>();
  b->command = "baffle";
  CLI::App* baffle = app.add_subcommand(
      "baffle",
      "One baffle of the bundle (the design with its side file's [baffles] table) as a DXF "
      "drawing (OUT.dxf) or a drilling program, G-code (OUT.gcode, .ngc, .nc) or Excellon "
      "(OUT.drl, .xln): its OD and cut by TEMA, the layout's tube holes and tie rods on its side "
      "of the cut at the baffle hole diameters, the sealing-strip notches.");
  baffle->add_option("JOB", b->path, "the design data file (*.PFG)")->required();
  baffle->add_option("OUT", b->output, "the file to write; its ending names the form")->required();
  baffle
      ->add_option("--number", b->number,
                   "the baffle, 1 at the front tubesheet (the cuts alternate; a U-tube "
                   "bundle's support plate is the last number)")
      ->check(CLI::Range(1, 1001));
  baffle->add_option("--units", b->units, "lengths of the drilling program: in or mm")
      ->check(CLI::IsMember({"in", "mm"}));
  AddAnswers(baffle, *b);
  baffle->add_flag("--force", b->force, "Replace the file if it exists");
  baffle->callback([b, &exitCode] { exitCode = RunBaffle(*b); });

  auto m = std::make_shared<BaffleOptions>();
  m->command = "bom";
  CLI::App* bom = app.add_subcommand(
      "bom",
      "The bill of materials of the bundle's baffles, support plates, tie rods, spacers and "
      "sealing strips (the design with its side file's [baffles] table).");
  bom->add_option("JOB", m->path, "the design data file (*.PFG)")->required();
  bom->add_flag("--csv", m->csv, "as CSV, columns item,quantity,size_in,length_in");
  bom->add_option("-o,--output", m->output, "write the CSV table to this file instead");
  AddAnswers(bom, *m);
  bom->add_flag("--force", m->force, "Replace the CSV file if it exists");
  bom->callback([m, &exitCode] { exitCode = RunBom(*m); });
}

}  // namespace perfo::cli
