#include "jobs/bundle.hpp"

#include "jobs/baffles.hpp"
#include "jobs/calculate.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/tube_pattern.hpp"
#include "output/baffle_report.hpp"
#include "output/bundle_report.hpp"

namespace perfo::jobs {
namespace {

class HoleSink final : public layout::FieldSink {
 public:
  void TubeHole(double x, double y) override { holes.push_back({x, y}); }
  void TieRod(double x, double y) override { rods.push_back({x, y}); }
  std::vector<layout::Point> holes, rods;
};

}  // namespace

bool HasBundleInputs(const design::SideData& side) {
  return side.bundle || side.inlet || side.baffles;
}

BundleReportResult BundleReport(const design::Design& design, layout::PatternQuestions& questions,
                                const std::vector<std::string>& dataDirectories) {
  BundleReportResult result;
  if (!design.side) return result;
  const design::SideData& side = *design.side;
  design::Design laidOut = design;
  const design::DesignData& d = laidOut.record;
  HoleSink sink;
  const layout::PatternResult laid = layout::CountPattern(laidOut, questions, sink);
  if (!CountLaidOut(laid, result)) return result;
  result.tubeCount = laid.tubeCount;
  result.lines = output::BundleReportLines(
      layout::AnalyseBundle(sink.holes, d, side, laid.tubeCount, laid.inletRemoved));
  if (side.baffles && side.baffles->Spacing) {
    const BaffleTablesResult tables = FindBaffleTables(dataDirectories);
    std::vector<std::string> checks;
    if (!tables) {
      checks.push_back(tables.message.empty() ? std::string(layout::kBaffleTablesFileName) + ": " +
                                                    sys::ErrorText(tables.error)
                                              : tables.message);
    } else {
      const BaffleSet set = BaffleSetOf(d, side, sink.holes, sink.rods, tables.tables);
      checks = set ? output::BaffleCheckLines(set) : std::vector<std::string>{set.message};
    }
    if (checks.size() == 1) checks.front() = "Baffle checks: " + checks.front();
    result.lines.insert(result.lines.end(), checks.begin(), checks.end());
  }
  return result;
}

}  // namespace perfo::jobs
