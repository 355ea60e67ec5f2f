#include "layout/tube_pattern.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "design/number_text.hpp"
#include "design/single.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/field_generator.hpp"
#include "layout/geometry_record.hpp"
#include "layout/pass_balance.hpp"
#include "layout/pass_plan.hpp"
#include "layout/prepared_pattern.hpp"
#include "layout/removed_tubes.hpp"
#include "layout/tie_rods.hpp"
#include "layout/tube_ids.hpp"
#include "platform/sys/files.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;
using design::NumberKind;
using design::ToSingle;

// Angles become radians with pi taken as 3.14159 in single precision.
constexpr float kPi = 3.14159f;

using design::OffsetMethod;
using design::PatternStart;
using design::PatternType;

double Wide(float f) { return static_cast<double>(f); }

void WriteFixedRecords(sys::OutputChannel& out, const DesignData& d) {
  WriteRecord(out, TubesheetRecord(d.TubesheetOD));
  // Bolting only outside the outer tube limit as entered (0 when the
  // program is to calculate it).
  if (d.BoltHoleDia > 0 && d.BoltHoleCount > 0 && d.BoltCircleDia > d.OuterTubeLimit) {
    WriteRecord(out, BoltCircleRecord(d.BoltCircleDia));
    const double step = 360.0 / d.BoltHoleCount;
    const double radius = d.BoltCircleDia / 2;
    double angle = step / 2;  // half a step off the centre lines
    for (int i = 0; i < d.BoltHoleCount && !out.Failed(); ++i) {
      const double radians = angle * Wide(kPi) / 180;
      WriteRecord(out, BoltHoleRecord(radius * std::cos(radians), radius * std::sin(radians),
                                      d.BoltHoleDia));
      angle = angle + step;
    }
  }
  // Centre lines reach one tube diameter beyond the tubesheet edge.
  const double e = d.TubesheetOD / 2 + Wide(d.TubeOD);
  WriteRecord(out, CenterLineRecord(0, -e, 0, e));
  WriteRecord(out, CenterLineRecord(-e, 0, e, 0));
}

std::string WithNumber(std::string_view label, double value, NumberKind kind) {
  std::string text(label);
  char buf[design::kMaxNumberText];
  text.append(buf, design::FormatNumberTo(buf, value, kind));
  return text;
}

// Removes the ordinate file when the calculation ends, however it ends.
class TieRodFileGuard {
 public:
  ~TieRodFileGuard() {
    if (armed_) sys::DeleteOwnFile(kTieRodFileName);
  }
  void Arm() { armed_ = true; }

 private:
  bool armed_ = false;
};

// What a calculation writes, apart from the record: the layout file and the
// ordinate file for Calculate Pattern, nothing for the counting mode.
class PatternOutput {
 public:
  virtual ~PatternOutput() = default;
  // Before the defaults: the layout file's fixed records.
  virtual sys::Status Begin(const DesignData& d) = 0;
  // After the defaults and the window: the tie-rod ordinates.
  virtual sys::Status BeginOrdinates(std::int16_t tieRodCount, double outerTubeLimit) = 0;
  virtual OrdinateSource& Ordinates() = 0;
  virtual FieldSink& Field(const DesignData& d) = 0;
  // After the field: the pass file of a design with passes; nothing (any
  // pass file of an earlier layout goes) for one without.
  virtual sys::Status Passes(const std::optional<PassFile>&) { return {}; }
  // After the field of `tubeCount` holes: the outer-tube-limit record, and
  // the file in place.
  virtual sys::Status Finish(double reachedLimit, std::int32_t tubeCount) = 0;
  // After a failure of Passes or Finish: the file that failed, and whether
  // the new layout was in place by then.
  virtual PatternStep FailedFile() const { return PatternStep::LayoutFile; }
  virtual bool LayoutReplaced() const { return false; }
};

