#include "jobs/shop_jobs.hpp"

#include <cctype>
#include <optional>

#include "jobs/data_directories.hpp"
#include "jobs/layout_outputs.hpp"
#include "layout/geometry_record.hpp"
#include "layout/hole_sizes.hpp"
#include "output/design_report.hpp"
#include "output/drawing_dxf.hpp"
#include "output/drawing_pdf.hpp"
#include "output/hole_table.hpp"
#include "output/output_files.hpp"
#include "output/step_export.hpp"
#include "output/svg_drawing.hpp"
#include "output/tube_map.hpp"
#include "platform/sys/files.hpp"

namespace perfo::jobs {
namespace {

DrillJobResult Refused(std::string message) {
  DrillJobResult r;
  r.outcome = Outcome::Refused;
  r.message = std::move(message);
  return r;
}

// The hole-size table, or the result that ends the job.
std::optional<DrillJobResult> ReadTable(const std::vector<std::string>& dataDirectories,
                                        layout::HoleSizeTable& table) {
  const std::string path = FindDataFile(layout::kHoleSizesFileName, dataDirectories);
  if (path.empty()) {
    DrillJobResult r;
    static_cast<JobResult&>(r) = JobResult::Failure(
        sys::ErrorCode::FileNotFound, design::FailedStep::Read, layout::kHoleSizesFileName);
    return r;
  }
  layout::HoleSizeTableRead read = layout::ReadHoleSizeTable(path);
  if (!read.error.empty()) return Refused(path + ": " + read.error);
  table = std::move(read.table);
  return std::nullopt;
}

DrillJobResult Finished(const output::DrillResult& done) {
  if (!done.refusal.empty()) return Refused(done.refusal);
  DrillJobResult r;
  static_cast<JobResult&>(r) = JobResult::From(done.status);
  if (r) {
    r.estimate = done.estimate;
    r.estimateLines = output::EstimateLines(r.estimate);
    r.tapProgram = done.tapProgram;
    // The file's name: the lines stay within a result window's width.
    if (!r.tapProgram.empty())
      r.estimateLines.push_back("Tapping program: " +
                                r.tapProgram.substr(r.tapProgram.find_last_of('/') + 1));
  }
  return r;
}

}  // namespace

DrillJobResult MakeDrillProgram(const WorkFiles&, const std::string& path,
                                const output::DrillSettings& settings,
                                const std::vector<std::string>& dataDirectories) {
  if (std::optional<std::string> problem = output::DrillSettingsProblem(settings))
    return Refused(*problem);
  layout::HoleSizeTable table;
  if (std::optional<DrillJobResult> failed = ReadTable(dataDirectories, table)) return *failed;
  return Finished(output::MakeDrillProgramFile(layout::kLayoutFileName, path, settings, table));
}

DrillJobResult EstimateDrilling(const WorkFiles&, const output::DrillSettings& settings,
                                const std::vector<std::string>& dataDirectories) {
  if (std::optional<std::string> problem = output::DrillSettingsProblem(settings))
    return Refused(*problem);
  layout::HoleSizeTable table;
  if (std::optional<DrillJobResult> failed = ReadTable(dataDirectories, table)) return *failed;
  return Finished(output::EstimateDrillingOf(layout::kLayoutFileName, settings, table));
}

JobResult MakeHoleTable(const WorkFiles& files, const std::string& path, output::LengthUnit units) {
  const LayoutPassesResult last = LastLayoutPassPlan(files);
  if (!last) return last;
  const layout::PassPlan* passes = last.passes ? &last.passes->plan : nullptr;
  const HoleStatesResult states = LastLayoutHoleStates(files);
  if (!states) return states;
  return JobResult::From(output::MakeHoleTableFile(layout::kLayoutFileName, path, units, passes,
                                                   &states.states))
      .After(states)
      .After(last);
}

JobResult MakeTubeMap(const WorkFiles& files, const std::string& path, bool allNumbers) {
  const LayoutPassesResult last = LastLayoutPassPlan(files);
  if (!last) return last;
  const HoleStatesResult states = LastLayoutHoleStates(files);
  if (!states) return states;
  const HoleMarksResult marks = LastLayoutHoleMarks(files);
  if (!marks) return marks;
  output::TubeMapInputs inputs;
  inputs.states = &states.states;
  inputs.removed = marks.marks.removed;
  inputs.passes = last.passes ? &last.passes->plan : nullptr;
  inputs.allNumbers = allNumbers;
  std::string extension = sys::SplitPath(path).extension;
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  inputs.pdf = extension == ".pdf";
  return JobResult::From(output::MakeTubeMapFile(layout::kLayoutFileName, path, inputs))
      .After(states)
      .After(last);
}

JobResult MakeDrawing(const WorkFiles& files, const std::string& path,
                      const DrawingRequest& request,
                      const std::vector<std::string>& dataDirectories) {
  std::string extension = sys::SplitPath(path).extension;
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension != ".pdf" && extension != ".dxf") {
    JobResult refused;
    refused.outcome = Outcome::Refused;
    refused.message = path + ": the drawing is a PDF (*.pdf) or a DXF (*.dxf) file";
    return refused;
  }
  const LayoutPassesResult last = LastLayoutPasses(files);
  if (!last) return last;
  const HoleStatesResult states = LastLayoutHoleStates(files);
  if (!states) return states;
  const RemovedTubesResult removed = LastLayoutRemovedTubes(files, RemovedTubesDrawn::WhenKept);
  if (!removed) return removed;
  layout::HoleSizeTable table;
  const bool sized = !ReadTable(dataDirectories, table).has_value();

