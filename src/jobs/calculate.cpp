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

CalculationResult FromPattern(const layout::PatternResult& pattern) {
  CalculationResult result;
  switch (pattern.outcome) {
    case layout::PatternOutcome::Done:
      result.tubeCount = pattern.tubeCount;
      result.resultRows = pattern.resultRows;
      result.passTable = pattern.passTable;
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