// The layout file's tube-field lines as a sink; the tubes taken out under
// the inlet go to the removed-tubes file.
class FieldLines final : public FieldSink {
 public:
  FieldLines(sys::OutputChannel& out, float tubeOD, float tieRodDia, RemovedTubesWriter& removed)
      : out_(out), lines_(out, tubeOD, tieRodDia), removed_(removed), tubeOD_(tubeOD) {}
  void TubeHole(double x, double y) override { lines_.TubeHole(x, y); }
  void TieRod(double x, double y) override { lines_.TieRod(x, y); }
  void TakenOut(double x, double y, RemovedReason reason) override {
    removed_.Add(x, y, tubeOD_, reason);
  }
  void Marked(double x, double y, RemovedReason reason) override {
    removed_.Add(x, y, tubeOD_, reason);
  }
  bool Failed() const override { return out_.Failed() || removed_.Failed(); }

 private:
  sys::OutputChannel& out_;
  FieldLineWriter lines_;
  RemovedTubesWriter& removed_;
  float tubeOD_;
};

// The layout file and its work files, written as one set: every file is
// written aside and flushed to disk first, the layout goes in place, then
// its work files, each bound to the layout's bytes. Until the layout is in
// place any failure leaves the last layout with its work files (the files
// written aside go when their channels go); a work file of an earlier
// layout that stays beside the new one names another layout and is not
// taken.
class LayoutFiles final : public PatternOutput {
 public:
  sys::Status Begin(const DesignData& d) override {
    auto opened =
        sys::CreateForWriting(kLayoutFileName, sys::WriteMode::Replace, /*followLinks=*/false);
    if (!opened) return sys::Unexpected(opened.error());
    out_ = std::move(*opened);
    out_->KeepDigest(&digest_);
    WriteFixedRecords(*out_, d);
    return {};
  }
  sys::Status BeginOrdinates(std::int16_t tieRodCount, double outerTubeLimit) override {
    tieRodFile_.Arm();
    return WriteTieRodFile(tieRodCount, outerTubeLimit);
  }
  OrdinateSource& Ordinates() override { return reader_; }
  FieldSink& Field(const DesignData& d) override {
    field_.emplace(*out_, d.TubeOD, d.TieRodDia, removed_);
    return *field_;
  }
  // The pass file is opened (and a file that may not be replaced refused)
  // before the layout goes anywhere; its layout line follows in Finish.
  sys::Status Passes(const std::optional<PassFile>& file) override {
    if (!file) return {};
    failed_ = PatternStep::PassFile;
    auto opened =
        sys::CreateForWriting(kPassFileName, sys::WriteMode::Replace, /*followLinks=*/false);
    if (!opened) return sys::Unexpected(opened.error());
    passes_ = std::move(*opened);
    WritePassLines(*passes_, *file);
    return {};
  }
  sys::Status Finish(double reachedLimit, std::int32_t tubeCount) override {
    failed_ = PatternStep::RemovedTubesFile;
    if (removed_.Failed()) return removed_.Seal(tubeCount, {});
    failed_ = PatternStep::LayoutFile;
    WriteRecord(*out_, OtlRecord(reachedLimit));
    if (sys::Status synced = out_->Sync(); !synced) return synced;
    const std::vector<LayoutDigest> layout{digest_.Value()};
    if (passes_) {
      failed_ = PatternStep::PassFile;
      WriteLayoutLines(*passes_, layout);
      if (sys::Status synced = passes_->Sync(); !synced) return synced;
    }
    failed_ = PatternStep::RemovedTubesFile;
    if (sys::Status sealed = removed_.Seal(tubeCount, layout); !sealed) return sealed;
    // A work file of the last layout that names the new layout's bytes (the
    // same holes, calculated with other passes or none) would be taken for
    // the new layout once it is in place: it goes first.
    for (const auto& [name, step] :
         {std::pair{kPassFileName, PatternStep::PassFile},
          std::pair{kRemovedTubesFileName, PatternStep::RemovedTubesFile}}) {
      failed_ = step;
      if (!WorkFileNames(name, layout.front())) continue;
      sys::DeleteIfWritable(name);
      if (sys::RegularFileExists(name)) return sys::Unexpected(sys::ErrorCode::PermissionDenied);
    }
    failed_ = PatternStep::LayoutFile;
    if (sys::Status closed = out_->Close(); !closed) return closed;
    replaced_ = true;
    if (passes_) {
      failed_ = PatternStep::PassFile;
      if (sys::Status closed = passes_->Close(); !closed) return closed;
    } else {
      sys::DeleteIfWritable(kPassFileName);
    }
    failed_ = PatternStep::RemovedTubesFile;
    if (removed_.Any()) return removed_.Close();
    sys::DeleteIfWritable(kRemovedTubesFileName);
    return {};
  }
  PatternStep FailedFile() const override { return failed_; }
  bool LayoutReplaced() const override { return replaced_; }

