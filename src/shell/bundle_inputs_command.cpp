// Tools / Rear Head, U-Tubes; Shell Inlet; Baffle Cut; Tubesheet Inputs: the
// bundle and tubesheet inputs of the design edited in dialogs and kept in the
// design's side file (saved with Save Input Data). Each dialog turns its table on or off; a table
// that is off is not written. An entry outside what the side file takes is refused with a message
// naming the range, and the dialog comes back with the values as entered.

#include <cmath>
#include <string>
#include <vector>

#include "design/side_file.hpp"
#include "shell/commands.hpp"
#include "shell/dialogs.hpp"

namespace perfo::shell {
namespace {

// The help file's topics of the three dialogs.
constexpr int kRearHeadHelp = 18;
constexpr int kShellInletHelp = 19;
constexpr int kBaffleCutHelp = 20;
constexpr int kTubesheetInputsHelp = 29;

constexpr int kFieldCol = 37;
constexpr int kFieldWidth = 10;

constexpr design::RearHead kHeads[] = {
    design::RearHead::L, design::RearHead::M, design::RearHead::N, design::RearHead::U,
    design::RearHead::P, design::RearHead::S, design::RearHead::T, design::RearHead::W};

// A dialog under construction: its controls numbered in the order they are
// added (the order Tab visits them).
class DialogBuilder {
 public:
  DialogBuilder(kit::Kit& kit, int helpTopic) : kit_(kit), help_(helpTopic) {}

  // A radio button of `group` at (row, col) with its caption behind it.
  void Radio(int row, int col, int group, const char* caption) {
    kit_.CreateRadio(
        ++number_,
        {.row = row, .col = col, .hotAttr = kDialogAttr, .helpTopic = help_, .group = group});
    kit_.WriteText(row, col + 4, caption, kDialogAttr);
  }
  // A prompt at column 3 and the number field of `decimals` places behind it.
  void Field(int row, const char* prompt, int decimals) {
    kit_.WriteText(row, 3, prompt, kDialogAttr);
    kit_.CreateField(++number_, {.row = row,
                                 .col = kFieldCol,
                                 .width = kFieldWidth,
                                 .decimals = decimals,
                                 .attr = kCaptionAttr,
                                 .focusAttr = kFocusAttr,
                                 .helpTopic = help_,
                                 .type = kit::FieldType::Double});
  }
  int controls() const { return number_; }

