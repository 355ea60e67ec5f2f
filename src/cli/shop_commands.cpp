// perfograph drill, estimate, csv, svg and step: the shop outputs of the last
// calculated layout ("PERFOGRA.TMP" in the current directory). Each file is
// replaced only when complete, and an existing one only with --force.

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "jobs/data_directories.hpp"
#include "jobs/shop_jobs.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/printable.hpp"

namespace perfo::cli {
namespace {

using output::DrillFormat;
using output::DrillSettings;
using output::LengthUnit;

constexpr const char* kOrderNote =
    "Holes are drilled in the order of PERFOGRA.TMP: run `perfograph sort` first for the "
    "serpentine (row by row) tool path.";

// The machining options; a value not given takes the unit's default.
struct MachiningOptions {
  std::string units = "in";
  std::optional<double> thickness, speed, feed, retract, clearance, rapid, breakthrough,
      threadDepth, tapSpeed, maxRpm, toolChange;
  bool closeFit = false;
  std::string tapping = "g84";

  DrillSettings Settings(DrillFormat format) const {
    DrillSettings s = output::DefaultDrillSettings(Units());
    s.format = format;
    const std::pair<const std::optional<double>*, double DrillSettings::*> values[] = {
        {&thickness, &DrillSettings::thickness},       {&speed, &DrillSettings::cuttingSpeed},
        {&feed, &DrillSettings::feedPerRev},           {&retract, &DrillSettings::retract},
        {&clearance, &DrillSettings::clearance},       {&rapid, &DrillSettings::rapidRate},
        {&breakthrough, &DrillSettings::breakthrough}, {&threadDepth, &DrillSettings::tapDepth},
        {&tapSpeed, &DrillSettings::tapSpeed},         {&maxRpm, &DrillSettings::maxSpindle},
        {&toolChange, &DrillSettings::toolChange},
    };
    for (const auto& [given, field] : values)
      if (*given) s.*field = **given;
    s.fit = closeFit ? layout::TubeFit::Close : layout::TubeFit::Standard;
    s.tapping =
        tapping == "separate" ? output::TappingMode::Separate : output::TappingMode::InProgram;
    return s;
  }
  LengthUnit Units() const { return units == "mm" ? LengthUnit::Millimetre : LengthUnit::Inch; }
};

void AddUnits(CLI::App* command, std::string& units) {
  command->add_option("--units", units, "Units of the file and of every length option: in or mm")
      ->check(CLI::IsMember({"in", "mm"}))
      ->capture_default_str();
}

// "; 5 to 1000 ft/min / 1.5 to 300 m/min": a value's ranges in both units.
std::string Ranges(double DrillSettings::*field) {
  std::string text;
  for (const LengthUnit units : {LengthUnit::Inch, LengthUnit::Millimetre}) {
    for (const output::DrillSettingRange& r : output::DrillSettingRanges(units)) {
      if (r.value != field) continue;
      std::string range = output::RangeText(r).substr(5);  // without "from "
      if (!text.empty()) {
        if (text == range) break;
        text += " / ";
      }
      text += range;
    }
  }
  return "; " + text + ")";
}

void AddMachining(CLI::App* command, MachiningOptions& o) {
  using S = DrillSettings;
  AddUnits(command, o.units);
  command->add_option("--thickness,--depth", o.thickness,
                      "Tubesheet thickness; through holes are drilled deeper by the drill point "
                      "(0.3 D) and the breakthrough (default 1 in. / 25 mm" +
                          Ranges(&S::thickness));
  command->add_option("--speed", o.speed,
                      "Cutting speed: ft/min with --units in, m/min with mm (default 80 / 25" +
                          Ranges(&S::cuttingSpeed) +
                          "; the spindle speed is n = 12 Vc / (pi D) or 1000 Vc / (pi D)");
  command->add_option(
      "--feed", o.feed,
      "Feed per revolution in the units (default 0.008 in. / 0.2 mm" + Ranges(&S::feedPerRev));
  command->add_option("--retract", o.retract,
                      "Retract plane above the top face; each feed starts there "
                      "(default 0.1 in. / 2.5 mm" +
                          Ranges(&S::retract));
  command->add_option("--clearance", o.clearance,
                      "Height of the moves to the first hole and between tools, at least the "
                      "retract height (default 1 in. / 25 mm" +
                          Ranges(&S::clearance));
  command->add_option("--rapid", o.rapid,
                      "Rapid rate for the estimate, units a minute (default 200 in. / 5000 mm" +
                          Ranges(&S::rapidRate));
  command->add_option("--breakthrough", o.breakthrough,
                      "How far the full diameter of a through hole goes past the back face "
                      "(default 0.05 in. / 1.3 mm" +
                          Ranges(&S::breakthrough));
  command->add_flag("--close-fit", o.closeFit,
                    "Tube holes to TEMA's close fit instead of the standard fit (PFGDRILL.TXT)");
  command->add_option("--thread-depth", o.threadDepth,
                      "Full thread of the tapped tie-rod holes, in tie-rod diameters (default 1.5" +
                          Ranges(&S::tapDepth));
  command->add_option(
      "--tap-speed", o.tapSpeed,
      "Cutting speed of the taps, ft/min or m/min (default 30 / 9" + Ranges(&S::tapSpeed));
  command
      ->add_option("--tapping", o.tapping,
                   "g84: the tie rods tapped with G84 in the program; separate: a tapping "
                   "program of its own beside it (OUT-TAP), for a machine without rigid tapping")
      ->check(CLI::IsMember({"g84", "separate"}))
      ->capture_default_str();
  command->add_option("--max-rpm", o.maxRpm,
                      "The spindle's maximum speed; a tool that would turn faster is refused "
                      "(default 6000" +
                          Ranges(&S::maxSpindle));
  command->add_option(
      "--tool-change", o.toolChange,
      "Seconds a tool change takes, for the estimate (default 10" + Ranges(&S::toolChange));
}

int Refused(const char* command, const std::string& reason) {
  std::cerr << "perfograph " << command << ": " << reason << "\n";
  return kExitRefused;
}

// Prints the estimate of a done drilling job; the exit code of any result.
int Finish(const char* command, const jobs::DrillJobResult& result) {
  if (result.outcome == jobs::Outcome::Refused) return Refused(command, result.message);
  if (!result) return ReportResult(command, result);
  return PrintLines(command, result.estimateLines);
}

int RunDrill(const std::string& path, const std::string& format, const MachiningOptions& o,
             bool force, bool noWait) {
  const DrillSettings settings =
      o.Settings(format == "excellon" ? DrillFormat::Excellon : DrillFormat::Gcode);
  // A value out of its range is refused before any file is looked at.
  if (const std::optional<std::string> problem = output::DrillSettingsProblem(settings))
    return Refused("drill", *problem);
  if (!MayReplace("drill", path, force)) return kExitRefused;
  if (settings.format == DrillFormat::Gcode && settings.tapping == output::TappingMode::Separate &&
      !MayReplace("drill", output::TapProgramPath(path), force))
    return kExitRefused;
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("drill", noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("drill", *files)) return kExitFileError;
  return Finish("drill",
                jobs::MakeDrillProgram(*files, path, settings, jobs::ProgramDataDirectories()));
}

int RunEstimate(const MachiningOptions& o, bool noWait) {
  const DrillSettings settings = o.Settings(DrillFormat::Gcode);
  if (const std::optional<std::string> problem = output::DrillSettingsProblem(settings))
    return Refused("estimate", *problem);
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("estimate", noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("estimate", *files)) return kExitFileError;
  return Finish("estimate",
                jobs::EstimateDrilling(*files, settings, jobs::ProgramDataDirectories()));
}

// The hole table or the drawing: replaced only when asked for, made under
// the claim on the work files.
template <typename Make>
int RunFileOutput(const char* command, const std::string& path, bool force, bool noWait,
                  Make make) {
  if (!MayReplace(command, path, force)) return kExitRefused;
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles(command, noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout(command, *files)) return kExitFileError;
  return ReportResult(command, make(*files));
}

struct StepOptions {
  std::string path, job, units = "in";
  std::optional<double> thickness;
  bool force = false, noWait = false, grooves = false;
};

// The job a STEP file names: the design file's name without its extension,
// else the STEP file's.
std::string JobName(const StepOptions& o) {
  return std::filesystem::path(o.job.empty() ? o.path : o.job).stem().string();
}

int RunStep(const StepOptions& o) {
  const LengthUnit units = o.units == "mm" ? LengthUnit::Millimetre : LengthUnit::Inch;
  // The thickness given, else the design's side file's (inches).
  std::optional<double> thickness;
  if (o.thickness) thickness = *o.thickness / output::PerInch(units);
  std::optional<design::TubesheetSettings> tubesheet;
  if (!o.job.empty()) {
    design::Design job;
    if (const int code = LoadDesignFiles("step", o.job, job); code != kExitDone) return code;
    if (!thickness && job.side) thickness = design::TubesheetThickness(*job.side);
    if (job.side) tubesheet = job.side->tubesheet;
  }
  std::optional<output::GrooveSettings> grooves;
  if (o.grooves) {
    if (!tubesheet || !tubesheet->GrooveWidth || !tubesheet->GrooveDepth)
      return Refused("step",
                     "--grooves needs a JOB whose side file's [tubesheet] table has groove_width "
                     "and groove_depth (inches)");
    grooves = output::GrooveSettings{*tubesheet->GrooveWidth, *tubesheet->GrooveDepth, {}};
  }
  if (!thickness)
    return Refused("step",
                   "no tubesheet thickness: give --thickness T (in the --units), or a design "
                   "whose side file's [tubesheet] table has a thickness");
  if (!(*thickness > 0)) return Refused("step", "the thickness must be more than 0");
  if (!MayReplace("step", o.path, o.force)) return kExitRefused;
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("step", o.noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("step", *files)) return kExitFileError;
  output::SolidSettings settings;
  settings.thickness = *thickness;
  settings.units = units;
  settings.job = JobName(o);
  settings.grooves = grooves;
  // The share done on a terminal's standard error, for large layouts.
  const bool shown = isatty(STDERR_FILENO) == 1;
  int lastShown = -1;
  const output::SolidProgress progress = [&](double done) {
    const int percent = static_cast<int>(done * 100);
    if (shown && percent != lastShown) {
      lastShown = percent;
      std::fprintf(stderr, "\rperfograph step: %3d %%", percent);
    }
    return true;
  };
  const jobs::StepJobResult made =
      jobs::MakeStepFile(*files, o.path, settings, jobs::ProgramDataDirectories(), progress);
  if (lastShown >= 0) std::fputs("\r                      \r", stderr);
  if (made.outcome == jobs::Outcome::Refused) {
    PrintFailure("step", o.path, made.message);
    return kExitRefused;
  }
  return ReportResult("step", made);
}

}  // namespace

void AddShopCommands(CLI::App& app, int& exitCode) {
  struct Options {
    std::string drillPath, format = "gcode", csvPath, csvUnits = "in", svgPath, svgUnits = "in";
    MachiningOptions drill, estimate;
    bool drillForce = false, csvForce = false, svgForce = false, mapForce = false;
    std::string mapPath, mapNumbers;
    std::string drawingPath, drawingDesign, drawingSheet = "A3";
    bool drawingNumbers = false, drawingForce = false, drawingNoWait = false;
    bool mapNoWait = false;
    bool drillNoWait = false, estimateNoWait = false, csvNoWait = false, svgNoWait = false;
  };
  const auto o = std::make_shared<Options>();
  const auto step = std::make_shared<StepOptions>();

  CLI::App* drill = app.add_subcommand(
      "drill",
      "Write a drilling program for the holes of the last calculated layout (PERFOGRA.TMP) and "
      "print the drilling estimate. One tool per hole diameter of each kind: tube holes, tie "
      "rods (tap drill, then tap), bolt holes, in that order. Tube holes are drilled to TEMA's "
      "tube-hole sizes and tie rods tapped blind, by the sizes of PFGDRILL.TXT; a value out of "
      "its range is refused before anything is written.");
  drill->footer(kOrderNote);
  drill->add_option("OUT", o->drillPath, "The program file, named exactly as given")->required();
  drill
      ->add_option("--format", o->format,
                   "gcode: G81 drilling cycles (G83 pecking when the depth exceeds three "
                   "diameters), G84 tapping, G43 H n after each tool change; excellon: a drill "
                   "file with its tool table at the drilled diameters")
      ->check(CLI::IsMember({"gcode", "excellon"}))
      ->capture_default_str();
  AddMachining(drill, o->drill);
  drill->add_flag("--force", o->drillForce, "Replace the file if it exists");
  drill->add_flag("--no-wait", o->drillNoWait, kNoWaitHelp);
  drill->callback([o, &exitCode] {
    exitCode = RunDrill(o->drillPath, o->format, o->drill, o->drillForce, o->drillNoWait);
  });

  CLI::App* estimate = app.add_subcommand(
      "estimate",
      "Print the drilling estimate of the last calculated layout: holes per tool, rapid travel "
      "in the file's order and in the generation order, its lower bound, the moves at "
      "clearance height, the tool changes and the cycle time.");
  estimate->footer(kOrderNote);
  AddMachining(estimate, o->estimate);
  estimate->add_flag("--no-wait", o->estimateNoWait, kNoWaitHelp);
  estimate->callback([o, &exitCode] { exitCode = RunEstimate(o->estimate, o->estimateNoWait); });

  CLI::App* csv = app.add_subcommand(
      "csv",
      "Write every hole of the last calculated layout as a CSV table: kind, x, y, diameter, "
      "order (a header row names the columns with the unit).");
  csv->footer(kOrderNote);
  csv->add_option("OUT", o->csvPath, "The table file, named exactly as given")->required();
  AddUnits(csv, o->csvUnits);
  csv->add_flag("--force", o->csvForce, "Replace the file if it exists");
  csv->add_flag("--no-wait", o->csvNoWait, kNoWaitHelp);
  csv->callback([o, &exitCode] {
    MachiningOptions units;
    units.units = o->csvUnits;
    exitCode = RunFileOutput("csv", o->csvPath, o->csvForce, o->csvNoWait,
                             [&](const jobs::WorkFiles& files) {
                               return jobs::MakeHoleTable(files, o->csvPath, units.Units());
                             });
  });

  CLI::App* svg = app.add_subcommand(
      "svg",
      "Write the last calculated layout as an SVG drawing to scale, in the viewer's colours, "
      "one group per kind.");
  svg->add_option("OUT", o->svgPath, "The drawing file, named exactly as given")->required();
  AddUnits(svg, o->svgUnits);
  svg->add_flag("--force", o->svgForce, "Replace the file if it exists");
  svg->add_flag("--no-wait", o->svgNoWait, kNoWaitHelp);
  svg->callback([o, &exitCode] {
    MachiningOptions units;
    units.units = o->svgUnits;
    exitCode = RunFileOutput("svg", o->svgPath, o->svgForce, o->svgNoWait,
                             [&](const jobs::WorkFiles& files) {
                               return jobs::MakeSvgDrawing(files, o->svgPath, units.Units());
                             });
  });

  CLI::App* map = app.add_subcommand(
      "map",
      "Write the tube map of the last calculated layout (PERFOGRA.TMP) as an SVG drawing to "
      "scale, or for OUT.PDF a PDF page (A3, a standard scale): every tube hole and tie rod "
      "with its tube id ROW-POS where the scale allows, the edited holes marked, the tubes and "
      "the plugged share of each pass.");
  map->add_option("OUT", o->mapPath, "The drawing (*.SVG or *.PDF), named exactly as given")
      ->required();
  map->add_option("--numbers", o->mapNumbers, "all: the tube ids whatever the scale")
      ->check(CLI::IsMember({"all"}));
  map->add_flag("--force", o->mapForce, "Replace the file if it exists");
  map->add_flag("--no-wait", o->mapNoWait, kNoWaitHelp);
  map->callback([o, &exitCode] {
    exitCode = RunFileOutput("map", o->mapPath, o->mapForce, o->mapNoWait,
                             [&](const jobs::WorkFiles& files) {
                               return jobs::MakeTubeMap(files, o->mapPath, o->mapNumbers == "all");
                             });
  });

  CLI::App* drawing = app.add_subcommand(
      "drawing",
      "Write the tube-layout drawing of the last calculated layout (PERFOGRA.TMP) for review: "
      "one landscape sheet to the largest standard scale that fits, with the holes, pass "
      "lanes, removed and plugged tubes, dimensions, a title block, the hole table with the "
      "drilled diameters, the tubes per pass and, with the design file, its data. A PDF for "
      "OUT.pdf, a DXF with real dimensions for OUT.dxf.");
  drawing->add_option("OUT", o->drawingPath, "The drawing (*.PDF or *.DXF), named exactly as given")
      ->required();
  drawing->add_option("JOB", o->drawingDesign, "The design file of the layout (*.PFG)");
  drawing->add_option("--sheet", o->drawingSheet, "The sheet: A3 (the default), A2, A1, B, C or D")
      ->check(CLI::IsMember({"A3", "A2", "A1", "B", "C", "D"}));
  drawing->add_flag("--numbers", o->drawingNumbers, "The tube ids where the scale allows");
  drawing->add_flag("--force", o->drawingForce, "Replace the file if it exists");
  drawing->add_flag("--no-wait", o->drawingNoWait, kNoWaitHelp);
  drawing->callback([o, &exitCode] {
    jobs::DrawingRequest request;
    request.sheet = *output::SheetNamed(o->drawingSheet);
    request.numbers = o->drawingNumbers;
    if (!o->drawingDesign.empty()) {
      design::Design d;
      if (const int code = LoadDesignFiles("drawing", o->drawingDesign, d); code != kExitDone) {
        exitCode = code;
        return;
      }
      request.design = d;
      request.designPath = o->drawingDesign;
    }
    exitCode = RunFileOutput("drawing", o->drawingPath, o->drawingForce, o->drawingNoWait,
                             [&](const jobs::WorkFiles& files) {
                               return jobs::MakeDrawing(files, o->drawingPath, request,
                                                        jobs::ProgramDataDirectories());
                             });
  });

  CLI::App* stepCommand = app.add_subcommand(
      "step",
      "Write the tubesheet of the last calculated layout as a solid in a STEP file (AP214) for "
      "CAD: the disc of the tubesheet's diameter and the thickness, with the tube holes and "
      "bolt holes through it and the tie-rod holes blind, tapped from the shell side.");
  stepCommand->add_option("OUT", step->path, "The STEP file, named exactly as given")->required();
  stepCommand->add_option("JOB", step->job,
                          "The design file: the STEP file names its job (default: the STEP "
                          "file's name)");
  stepCommand->add_option("--thickness", step->thickness,
                          "The tubesheet thickness, in the --units (default: the thickness of "
                          "the JOB's side file, [tubesheet] thickness)");
  AddUnits(stepCommand, step->units);
  stepCommand->add_flag("--grooves", step->grooves,
                        "Cut the pass-partition gasket grooves into the channel-side face along "
                        "the lanes of the layout's passes, of the JOB's side file's [tubesheet] "
                        "groove_width and groove_depth");
  stepCommand->add_flag("--force", step->force, "Replace the file if it exists");
  stepCommand->add_flag("--no-wait", step->noWait, kNoWaitHelp);
  stepCommand->callback([step, &exitCode] { exitCode = RunStep(*step); });
}

}  // namespace perfo::cli