 private:
  sys::StreamDigest digest_;
  std::unique_ptr<sys::OutputChannel> out_;
  std::unique_ptr<sys::OutputChannel> passes_;
  RemovedTubesWriter removed_;
  std::optional<FieldLines> field_;
  PatternStep failed_ = PatternStep::LayoutFile;
  bool replaced_ = false;
  // Declared before the reader, so that the reader is closed before the
  // ordinate file is removed.
  TieRodFileGuard tieRodFile_;
  TieRodOrdinateReader reader_;
};

class CountingOutput final : public PatternOutput {
 public:
  explicit CountingOutput(FieldSink& field) : field_(field) {}
  sys::Status Begin(const DesignData&) override { return {}; }
  sys::Status BeginOrdinates(std::int16_t tieRodCount, double outerTubeLimit) override {
    ordinates_.emplace(tieRodCount, outerTubeLimit);
    return {};
  }
  OrdinateSource& Ordinates() override { return *ordinates_; }
  FieldSink& Field(const DesignData&) override { return field_; }
  sys::Status Finish(double, std::int32_t) override { return {}; }

 private:
  FieldSink& field_;
  std::optional<StoredOrdinates> ordinates_;
};

// The tube holes of a trial field, laid out in the counting mode.
class HoleList final : public FieldSink {
 public:
  void TubeHole(double x, double y) override { holes.push_back({x, y}); }
  void TieRod(double x, double y) override { rods.push_back({x, y}); }
  std::vector<Point> holes, rods;
};

// The tube holes of the prepared design laid out with `plan`'s lanes (and
// the shell inlet, and the positions `takenOut` leaves out), writing
// nothing; its tie rods go to `rods` when asked for.
sys::Result<std::vector<Point>> TrialHoles(const PreparedPattern& p, const PassPlan& plan,
                                           const FieldGenerator::TakenOutSet* takenOut = nullptr,
                                           std::vector<Point>* rods = nullptr) {
  HoleList list;
  StoredOrdinates ordinates(p.record.TieRodCount, p.record.OuterTubeLimit);
  NoProgress progress;
  FieldGenerator field(list, ordinates, p.record, p.lattice, progress, plan);
  if (p.inlet) field.SetInletZone(*p.inlet);
  if (takenOut) field.SetTakenOut(*takenOut);
  field.SetLimits(p.extent.right, p.extent.left, p.extent.top, p.extent.bottom);
  if (sys::Status s = field.Generate(); !s) return sys::Unexpected(s.error());
  if (rods) *rods = std::move(list.rods);
  return std::move(list.holes);
}

// The passes as the layout will have them: the plan with its further lanes
// where they go, and the tube positions to leave out beside the lanes and
// the inlet; or the refusal of a design whose lanes leave a pass empty.
struct SettledPasses {
  PassPlan plan;
  FieldGenerator::TakenOutSet takenOut;
  // The hole edits placed on this layout: tube holes made tie rods, holes
  // added off the lattice, plugged holes, and the edits that name no place
  // of it (or a place they cannot apply to).
  FieldGenerator::TakenOutSet rodEdits;
  std::vector<Point> added;
  std::vector<Point> plugged;
  std::vector<std::string> staleEdits;
  std::optional<std::string> refusal;
  sys::ErrorCode error = sys::ErrorCode::None;
};

