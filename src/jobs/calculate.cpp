#include "jobs/calculate.hpp"

#include "layout/geometry_record.hpp"

namespace perfo::jobs {
namespace {

std::string FileOf(layout::PatternStep step) {
  switch (step) {
    case layout::PatternStep::LayoutFile:
      return layout::kLayoutFileName;
    case layout::PatternStep::TieRodFile:
      return layout::kTieRodFileName;
    case layout::PatternStep::Calculation:
      break;
  }
  return {};
}

}  // namespace

std::vector<std::string> CalculationResult::PassLines() const {
  std::vector<std::string> lines;
  if (passTable) lines = layout::PassTableLines(*passTable, &passPlan);
  if (unpairedRemoved > 0)
    lines.push_back("U-tube holes left out for want of their other leg: " +
                    std::to_string(unpairedRemoved));
  if (balanceRemoved > 0)
    lines.push_back("Tubes taken out to hold the pass tolerance: " +
                    std::to_string(balanceRemoved));
  return lines;
}

namespace {

CalculationResult FromPattern(const layout::PatternResult& pattern) {
  CalculationResult result;
  switch (pattern.outcome) {
    case layout::PatternOutcome::Done:
      result.tubeCount = pattern.tubeCount;
      result.resultRows = pattern.resultRows;
      result.passTable = pattern.passTable;
      result.passPlan = pattern.passPlan;
      result.inletRemoved = pattern.inletRemoved;
      result.unpairedRemoved = pattern.unpairedRemoved;
      result.balanceRemoved = pattern.balanceRemoved;
      break;
    case layout::PatternOutcome::InsufficientData:
      result.outcome = Outcome::InsufficientData;
      break;
    case layout::PatternOutcome::Refused:
      result.outcome = Outcome::Refused;
      result.message = pattern.message;
      break;
    case layout::PatternOutcome::Failed:
      static_cast<JobResult&>(result) =
          JobResult::Failure(pattern.error, pattern.failedStep, FileOf(pattern.step));
      break;
  }
  return result;
}

}  // namespace

CalculationResult Calculate(const WorkFiles&, design::Design& design,
                            layout::PatternQuestions& questions, layout::PatternProgress& progress) {
  return FromPattern(layout::CalculatePattern(design, questions, progress));
}

}  // namespace perfo::jobs
