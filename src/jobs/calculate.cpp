#include "jobs/calculate.hpp"

#include "layout/geometry_record.hpp"
#include "layout/pass_plan.hpp"
#include "layout/removed_tubes.hpp"

namespace perfo::jobs {
namespace {

std::string FileOf(layout::PatternStep step) {
  switch (step) {
    case layout::PatternStep::LayoutFile:
      return layout::kLayoutFileName;
    case layout::PatternStep::TieRodFile:
      return layout::kTieRodFileName;
    case layout::PatternStep::PassFile:
      return layout::kPassFileName;
    case layout::PatternStep::RemovedTubesFile:
      return layout::kRemovedTubesFileName;
    case layout::PatternStep::Calculation:
      break;
  }
  return {};
}

}  // namespace

bool CountLaidOut(const layout::PatternResult& laid, JobResult& result) {
  switch (laid.outcome) {
    case layout::PatternOutcome::Done:
      return true;
    case layout::PatternOutcome::InsufficientData:
      result.outcome = Outcome::InsufficientData;
      return false;
    case layout::PatternOutcome::Refused:
    case layout::PatternOutcome::Failed:
      result.outcome =
          laid.outcome == layout::PatternOutcome::Refused ? Outcome::Refused : Outcome::Failed;
      result.message = laid.message;
      result.error = laid.error;
      return false;
  }
  return false;
}

std::vector<std::string> CalculationResult::PassLines() const {
  std::vector<std::string> lines;
  if (passTable) lines = layout::PassTableLines(*passTable, &passPlan);
  if (unpairedRemoved > 0)
    lines.push_back("U-tube holes left out for want of their other leg: " +
                    std::to_string(unpairedRemoved));
  if (balanceRemoved > 0)
    lines.push_back("Tubes taken out to hold the pass tolerance: " +
                    std::to_string(balanceRemoved));
  if (handRemoved > 0 || handTieRods > 0 || added > 0 || !plugged.empty()) {
    lines.push_back("Hole edits: " + std::to_string(plugged.size()) + " plugged, " +
                    std::to_string(handRemoved) + " removed, " + std::to_string(handTieRods) +
                    " made tie rods, " + std::to_string(added) + " added");
    if (passTable && passTable->tubes.size() > 1 && !plugged.empty()) {
      std::vector<int> per(passTable->tubes.size(), 0);
      for (const layout::Point& p : plugged)
        ++per[static_cast<std::size_t>(layout::PassOf(passPlan, p.x, p.y) - 1)];
      std::string line = "Plugged per pass:";
      for (std::size_t i = 0; i < per.size(); ++i)
        line += (i ? ", " : " ") + std::to_string(per[i]);
      lines.push_back(line);
    }
  }
  return lines;
}

std::optional<std::string> CalculationResult::StaleEditsText() const {
  if (staleEdits.empty()) return std::nullopt;
  std::string text = std::to_string(staleEdits.size()) +
                     (staleEdits.size() == 1 ? " edit names" : " edits name") +
                     " no place of this layout:";
  for (std::size_t i = 0; i < staleEdits.size(); ++i) text += (i ? ", " : " ") + staleEdits[i];
  return text;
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
      result.handRemoved = pattern.handRemoved;
      result.handTieRods = pattern.handTieRods;
      result.added = pattern.added;
      result.plugged = pattern.plugged;
      result.staleEdits = pattern.staleEdits;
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
      result.layoutReplaced = pattern.layoutReplaced;
      break;
  }
  return result;
}

// The choice fields hold a choice, never a value filled in.
bool IsChoice(int field) {
  return field == 0 || field == 10 || field == 13 || field == 16 || field == 18;
}

// What the calculation did to the entered record, beside its result.
CalculationResult WithChanges(CalculationResult result, const design::Design& entered,
                              const design::DesignData& calculated) {
  if (!result) return result;
  result.changedValues = layout::ChangedValues(entered, calculated);
  const auto before = design::FieldValues(entered.record);
  const auto after = design::FieldValues(calculated);
  for (int i = 0; i < design::kDesignFieldCount; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    if (!IsChoice(i) && before[at].value == 0 && after[at].value != 0)
      result.filledValues.push_back({i, after[at].value});
  }
  return result;
}

}  // namespace

CalculationResult Calculate(const WorkFiles&, design::Design& design,
                            layout::PatternQuestions& questions,
                            layout::PatternProgress& progress) {
  const design::Design entered = design;
  return WithChanges(FromPattern(layout::CalculatePattern(design, questions, progress)), entered,
                     design.record);
}

std::vector<FilledValue> StillFilled(const std::vector<FilledValue>& earlier,
                                     const design::DesignData& entered,
                                     const design::DesignData& calculated,
                                     const std::vector<FilledValue>& now) {
  const auto before = design::FieldValues(entered);
  const auto after = design::FieldValues(calculated);
  std::vector<FilledValue> still = now;
  for (const FilledValue& f : earlier) {
    if (f.field < 0 || f.field >= design::kDesignFieldCount) continue;
    const std::size_t at = static_cast<std::size_t>(f.field);
    if (before[at].value != f.value) continue;  // entered since
    bool listed = false;
    for (const FilledValue& n : now) listed = listed || n.field == f.field;
    if (!listed) still.push_back({f.field, after[at].value});
  }
  return still;
}

std::vector<int> ResetFilledValues(const std::vector<FilledValue>& filled,
                                   design::DesignData& record) {
  const auto now = design::FieldValues(record);
  std::vector<int> reset;
  for (const FilledValue& f : filled) {
    if (f.field < 0 || f.field >= design::kDesignFieldCount) continue;
    if (now[static_cast<std::size_t>(f.field)].value != f.value) continue;
    design::SetField(record, f.field, 0);
    reset.push_back(f.field);
  }
  return reset;
}

}  // namespace perfo::jobs