// "8 passes need at least 23 tube rows; this layout has 15 (at most 4
// passes fit)": the lattice lines across the lanes that n passes take (a
// line for each strip, and the lines each lane takes out) against the lines
// of the field without lanes, and the most passes that leave none empty.
// Where the field has the lines but the lanes' positions leave pass k
// without one: "8 passes leave pass 3 without tubes: ...".
std::string EmptyPassMessage(const PreparedPattern& p, const design::PassSettings& settings,
                             const PassPlan& plan, const std::vector<Point>& open,
                             const std::vector<std::int32_t>& counts) {
  const double tube = Wide(p.record.TubeOD);
  const LaneAxis axis = plan.strips.empty() ? plan.split->axis : plan.strips.front().axis;
  std::map<long long, double> lines;
  for (const Point& h : open) {
    const double u = axis == LaneAxis::Horizontal ? h.y : h.x;
    lines.emplace(std::llround(u * 1e6), u);
  }
  std::vector<PartitionLane> lanes = plan.strips;
  if (plan.split && plan.split->axis == axis) lanes.push_back(*plan.split);
  std::size_t taken = 0;
  for (const PartitionLane& lane : lanes) {
    for (const auto& [key, u] : lines) taken += LaneRemoves(lane, u, tube) ? 1 : 0;
  }
  const std::size_t need = lanes.size() + 1 + taken;
  const char* what = axis == LaneAxis::Horizontal ? " tube rows" : " tube columns";
  const std::string passes = std::to_string(plan.passes) + " passes";
  std::string text;
  if (need > lines.size()) {
    text = passes + " need at least " + std::to_string(need) + what + "; this layout has " +
           std::to_string(lines.size());
  } else {
    const auto empty = std::find(counts.begin(), counts.end(), 0);
    text = passes + " leave pass " + std::to_string(empty - counts.begin() + 1) +
           " without tubes: their lanes take " + std::to_string(taken) + " of the layout's " +
           std::to_string(lines.size()) + what;
  }
  int fit = 1;
  for (int m : {6, 4, 2}) {
    if (m >= plan.passes) continue;
    design::PassSettings fewer = settings;
    fewer.Passes = static_cast<std::int16_t>(m);
    PassPlan trial = PlanPasses(p.record, fewer, p.lattice);
    if (settings.Positions == design::LanePositions::Balanced)
      trial = BalanceLanes(trial, open, tube);
    const std::vector<std::int32_t> fewerCounts = PassCounts(trial, open, tube);
    if (std::none_of(fewerCounts.begin(), fewerCounts.end(),
                     [](std::int32_t n) { return n == 0; })) {
      fit = m;
      break;
    }
  }
  text += fit == 1 ? " (one pass fits)" : " (at most " + std::to_string(fit) + " passes fit)";
  return text;
}

SettledPasses SettlePasses(const design::Design& design, const PreparedPattern& p) {
  SettledPasses s;
  s.plan = p.passes.value_or(PassPlan{});
  if (!design.side) return s;
  const design::PassSettings& settings = design.side->passes;
  const bool uTubes = design.side->bundle && design.side->bundle->Head == design::RearHead::U;
  const double tube = Wide(p.record.TubeOD);
  std::optional<std::vector<Point>> open;  // the field without the lanes that take lines out
  auto openField = [&]() -> bool {
    if (open) return true;
    sys::Result<std::vector<Point>> holes = TrialHoles(p, PassPlan{});
    if (!holes) {
      s.error = holes.error();
      return false;
    }
    open = std::move(*holes);
    return true;
  };
  const bool further = std::any_of(s.plan.strips.begin(), s.plan.strips.end(),
                                   [](const PartitionLane& l) { return l.further; });
  if (further && settings.Positions == design::LanePositions::Balanced) {
    if (!openField()) return s;
    s.plan = BalanceLanes(s.plan, *open, tube);
  }
  if (s.plan.passes <= 1 && !uTubes) return s;
  sys::Result<std::vector<Point>> holes = TrialHoles(p, s.plan);
  if (!holes) {
    s.error = holes.error();
    return s;
  }
  if (s.plan.passes > 1) {
    const std::vector<std::int32_t> counts = PassCounts(s.plan, *holes, tube);
    if (std::any_of(counts.begin(), counts.end(), [](std::int32_t n) { return n == 0; })) {
      if (!openField()) return s;
      s.refusal = EmptyPassMessage(p, settings, s.plan, *open, counts);
      return s;
    }
  }
  std::vector<Point> kept = std::move(*holes);
  const double plane = p.record.OffsetY;
  if (uTubes) {
    for (const Point& h : UnpairedHoles(kept, plane))
      s.takenOut.emplace(FieldGenerator::KeyOf(h.x, h.y), RemovedReason::Unpaired);
    std::erase_if(kept, [&](const Point& h) {
      return s.takenOut.count(FieldGenerator::KeyOf(h.x, h.y)) > 0;
    });
  }
  if (settings.PassTolerance && s.plan.passes > 1) {
    for (const Point& h : TubesOverTolerance(kept, s.plan, *settings.PassTolerance,
                                             uTubes ? std::optional<double>(plane) : std::nullopt))
      s.takenOut.emplace(FieldGenerator::KeyOf(h.x, h.y), RemovedReason::PassBalance);
  }
  return s;
}