 private:
  kit::Kit& kit_;
  int help_;
  int number_ = 0;
};

// One entry's range: `low` to `high` inclusive, or above `low` when
// `aboveLow`.
struct Range {
  const char* name;
  double value;
  double low;
  double high;
  bool aboveLow = false;
};

// The message for the first entry out of its range; empty when all are in.
std::vector<DialogLine> OutOfRange(const std::vector<Range>& ranges) {
  for (const Range& r : ranges) {
    const bool below = r.aboveLow ? !(r.value > r.low) : !(r.value >= r.low);
    if (std::isfinite(r.value) && !below && r.value <= r.high) continue;
    auto text = [](double v) {
      std::string t = kit::FormatFieldText(v, 12, 4);
      t.erase(0, t.find_first_not_of(' '));
      while (t.find('.') != std::string::npos && (t.back() == '0' || t.back() == '.')) {
        const bool point = t.back() == '.';
        t.pop_back();
        if (point) break;
      }
      return t;
    };
    return {{2, std::string(r.name) + " must be"},
            {3, (r.aboveLow ? "more than " : "") + text(r.low) + " to " + text(r.high)}};
  }
  return {};
}

// Shows the range message; true when there was one (the dialog comes back).
bool Refused(kit::Kit& kit, const std::vector<Range>& ranges) {
  const std::vector<DialogLine> message = OutOfRange(ranges);
  if (message.empty()) return false;
  MessageBox(kit, 11, message, 8);
  return true;
}

// 0 (the program's default) as nothing.
std::optional<double> ZeroIsDefault(double v) {
  return v > 0 ? std::optional<double>(v) : std::nullopt;
}

// Runs a dialog command over one table of the side data: the dialog edits
// a copy, Ok keeps it. A design without side data gets some only when a
// table was turned on, so that one whose tables are all off saves as it did.
template <typename Table, typename Ask>
void EditTable(Shell& shell, std::optional<Table> design::SideData::*table, Ask ask) {
  ShellState& st = shell.state;
  std::optional<Table> value = st.design.side ? (*st.design.side).*table : std::nullopt;
  if (ask(shell.kit, value, HelpIn(shell)) && (st.design.side || value)) {
    if (!st.design.side) st.design.side.emplace();
    (*st.design.side).*table = value;
  }
  shell.kit.SetEnterKey(kit::EnterKey::NextControl);
}

}  // namespace

bool AskRearHead(kit::Kit& kit, std::optional<design::BundleSettings>& bundle,
                 const DialogHelp& help, float tubeOD) {
  const design::BundleSettings was = bundle.value_or(design::BundleSettings{});
  // 1 none, then L to W.
  std::int16_t head = was.Head ? static_cast<std::int16_t>(static_cast<int>(*was.Head) + 1) : 1;
  double clearance = was.ShellClearance.value_or(0);
  double radius = was.BendRadius.value_or(0);
  double straight = was.StraightLength;
  for (;;) {
    OpenDialogWindow(kit, kDialogWindow, 17);
    kit.WriteCentred(2, "Rear Head and U-Tubes", kDialogAttr);
    kit.WriteText(4, 3, "Rear head:", kDialogAttr);
    DialogBuilder d(kit, kRearHeadHelp);
    d.Radio(4, 15, 1, "None");
    for (int i = 0; i < 8; ++i) {
      d.Radio(5 + i / 4, 15 + 8 * (i % 4), 1, design::RearHeadLetter(kHeads[i]));
    }
    d.Field(8, "Shell-OTL clearance [0=Default]:", 4);
    kit.WriteText(10, 3, "U-tubes", kDialogAttr);
    d.Field(11, "  Min. bend radius [0=By Tube]:", 4);
    d.Field(12, "  Straight length:", 2);
    if (!RunOkCancel(kit, kDialogWindow, d.controls(), 14, {&head, &clearance, &radius, &straight},
                     help))
      return false;
    std::vector<Range> ranges = {{"Shell-OTL clearance", clearance, 0, 1000},
                                 {"Min. bend radius", radius, 0, 1000}};
    // The legs of the innermost U-tube lie two radii apart: an entered
    // radius of half the tube or less makes them touch.
    const bool uTubes = head >= 2 && head <= 9 && kHeads[head - 2] == design::RearHead::U;
    if (uTubes && radius != 0 && tubeOD > 0)
      ranges.push_back({"Min. bend radius", radius, static_cast<double>(tubeOD) / 2, 1000, true});
    ranges.push_back({"Straight length", straight, 0, 100000});
    if (!Refused(kit, ranges)) break;
  }
  if (head < 2 || head > 9) {
    // None: no [bundle] table; one that is there without a rear head keeps
    // its other values.
    if (!bundle || bundle->Head) {
      bundle.reset();
      return true;
    }
  }
  design::BundleSettings b;
  if (head >= 2 && head <= 9) b.Head = kHeads[head - 2];
  b.ShellClearance = ZeroIsDefault(clearance);
  b.BendRadius = ZeroIsDefault(radius);
  b.StraightLength = straight;
  bundle = b;
  return true;
}

bool AskShellInlet(kit::Kit& kit, std::optional<design::ShellInlet>& inlet,
                   const DialogHelp& help) {
  const design::ShellInlet was = inlet.value_or(design::ShellInlet{});
  std::int16_t on = inlet ? 2 : 1;
  double nozzle = was.NozzleDiameter;
  std::int16_t side = was.Bottom ? 2 : 1;
  std::int16_t plate = was.Plate ? 2 : 1;
  double width = was.PlateWidth;
  double thickness = was.PlateThickness;
  double freeHeight = was.FreeHeight.value_or(0);
  double rhoV2 = was.RhoV2;
  std::int16_t boiling = was.BoilingOrCorrosive ? 2 : 1;
  std::int16_t removed = was.RemovedTubes == design::RemovedTubesShown::Layer ? 2 : 1;
  for (;;) {
    OpenDialogWindow(kit, kDialogWindow, 18);
    kit.WriteCentred(2, "Shell Inlet", kDialogAttr);
    DialogBuilder d(kit, kShellInletHelp);
    kit.WriteText(4, 3, "Inlet:", kDialogAttr);
    d.Radio(4, 25, 1, "Off");
    d.Radio(4, 35, 1, "On");
    d.Field(5, "Nozzle inside diameter:", 4);
    kit.WriteText(6, 3, "Nozzle on the:", kDialogAttr);
    d.Radio(6, 25, 2, "Top");
    d.Radio(6, 35, 2, "Bottom");
    kit.WriteText(7, 3, "Impingement plate:", kDialogAttr);
    d.Radio(7, 25, 3, "No");
    d.Radio(7, 35, 3, "Yes");
    d.Field(8, "  Plate width:", 4);
    d.Field(9, "  Plate thickness:", 4);
    d.Field(10, "Free height [0=Nozzle/4]:", 4);
    d.Field(11, "Nozzle rho v^2 [lb/(ft s^2)]:", 1);
    kit.WriteText(12, 3, "Boiling or corrosive:", kDialogAttr);
    d.Radio(12, 25, 4, "No");
    d.Radio(12, 35, 4, "Yes");
    // How the DXF and the view show the tubes taken out under the inlet.
    kit.WriteText(13, 3, "Removed tubes:", kDialogAttr);
    d.Radio(13, 25, 5, "Hide");
    d.Radio(13, 35, 5, "Own layer");
    if (!RunOkCancel(kit, kDialogWindow, d.controls(), 15,
                     {&on, &nozzle, &side, &plate, &width, &thickness, &freeHeight, &rhoV2,
                      &boiling, &removed},
                     help))
      return false;
    if (on != 2) break;  // what an inlet that is off holds is not kept
    std::vector<Range> ranges = {{"Nozzle inside diameter", nozzle, 0, 1000, true}};
    // The plate's width is the width of the tubes taken out under it.
    if (plate == 2) ranges.push_back({"Plate width", width, 0, 1000, true});
    ranges.push_back({"Plate width", width, 0, 1000});
    ranges.push_back({"Plate thickness", thickness, 0, 1000});
    ranges.push_back({"Free height", freeHeight, 0, 1000});
    ranges.push_back({"Nozzle rho v^2", rhoV2, 0, 1e9});
    if (!Refused(kit, ranges)) break;
  }
  if (on != 2) {
    inlet.reset();
    return true;
  }
  design::ShellInlet in;
  in.NozzleDiameter = nozzle;
  in.Bottom = side == 2;
  in.Plate = plate == 2;
  in.PlateWidth = width;
  in.PlateThickness = thickness;
  in.FreeHeight = ZeroIsDefault(freeHeight);
  in.RhoV2 = rhoV2;
  in.BoilingOrCorrosive = boiling == 2;
  in.RemovedTubes =
      removed == 2 ? design::RemovedTubesShown::Layer : design::RemovedTubesShown::Hidden;
  inlet = in;
  return true;
}

bool AskBaffleCut(kit::Kit& kit, std::optional<design::BaffleCut>& baffles,
                  const DialogHelp& help) {
  const design::BaffleCut was = baffles.value_or(design::BaffleCut{});
  std::int16_t on = baffles ? 2 : 1;
  double cut = was.CutPercent;
  double ratio = was.SealingStripRatio;
  for (;;) {
    OpenDialogWindow(kit, kDialogWindow, kDialogRows);
    kit.WriteCentred(2, "Baffle Cut", kDialogAttr);
    DialogBuilder d(kit, kBaffleCutHelp);
    kit.WriteText(4, 3, "Baffle cut:", kDialogAttr);
    d.Radio(4, 25, 1, "Off");
    d.Radio(4, 35, 1, "On");
    d.Field(6, "Cut [% of shell inside diameter]:", 1);
    d.Field(7, "Sealing strips per row crossed:", 3);
    if (!RunOkCancel(kit, kDialogWindow, d.controls(), 11, {&on, &cut, &ratio}, help)) return false;
    if (on != 2) break;
    if (!Refused(kit, {{"Baffle cut", cut, 1, 49}, {"Sealing strips per row", ratio, 0, 1}})) break;
  }
  if (on != 2) {
    baffles.reset();
  } else {
    // The stack's keys (spacing, count, ...) stay as the side file has them.
    design::BaffleCut kept = was;
    kept.CutPercent = cut;
    kept.SealingStripRatio = ratio;
    baffles = kept;
  }
  return true;
}

bool AskTubesheetInputs(kit::Kit& kit, std::optional<design::TubesheetSettings>& tubesheet,
                        const DialogHelp& help) {
  const design::TubesheetSettings was = tubesheet.value_or(design::TubesheetSettings{});
  std::int16_t on = tubesheet ? 2 : 1;
  // The fields in dialog order; 0 is "not entered".
  struct Entry {
    const char* prompt;
    std::optional<double> design::TubesheetSettings::*value;
    const char* name;
    double high;
    int decimals;
  };
  static constexpr Entry kEntries[] = {
      {"Tube wall thickness:", &design::TubesheetSettings::TubeWallThickness, "Tube wall", 10, 4},
      {"Expansion depth ltx:", &design::TubesheetSettings::ExpansionDepth, "Expansion depth", 100,
       4},
      {"Tubesheet thickness:", &design::TubesheetSettings::Thickness, "Tubesheet thickness", 100,
       4},
      {"Design pressure [psi]:", &design::TubesheetSettings::DesignPressure, "Design pressure", 1e6,
       1},
      {"Allowable stress [psi]:", &design::TubesheetSettings::AllowableStress, "Allowable stress",
       1e7, 0},
      {"TEMA F [0=1]:", &design::TubesheetSettings::TemaF, "TEMA F", 10, 4},
      {"TEMA G [0=shell inside dia.]:", &design::TubesheetSettings::TemaG, "TEMA G", 1000, 4},
      {"Tube E / tubesheet E [0=1]:", &design::TubesheetSettings::TubeModulusRatio, "E ratio", 10,
       4},
      {"Tube S / tubesheet S [0=1]:", &design::TubesheetSettings::TubeStressRatio, "S ratio", 10,
       4},
  };
  constexpr std::size_t kCount = std::size(kEntries);
  double values[kCount];
  for (std::size_t i = 0; i < kCount; ++i) values[i] = (was.*kEntries[i].value).value_or(0);
  for (;;) {
    OpenDialogWindow(kit, kDialogWindow, 18);
    kit.WriteCentred(2, "Tubesheet Inputs", kDialogAttr);
    DialogBuilder d(kit, kTubesheetInputsHelp);
    kit.WriteText(4, 3, "Tubesheet inputs:", kDialogAttr);
    d.Radio(4, 25, 1, "Off");
    d.Radio(4, 35, 1, "On");
    for (std::size_t i = 0; i < kCount; ++i)
      d.Field(5 + static_cast<int>(i), kEntries[i].prompt, kEntries[i].decimals);
    if (!RunOkCancel(kit, kDialogWindow, d.controls(), 15,
                     {&on, &values[0], &values[1], &values[2], &values[3], &values[4], &values[5],
                      &values[6], &values[7], &values[8]},
                     help))
      return false;
    if (on != 2) break;
    std::vector<Range> ranges;
    for (std::size_t i = 0; i < kCount; ++i)
      ranges.push_back({kEntries[i].name, values[i], 0, kEntries[i].high});
    if (!Refused(kit, ranges)) break;
  }
  if (on != 2) {
    tubesheet.reset();
    return true;
  }
  // The groove sizes, not in the dialog, stay as the side file has them.
  design::TubesheetSettings t = was;
  for (std::size_t i = 0; i < kCount; ++i) t.*kEntries[i].value = ZeroIsDefault(values[i]);
  tubesheet = t;
  return true;
}

void RearHeadCommand(Shell& shell) {
  const float tubeOD = shell.state.edit.page1.TubeOD;
  EditTable(shell, &design::SideData::bundle,
            [tubeOD](kit::Kit& kit, std::optional<design::BundleSettings>& bundle,
                     const DialogHelp& help) { return AskRearHead(kit, bundle, help, tubeOD); });
}
void ShellInletCommand(Shell& shell) { EditTable(shell, &design::SideData::inlet, AskShellInlet); }
void BaffleCutCommand(Shell& shell) { EditTable(shell, &design::SideData::baffles, AskBaffleCut); }
void TubesheetInputsCommand(Shell& shell) {
  EditTable(shell, &design::SideData::tubesheet, AskTubesheetInputs);
}

}  // namespace perfo::shell