  output::DrawingInputs in;
  in.passes = last.passes ? &*last.passes : nullptr;
  in.states = &states.states;
  if (removed.removed) in.removed = removed.removed->centres;
  in.sizes = sized ? &table : nullptr;
  if (request.design) in.design = request.design->record;
  const std::string source =
      request.designPath.empty() ? layout::kLayoutFileName : request.designPath;
  in.fileName = sys::FileNamePart(source);
  in.jobName = sys::SplitPath(source).name;
  in.date = output::ReportDate(output::RoundToSecond(output::LocalClockNow()));
  in.sheet = request.sheet;
  in.numbers = request.numbers;
  const bool pdf = extension == ".pdf";
  return JobResult::From(output::WriteFileFromScratch(
                             layout::kLayoutFileName, path,
                             [&](sys::InputChannel& scratch, sys::OutputChannel& out) {
                               layout::GeometryReader reader(scratch);
                               layout::GeometryRecord r;
                               for (;;) {
                                 const sys::Result<bool> next = reader.Next(r);
                                 if (!next) return output::OutputStatus::ReadFailure(next.error());
                                 if (!*next) break;
                                 in.records.push_back(r);
                               }
                               const output::DrawingSheet sheet = output::ComposeDrawing(in);
                               return pdf ? output::WriteDrawingPdf(sheet, out)
                                          : output::WriteDrawingDxf(sheet, out);
                             }))
      .After(removed)
      .After(states)
      .After(last);
}

JobResult MakeSvgDrawing(const WorkFiles& files, const std::string& path,
                         output::LengthUnit units) {
  const LayoutPassesResult last = LastLayoutPassPlan(files);
  if (!last) return last;
  const layout::PassPlan* passes = last.passes ? &last.passes->plan : nullptr;
  const HoleMarksResult marks = LastLayoutHoleMarks(files);
  if (!marks) return JobResult(marks).After(last);
  return JobResult::From(output::MakeSvgFile(layout::kLayoutFileName, path, units, passes,
                                             &marks.marks.plugged))
      .After(marks)
      .After(last);
}

StepJobResult MakeStepFile(const WorkFiles& files, const std::string& path,
                           output::SolidSettings settings,
                           const std::vector<std::string>& dataDirectories,
                           const output::SolidProgress& progress, int maxHolesPerFace) {
  layout::HoleSizeTable table;
  if (std::optional<DrillJobResult> failed = ReadTable(dataDirectories, table)) {
    StepJobResult r;
    static_cast<JobResult&>(r) = *failed;
    return r;
  }
  settings.holeSizes = &table;
  StepJobResult r;
  if (settings.grooves) {
    // The grooves follow the lanes of the layout's passes.
    LayoutPassesResult passes = LastLayoutPassPlan(files);
    if (!passes) {
      static_cast<JobResult&>(r) = passes;
      return r;
    }
    settings.grooves->lanes.clear();
    if (passes.passes) {
      const layout::PassPlan& plan = passes.passes->plan;
      std::vector<layout::PartitionLane> lanes = plan.strips;
      if (plan.split) lanes.insert(lanes.begin(), *plan.split);
      for (const layout::PartitionLane& lane : lanes)
        settings.grooves->lanes.push_back(
            {lane.axis == layout::LaneAxis::Horizontal, lane.at, lane.width});
    }
    if (settings.grooves->lanes.empty()) {
      r.outcome = Outcome::Refused;
      r.message =
          "no pass-partition grooves: the last layout has no pass-partition lanes (calculate a "
          "design of more than one pass with a side file)";
      return r;
    }
  }
  const output::StepExport made =
      output::MakeStepFile(layout::kLayoutFileName, path, settings, progress, maxHolesPerFace);
  static_cast<JobResult&>(r) = JobResult::From(made.status);
  r.holes = made.holes;
  if (r && (made.stopped || !made.refusal.empty())) {
    r.outcome = Outcome::Refused;
    r.stopped = made.stopped;
    r.message = made.stopped ? "stopped; no STEP file was written" : made.refusal;
  }
  return r;
}

}  // namespace perfo::jobs
