// Tools / Passes: the tube passes of the design and their partition lanes,
// edited in a dialog and kept in the design's side file (saved with Save
// Input Data), and the tubes per pass after Calculate Pattern.

#include <string>
#include <vector>

#include "design/side_file.hpp"
#include "layout/pass_plan.hpp"
#include "layout/tube_pattern.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"

namespace perfo::shell {
namespace {

// A radio group answers with a position counted from 1, so position n stands for kPassCounts[n -
// 1]. The number of entries is written out as 5 in both loops and in the range check on the
// answer, and these have to change together with the table.
constexpr std::int16_t kPassCounts[] = {1, 2, 4, 6, 8};
// The help file's topic of the tube passes.
constexpr int kPassesHelp = 17;

// 6 passes give position 4; a count that is not in the table selects the first button, 1 pass.
std::int16_t PassChoice(std::int16_t passes) {
  for (std::int16_t i = 0; i < 5; ++i) {
    if (kPassCounts[i] == passes) return static_cast<std::int16_t>(i + 1);
  }
  return 1;
}

// Why the design cannot take these passes (their lanes leave a pass
// without tubes), counted as Calculate would lay it out; nothing when it
// can, or when the count needs an answer to the pitch question first
// (Calculate asks it and says so then).
std::optional<std::string> PassRefusal(const design::Design& design) {
  const design::DesignData& record = design.record;
  const design::PassSettings& passes = design.side->passes;
  if (!design::HasSufficientData(record) || layout::PitchQuestionFor(record)) return std::nullopt;
  design::Design d = design;
  layout::FixedAnswer answers(false);
  layout::NoField field;
  const layout::PatternResult r = layout::CountPattern(d, answers, field);
  if (r.outcome != layout::PatternOutcome::Refused || passes.Passes <= 1) return std::nullopt;
  if (r.message.rfind(std::to_string(passes.Passes) + " passes ", 0) != 0) return std::nullopt;
  return r.message;
}

}  // namespace

bool AskPassSettings(kit::Kit& kit, design::PassSettings& s, const DialogHelp& help) {
  constexpr int kRows = 19;
  OpenDialogWindow(kit, kDialogWindow, kRows);
  kit.WriteCentred(2, "Tube Passes", kDialogAttr);
  kit.WriteText(4, 3, "Passes:", kDialogAttr);
  kit.WriteText(6, 3, "Arrangement:", kDialogAttr);
  kit.WriteText(7, 3, "Ribbon lanes:", kDialogAttr);
  kit.WriteText(9, 3, "Clear width of further lanes [0=Design's or 5/8]", kDialogAttr);
  kit.WriteText(10, 5, "Horizontal:", kDialogAttr);
  kit.WriteText(11, 5, "Vertical:", kDialogAttr);
  kit.WriteText(13, 3, "Lanes at:", kDialogAttr);
  kit.WriteText(14, 3, "Pass tolerance % [0=None]:", kDialogAttr);
  int number = 0;
  for (int i = 0; i < 5; ++i) {
    kit.CreateRadio(++number, {.row = 4,
                               .col = 13 + 7 * i,
                               .hotAttr = kDialogAttr,
                               .helpTopic = kPassesHelp,
                               .group = 1});
    kit.WriteText(4, 17 + 7 * i, std::to_string(kPassCounts[i]), kDialogAttr);
  }
  const char* arrangements[] = {"Quadrant", "Ribbon"};
  const char* directions[] = {"Horizontal", "Vertical"};
  for (int i = 0; i < 2; ++i) {
    kit.CreateRadio(++number, {.row = 6,
                               .col = 17 + 15 * i,
                               .hotAttr = kDialogAttr,
                               .helpTopic = kPassesHelp,
                               .group = 2});
    kit.WriteText(6, 21 + 15 * i, arrangements[i], kDialogAttr);
  }
  for (int i = 0; i < 2; ++i) {
    kit.CreateRadio(++number, {.row = 7,
                               .col = 17 + 15 * i,
                               .hotAttr = kDialogAttr,
                               .helpTopic = kPassesHelp,
                               .group = 3});
    kit.WriteText(7, 21 + 15 * i, directions[i], kDialogAttr);
  }
  const char* positions[] = {"Balance", "Rule's place"};
  for (int i = 0; i < 2; ++i) {
    kit.CreateRadio(++number, {.row = 13,
                               .col = 17 + 15 * i,
                               .hotAttr = kDialogAttr,
                               .helpTopic = kPassesHelp,
                               .group = 4});
    kit.WriteText(13, 21 + 15 * i, positions[i], kDialogAttr);
  }
  std::int16_t passes = PassChoice(s.Passes);
  std::int16_t arrangement = static_cast<std::int16_t>(s.Arrangement);
  std::int16_t direction = static_cast<std::int16_t>(s.RibbonLanes);
  double horizontal = s.HorizontalLaneWidth.value_or(0);
  double vertical = s.VerticalLaneWidth.value_or(0);
  std::int16_t lanesAt = static_cast<std::int16_t>(s.Positions);
  double tolerance = s.PassTolerance.value_or(0) * 100;
  for (int row : {10, 11, 14}) {
    kit.CreateField(++number, {.row = row,
                               .col = row == 14 ? 30 : 18,
                               .width = 10,
                               .decimals = 4,
                               .attr = kCaptionAttr,
                               .focusAttr = kFocusAttr,
                               .helpTopic = kPassesHelp,
                               .type = kit::FieldType::Double});
  }
  if (!RunOkCancel(
          kit, kDialogWindow, number, 16,
          {&passes, &arrangement, &direction, &lanesAt, &horizontal, &vertical, &tolerance}, help))
    return false;
  s.Passes = kPassCounts[passes >= 1 && passes <= 5 ? passes - 1 : 0];
  s.Arrangement =
      arrangement == 2 ? design::PassArrangement::Ribbon : design::PassArrangement::Quadrant;
  s.RibbonLanes =
      direction == 2 ? design::LaneDirection::Vertical : design::LaneDirection::Horizontal;
  // A width of 0 (or one that is no width) is the design's own lane width.
  auto width = [](double w) {
    return w > 0 && w <= 1000 ? std::optional<double>(w) : std::nullopt;
  };
  s.HorizontalLaneWidth = width(horizontal);
  s.VerticalLaneWidth = width(vertical);
  s.Positions = lanesAt == 2 ? design::LanePositions::Rule : design::LanePositions::Balanced;
  // A tolerance of 0 (or one that is no share) holds none.
  s.PassTolerance =
      tolerance > 0 && tolerance <= 100 ? std::optional<double>(tolerance / 100) : std::nullopt;
  return true;
}

void PassesCommand(Shell& shell) {
  ShellState& st = shell.state;
  design::PassSettings settings = st.design.side ? st.design.side->passes : design::PassSettings{};
  while (AskPassSettings(shell.kit, settings, HelpIn(shell))) {
    design::Design trial = st.design;
    if (!trial.side) trial.side.emplace();
    trial.side->passes = settings;
    if (const std::optional<std::string> refusal = PassRefusal(trial)) {
      // The dialog again with the values kept, as for any value refused.
      MessageBox(shell.kit, 11, {{3, *refusal}}, 8);
      continue;
    }
    st.design = std::move(trial);
    break;
  }
  shell.kit.SetEnterKey(kit::EnterKey::NextControl);
}

}  // namespace perfo::shell
