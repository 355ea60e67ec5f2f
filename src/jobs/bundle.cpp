#include "jobs/bundle.hpp"

#include "layout/bundle_analysis.hpp"
#include "layout/tube_pattern.hpp"
#include "output/bundle_report.hpp"

namespace perfo::jobs {
namespace {

class HoleSink final : public layout::FieldSink {
 public:
  void TubeHole(double x, double y) override { holes.push_back({x, y}); }
  void TieRod(double, double) override {}
  std::vector<layout::Point> holes;
};

}  // namespace

bool HasBundleInputs(const design::SideData& side) {
  return side.bundle || side.inlet || side.baffles;
}

BundleReportResult BundleReport(const design::Design& design, layout::PatternQuestions& questions) {
  BundleReportResult result;
  if (!design.side) return result;
  const design::SideData& side = *design.side;
  design::Design laidOut = design;
  const design::DesignData& d = laidOut.record;
  HoleSink sink;
  const layout::PatternResult laid = layout::CountPattern(laidOut, questions, sink);
  if (laid.outcome == layout::PatternOutcome::InsufficientData) {
    result.outcome = Outcome::InsufficientData;
    return result;
  }
  if (laid.outcome != layout::PatternOutcome::Done) {
    result.outcome =
        laid.outcome == layout::PatternOutcome::Refused ? Outcome::Refused : Outcome::Failed;
    result.message = laid.message;
    result.error = laid.error;
    return result;
  }
  result.tubeCount = laid.tubeCount;
  result.lines = output::BundleReportLines(
      layout::AnalyseBundle(sink.holes, d, side, laid.tubeCount, laid.inletRemoved));
  return result;
}

}  // namespace perfo::jobs
