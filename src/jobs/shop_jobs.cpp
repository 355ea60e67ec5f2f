#include "jobs/shop_jobs.hpp"

#include <optional>

#include "jobs/layout_outputs.hpp"
#include "layout/geometry_record.hpp"
#include "output/hole_table.hpp"
#include "output/svg_drawing.hpp"

namespace perfo::jobs {
namespace {

// The refusal of settings that make no program, or nothing.
std::optional<DrillJobResult> Refusal(const output::DrillSettings& settings) {
  const std::optional<std::string> problem = output::DrillSettingsProblem(settings);
  if (!problem) return std::nullopt;
  DrillJobResult r;
  r.outcome = Outcome::Refused;
  r.message = *problem;
  return r;
}

DrillJobResult Finished(const output::DrillResult& done) {
  DrillJobResult r;
  static_cast<JobResult&>(r) = JobResult::From(done.status);
  if (r) {
    r.estimate = done.estimate;
    r.estimateLines = output::EstimateLines(r.estimate);
  }
  return r;
}

}  // namespace

DrillJobResult MakeDrillProgram(const WorkFiles&, const std::string& path,
                                const output::DrillSettings& settings) {
  if (std::optional<DrillJobResult> refused = Refusal(settings)) return *refused;
  return Finished(output::MakeDrillProgramFile(layout::kLayoutFileName, path, settings));
}

DrillJobResult EstimateDrilling(const WorkFiles&, const output::DrillSettings& settings) {
  if (std::optional<DrillJobResult> refused = Refusal(settings)) return *refused;
  return Finished(output::EstimateDrillingOf(layout::kLayoutFileName, settings));
}

JobResult MakeHoleTable(const WorkFiles& files, const std::string& path, output::LengthUnit units) {
  const LayoutPassesResult last = LastLayoutPasses(files);
  if (!last) return last;
  const layout::PassPlan* passes = last.passes ? &last.passes->plan : nullptr;
  return JobResult::From(output::MakeHoleTableFile(layout::kLayoutFileName, path, units, passes))
      .After(last);
}

JobResult MakeSvgDrawing(const WorkFiles& files, const std::string& path, output::LengthUnit units) {
  const LayoutPassesResult last = LastLayoutPasses(files);
  if (!last) return last;
  const layout::PassPlan* passes = last.passes ? &last.passes->plan : nullptr;
  return JobResult::From(output::MakeSvgFile(layout::kLayoutFileName, path, units, passes))
      .After(last);
}

}  // namespace perfo::jobs