// The hole edits of the side data placed on the layout the settled passes
// give: each id found among that layout's positions (before any edit).
void PlaceHoleEdits(const design::HoleEdits& edits, const PreparedPattern& p, SettledPasses& s) {
  std::vector<Point> rods;
  sys::Result<std::vector<Point>> holes = TrialHoles(p, s.plan, &s.takenOut, &rods);
  if (!holes) {
    s.error = holes.error();
    return;
  }
  std::vector<Point> all = *holes;
  all.insert(all.end(), rods.begin(), rods.end());
  const TubeNumbering numbering(all);
  FieldGenerator::TakenOutSet holeAt;
  for (const Point& h : *holes)
    holeAt.emplace(FieldGenerator::KeyOf(h.x, h.y), RemovedReason::ByHand);
  // A removal, a tie rod or a plug applies to a tube hole; a tie rod named
  // a tie rod again changes nothing.
  auto place = [&](const std::string& text, bool rodIsFine) -> std::optional<Point> {
    const std::optional<TubeId> id = ParseTubeId(text);
    const std::optional<Point> at = id ? numbering.PositionOf(*id) : std::nullopt;
    if (!at) {
      s.staleEdits.push_back(text);
      return std::nullopt;
    }
    if (!holeAt.count(FieldGenerator::KeyOf(at->x, at->y))) {
      if (!rodIsFine) s.staleEdits.push_back(text);
      return std::nullopt;
    }
    return at;
  };
  for (const std::string& id : edits.Removed) {
    if (const std::optional<Point> at = place(id, false))
      s.takenOut.emplace(FieldGenerator::KeyOf(at->x, at->y), RemovedReason::ByHand);
  }
  for (const std::string& id : edits.TieRods) {
    if (const std::optional<Point> at = place(id, true))
      s.rodEdits.emplace(FieldGenerator::KeyOf(at->x, at->y), RemovedReason::ByHand);
  }
  for (const std::string& id : edits.Plugged) {
    if (const std::optional<Point> at = place(id, false)) s.plugged.push_back(*at);
  }
  for (const design::AddedHole& h : edits.Added) s.added.push_back({h.X, h.Y});
}

PatternResult Fail(sys::ErrorCode code, PatternStep step, design::FailedStep io) {
  PatternResult r;
  r.outcome = PatternOutcome::Failed;
  r.error = code;
  r.step = code == sys::ErrorCode::Overflow ? PatternStep::Calculation : step;
  r.failedStep = code == sys::ErrorCode::Overflow ? design::FailedStep::Read : io;
  return r;
}

PatternResult Refuse(std::string message) {
  PatternResult r;
  r.outcome = PatternOutcome::Refused;
  r.message = std::move(message);
  return r;
}

}  // namespace

std::string TubeCountText(std::int32_t count) {
  return WithNumber("Tube Count:", static_cast<double>(count), NumberKind::Single);
}

std::array<std::string, 6> ResultRows(const DesignData& d) {
  std::string type = "Tube Pattern Type: ";
  type += design::PatternName(d.Pattern());
  return {WithNumber("O.T.L.:", d.OuterTubeLimit, NumberKind::Double),
          WithNumber("Tube OutSide Diameter:", d.TubeOD, NumberKind::Single),
          WithNumber("Tube Pitch:", d.TubePitch, NumberKind::Double),
          type,
          WithNumber("Number of Tie Rods:", d.TieRodCount, NumberKind::Integer),
          WithNumber("Diameter of Tie Rods:", d.TieRodDia, NumberKind::Single)};
}

