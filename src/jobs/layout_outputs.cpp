#include "jobs/layout_outputs.hpp"

#include "layout/geometry_record.hpp"
#include "layout/prepared_pattern.hpp"
#include "layout/tube_pattern.hpp"
#include "output/dxf_writer.hpp"
#include "output/pattern_sort.hpp"
#include "output/pattern_viewer.hpp"
#include "platform/gfx/png_writer.hpp"
#include "platform/sys/files.hpp"

namespace perfo::jobs {

namespace {

LayoutPassesResult PassesRead(bool withTable) {
  LayoutPassesResult result;
  if (!sys::RegularFileExists(layout::kPassFileName)) return result;
  layout::LayoutPassesFailure failure;
  layout::LayoutPasses passes =
      withTable ? layout::ReadLayoutPasses(failure) : layout::ReadLayoutPassPlan(failure);
  if (failure.error != sys::ErrorCode::None) {
    static_cast<JobResult&>(result) =
        JobResult::Failure(failure.error, design::FailedStep::Read, failure.path);
    return result;
  }
  if (!passes.ignored.empty())
    result.notices.push_back(IgnoredWorkFile(layout::kPassFileName, passes.ignored));
  if (passes.fromPassFile) result.passes = std::move(passes);
  return result;
}

}  // namespace

LayoutPassesResult LastLayoutPasses(const WorkFiles&) { return PassesRead(true); }
LayoutPassesResult LastLayoutPassPlan(const WorkFiles&) { return PassesRead(false); }

RemovedTubesResult LastLayoutRemovedTubes(const WorkFiles&, RemovedTubesDrawn shown) {
  RemovedTubesResult result;
  if (shown == RemovedTubesDrawn::Hidden) return result;
  layout::LayoutReadFailure failure;
  layout::RemovedTubesRead read = layout::ReadLayoutRemovedTubes(failure);
  if (failure.error != sys::ErrorCode::None) {
    static_cast<JobResult&>(result) =
        JobResult::Failure(failure.error, design::FailedStep::Read, failure.path);
    return result;
  }
  if (!read.ignored.empty())
    result.notices.push_back(IgnoredWorkFile(layout::kRemovedTubesFileName, read.ignored));
  // The marks of the hole edits are holes of the layout, not removed tubes.
  if (read.tubes) {
    layout::RemovedTubes& t = *read.tubes;
    layout::RemovedTubes out = t;
    out.centres.clear();
    out.reasons.clear();
    for (std::size_t i = 0; i < t.centres.size(); ++i) {
      const layout::RemovedReason reason =
          i < t.reasons.size() ? t.reasons[i] : layout::RemovedReason::UnderInlet;
      if (!layout::TakesOut(reason)) continue;
      out.centres.push_back(t.centres[i]);
      out.reasons.push_back(reason);
    }
    if (!out.centres.empty()) result.removed = std::move(out);
  }
  if (shown == RemovedTubesDrawn::Required && !result.removed) {
    result.outcome = Outcome::Refused;
    result.message = std::string("the last layout has no removed tubes (") +
                     layout::kRemovedTubesFileName +
                     "): it took no tube out under a shell inlet; calculate it with a "
                     "[shell_inlet] in its side file that takes tubes out";
  }
  return result;
}

HoleMarksResult LastLayoutHoleMarks(const WorkFiles&) {
  HoleMarksResult result;
  layout::LayoutReadFailure failure;
  const layout::RemovedTubesRead read = layout::ReadLayoutRemovedTubes(failure);
  if (failure.error != sys::ErrorCode::None) {
    static_cast<JobResult&>(result) =
        JobResult::Failure(failure.error, design::FailedStep::Read, failure.path);
    return result;
  }
  if (!read.ignored.empty())
    result.notices.push_back(IgnoredWorkFile(layout::kRemovedTubesFileName, read.ignored));
  if (!read.tubes) return result;
  const layout::RemovedTubes& t = *read.tubes;
  for (std::size_t i = 0; i < t.centres.size() && i < t.reasons.size(); ++i) {
    switch (t.reasons[i]) {
      case layout::RemovedReason::Plugged:
        result.marks.plugged.push_back(t.centres[i]);
        break;
      case layout::RemovedReason::Added:
        result.marks.added.push_back(t.centres[i]);
        break;
      case layout::RemovedReason::ByHand:
        result.marks.removed.push_back(t.centres[i]);
        break;
      default:
        break;
    }
  }
  return result;
}

HoleStatesResult LastLayoutHoleStates(const WorkFiles& files) {
  HoleStatesResult result;
  const HoleMarksResult marks = LastLayoutHoleMarks(files);
  if (!marks) {
    static_cast<JobResult&>(result) = marks;
    return result;
  }
  const sys::Result<layout::LayoutPositions> positions = layout::ReadLayoutPositions();
  if (!positions) {
    static_cast<JobResult&>(result) =
        JobResult::Failure(positions.error(), design::FailedStep::Read, layout::kLayoutFileName);
    return result;
  }
  result.states = layout::HoleStates(positions->holes, positions->rods, marks.marks);
  result.notices = marks.notices;
  return result;
}

RemovedTubesDrawn RemovedTubesChoice(const std::optional<design::SideData>& side) {
  return side && side->inlet && side->inlet->RemovedTubes == design::RemovedTubesShown::Layer
             ? RemovedTubesDrawn::WhenKept
             : RemovedTubesDrawn::Hidden;
}

JobResult MakeDxf(const WorkFiles& files, const std::string& path, bool passLayers,
                  RemovedTubesDrawn shown) {
  const LayoutPassesResult last = LastLayoutPassPlan(files);
  if (!last) return last;
  const RemovedTubesResult removedResult = LastLayoutRemovedTubes(files, shown);
  if (!removedResult) return removedResult;
  const layout::RemovedTubes* removed = removedResult.removed ? &*removedResult.removed : nullptr;
  const HoleMarksResult marks = LastLayoutHoleMarks(files);
  if (!marks) return marks;
  const std::vector<layout::Point>* plugged = &marks.marks.plugged;
  if (passLayers && !last.passes) {
    JobResult refused;
    refused.outcome = Outcome::Refused;
    refused.message =
        "the last layout has no tube passes (its design has no side file); calculate it with one";
    return refused.After(removedResult).After(last);
  }
  if (last.passes && (passLayers || last.passes->plan.DrawsPartitionLines())) {
    const output::DxfPasses passes{last.passes->plan, passLayers};
    return JobResult::From(
               output::MakeDxfFile(layout::kLayoutFileName, path, &passes, removed, plugged))
        .After(removedResult)
        .After(last);
  }
  return JobResult::From(
             output::MakeDxfFile(layout::kLayoutFileName, path, nullptr, removed, plugged))
      .After(removedResult)
      .After(last);
}

SortResult SortPattern(const WorkFiles&) {
  output::SortSummary summary;
  SortResult result;
  static_cast<JobResult&>(result) = JobResult::From(output::SortPattern(&summary));
  result.rewritten = summary.rewritten;
  result.changedMeanwhile = summary.changedMeanwhile;
  return result;
}

ViewResult DrawView(const WorkFiles& files, const design::DesignData& data, std::int32_t tubeCount,
                    gfx::GraphicsMode mode, gfx::Framebuffer& screen, RemovedTubesDrawn shown) {
  ViewResult result;
  const LayoutPassesResult last = LastLayoutPassPlan(files);
  if (!last) {
    static_cast<JobResult&>(result) = last;
    return result;
  }
  const RemovedTubesResult removedResult = LastLayoutRemovedTubes(files, shown);
  if (!removedResult) {
    static_cast<JobResult&>(result) = removedResult;
    return result;
  }
  const HoleMarksResult marks = LastLayoutHoleMarks(files);
  if (!marks) {
    static_cast<JobResult&>(result) = marks;
    return result;
  }
  const layout::RemovedTubes* removed = removedResult.removed ? &*removedResult.removed : nullptr;
  const layout::PassPlan* passes = last.passes ? &last.passes->plan : nullptr;
  if (const sys::Status drawn =
          output::DrawPatternFile(layout::kLayoutFileName, data, tubeCount, mode, screen, passes,
                                  removed, &marks.marks.plugged);
      !drawn) {
    static_cast<JobResult&>(result) =
        JobResult::Failure(drawn.error(), design::FailedStep::Read, layout::kLayoutFileName);
    return result;
  }
  if (auto panel = output::DesignPanel(data, tubeCount)) result.panel = std::move(*panel);
  result.After(removedResult).After(last);
  // The removed tubes' reading already named a file it passed over.
  if (shown == RemovedTubesDrawn::Hidden) result.After(marks);
  return result;
}

namespace {

// The picture of WriteLayoutPicture, from the work files read.
JobResult DrawLayoutPicture(const design::DesignData* job, layout::PatternQuestions& questions,
                            gfx::GraphicsMode mode, const std::string& pngPath,
                            const LayoutPassesResult& last, const RemovedTubesResult& removedResult,
                            const HoleMarksResult& marks) {
  const layout::RemovedTubes* removed = removedResult.removed ? &*removedResult.removed : nullptr;
  const layout::PassPlan* passes = last.passes ? &last.passes->plan : nullptr;
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(layout::kLayoutFileName);
  if (!in) return JobResult::Failure(in.error(), design::FailedStep::Read, layout::kLayoutFileName);
  gfx::Framebuffer screen;
  const sys::Result<output::LayoutSeen> seen =
      output::DrawPatternRecords(**in, mode, screen, passes, removed, &marks.marks.plugged);
  const sys::Status closed = (*in)->Close();
  if (!seen || !closed)
    return JobResult::Failure(seen ? closed.error() : seen.error(), design::FailedStep::Read,
                              layout::kLayoutFileName);
  design::DesignData data;  // zeros without a job
  if (job != nullptr) {
    // The record as the calculation lays it out, with the limit the layout
    // reached (without an OTL record, the limit as loaded); a design the
    // calculation would not take, as loaded.
    data = *job;
    const layout::PreparedPattern prepared = layout::Prepare({*job, std::nullopt}, questions);
    if (prepared.Ready()) {
      data = prepared.record;
      data.OuterTubeLimit = seen->outerTubeLimit.value_or(job->OuterTubeLimit);
    }
  }
  if (const sys::Status panel = output::DrawDesignPanel(data, seen->tubeHoles, mode, screen);
      !panel)
    return JobResult::Failure(panel.error(), design::FailedStep::Read, layout::kLayoutFileName);
  if (const sys::Status written = gfx::WritePng(screen.View(), pngPath); !written)
    return JobResult::Failure(written.error(), design::FailedStep::Write, pngPath);
  return {};
}

}  // namespace

JobResult WriteLayoutPicture(const WorkFiles& files, const design::DesignData* job,
                             layout::PatternQuestions& questions, gfx::GraphicsMode mode,
                             const std::string& pngPath, RemovedTubesDrawn shown) {
  const LayoutPassesResult last = LastLayoutPassPlan(files);
  if (!last) return last;
  const RemovedTubesResult removedResult = LastLayoutRemovedTubes(files, shown);
  if (!removedResult) return JobResult(removedResult).After(last);
  const HoleMarksResult marks = LastLayoutHoleMarks(files);
  if (!marks) return JobResult(marks).After(removedResult).After(last);
  JobResult drawn = DrawLayoutPicture(job, questions, mode, pngPath, last, removedResult, marks);
  drawn.After(removedResult).After(last);
  // The removed tubes' reading already named a file it passed over.
  if (shown == RemovedTubesDrawn::Hidden) drawn.After(marks);
  return drawn;
}

JobResult WriteViewPicture(const WorkFiles& files, const design::DesignData& data,
                           std::int32_t tubeCount, gfx::GraphicsMode mode,
                           const std::string& pngPath, RemovedTubesDrawn shown) {
  gfx::Framebuffer screen;
  JobResult drawn = DrawView(files, data, tubeCount, mode, screen, shown);
  if (!drawn) return drawn;
  if (const sys::Status written = gfx::WritePng(screen.View(), pngPath); !written)
    return JobResult::Failure(written.error(), design::FailedStep::Write, pngPath).After(drawn);
  JobResult done;
  return done.After(drawn);
}

}  // namespace perfo::jobs