namespace {

// The one calculation: Calculate Pattern with the layout files, the counting
// mode without.
PatternResult RunPattern(design::Design& design, PatternQuestions& questions,
                         PatternProgress& progress, PatternOutput& output) {
  PreparedPattern prepared = Prepare(design, questions);
  switch (prepared.outcome) {
    case PatternOutcome::Done:
      break;
    case PatternOutcome::InsufficientData: {
      PatternResult r;
      r.outcome = PatternOutcome::InsufficientData;
      return r;
    }
    case PatternOutcome::Refused:
      return Refuse(std::move(prepared.message));
    case PatternOutcome::Failed:
      return Fail(prepared.error, PatternStep::Calculation, design::FailedStep::Read);
  }
  SettledPasses settled = SettlePasses(design, prepared);
  if (settled.error == sys::ErrorCode::None && !settled.refusal && design.side &&
      design.side->holes && !design.side->holes->Empty())
    PlaceHoleEdits(*design.side->holes, prepared, settled);
  if (settled.error != sys::ErrorCode::None)
    return Fail(settled.error, PatternStep::Calculation, design::FailedStep::Read);
  if (settled.refusal) return Refuse(*settled.refusal);
  // The calculation works on the prepared copy; the record takes it only at
  // the end. The layout file's fixed records are those of the record as
  // entered (the bolting outside the outer tube limit as entered).
  DesignData& d = prepared.record;
  if (sys::Status s = output.Begin(design.record); !s)
    return Fail(s.error(), PatternStep::LayoutFile, design::FailedStep::Write);
  if (sys::Status s = output.BeginOrdinates(d.TieRodCount, d.OuterTubeLimit); !s)
    return Fail(s.error(), PatternStep::TieRodFile, design::FailedStep::Write);

  const PassPlan& plan = settled.plan;
  progress.FieldStarts();
  FieldGenerator field(output.Field(d), output.Ordinates(), d, prepared.lattice, progress, plan);
  if (prepared.inlet) field.SetInletZone(*prepared.inlet);
  field.SetTakenOut(settled.takenOut);
  field.SetRodEdits(settled.rodEdits);
  field.SetLimits(prepared.extent.right, prepared.extent.left, prepared.extent.top,
                  prepared.extent.bottom);
  if (sys::Status s = field.Generate(); !s)
    return Fail(s.error(), PatternStep::TieRodFile, design::FailedStep::Read);
  field.AddHoles(settled.added);
  field.MarkPlugged(settled.plugged);

  d.OuterTubeLimit = field.StoredLimit();
  PatternResult result;
  std::optional<PassFile> passFile;
  if (prepared.passes) {
    result.passPlan = field.DrawnPlan();
    result.passTable = PassTable{field.PassTubes()};
    passFile = PassFile{result.passPlan, field.Count(), {}};
  }
  sys::Status written = output.Passes(passFile);
  if (written) written = output.Finish(d.OuterTubeLimit, field.Count());
  if (!written) {
    PatternResult failed = Fail(written.error(), output.FailedFile(), design::FailedStep::Write);
    failed.layoutReplaced = output.LayoutReplaced();
    return failed;
  }

  design.record = d;
  result.outcome = PatternOutcome::Done;
  result.tubeCount = field.Count();
  result.inletRemoved = field.InletRemoved();
  result.unpairedRemoved = field.TakenOutFor(RemovedReason::Unpaired);
  result.balanceRemoved = field.TakenOutFor(RemovedReason::PassBalance);
  result.handRemoved = field.TakenOutFor(RemovedReason::ByHand);
  result.handTieRods = static_cast<std::int32_t>(settled.rodEdits.size());
  result.added = static_cast<std::int32_t>(settled.added.size());
  result.plugged = settled.plugged;
  result.staleEdits = settled.staleEdits;
  return result;
}

}  // namespace

PatternResult CalculatePattern(design::Design& design, PatternQuestions& questions,
                               PatternProgress& progress) {
  LayoutFiles files;
  PatternResult result = RunPattern(design, questions, progress, files);
  if (result.outcome == PatternOutcome::Done) result.resultRows = ResultRows(design.record);
  return result;
}

PatternResult CountPattern(design::Design& design, PatternQuestions& questions, FieldSink& field) {
  CountingOutput counting(field);
  NoProgress progress;
  return RunPattern(design, questions, progress, counting);
}

std::int32_t CountTubes(const design::Design& design, PatternQuestions& questions) {
  design::Design d = design;
  NoField field;
  const PatternResult r = CountPattern(d, questions, field);
  return r.outcome == PatternOutcome::Done ? r.tubeCount : -1;
}

}  // namespace perfo::layout
