#include "design/side_file.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <memory>
#include <sstream>

#include "design/side_file_tables.hpp"
#include "design/toml_text.hpp"
#include "platform/sys/files.hpp"

namespace perfo::design {
namespace {

using side_tables::Checker;
using side_tables::Choice;
using side_tables::SetOptional;
using side_tables::TableOf;
using side_tables::WordOf;

constexpr const char* kPassTable = "tube_passes";

constexpr Choice kArrangements[] = {{"quadrant", 1}, {"ribbon", 2}};
constexpr Choice kDirections[] = {{"horizontal", 1}, {"vertical", 2}};
constexpr Choice kLanePositions[] = {{"balanced", 1}, {"rule", 2}};

constexpr Choice kHeads[] = {{"L", 1}, {"M", 2}, {"N", 3}, {"U", 4},
                             {"P", 5}, {"S", 6}, {"T", 7}, {"W", 8}};
constexpr Choice kSides[] = {{"top", 0}, {"bottom", 1}};
constexpr Choice kRemovedTubes[] = {{"hidden", 0}, {"layer", 1}};
constexpr Choice kCutOrientations[] = {{"horizontal", 1}, {"vertical", 2}};
constexpr Choice kSpanMaterials[] = {{"steel", 1}, {"nonferrous", 2}};

constexpr const char* kBundleTable = "bundle";
constexpr const char* kInletTable = "shell_inlet";
constexpr const char* kBaffleTable = "baffles";
constexpr const char* kLength = "a length in inches, 0 to 1000";

void TakeBundleValues(const toml::table& root, SideFileRead& read) {
  {
    Checker check(read, kBundleTable);
    if (const toml::table* t = check.Table(root)) {
      design::BundleSettings b;
      RearHead head = RearHead::L;
      if (t->get("rear_head")) {
        const std::size_t before = read.problems.size();
        check.Word(*t, "rear_head", kHeads, head);
        if (read.problems.size() == before) b.Head = head;
      }
      check.ZeroIsDefault(*t, "shell_clearance", 1000, kLength, b.ShellClearance);
      check.ZeroIsDefault(*t, "bend_radius", 1000, kLength, b.BendRadius);
      check.Number(*t, "straight_length", 0, 100000, "a length in inches, 0 to 100000",
                   b.StraightLength);
      read.data.bundle = b;
    }
  }
  {
    Checker check(read, kInletTable);
    if (const toml::table* t = check.Table(root)) {
      design::ShellInlet in;
      check.Number(*t, "nozzle_diameter", 0, 1000, kLength, in.NozzleDiameter);
      std::int16_t side = 0;
      check.Word(*t, "side", kSides, side);
      in.Bottom = side == 1;
      check.Flag(*t, "impingement_plate", in.Plate);
      check.Number(*t, "plate_width", 0, 1000, kLength, in.PlateWidth);
      check.Number(*t, "plate_thickness", 0, 1000, kLength, in.PlateThickness);
      check.ZeroIsDefault(*t, "free_height", 1000, kLength, in.FreeHeight);
      check.Number(*t, "rho_v2", 0, 1e9, "rho v^2 in lb/(ft s^2), 0 or more", in.RhoV2);
      check.Flag(*t, "boiling_or_corrosive", in.BoilingOrCorrosive);
      check.Word(*t, "removed_tubes", kRemovedTubes, in.RemovedTubes);
      read.data.inlet = in;
    }
  }
  {
    Checker check(read, kBaffleTable);
    if (const toml::table* t = check.Table(root)) {
      design::BaffleCut c;
      check.Number(*t, "cut_percent", 1, 49, "a baffle cut of 1 to 49 per cent", c.CutPercent);
      check.Number(*t, "sealing_strip_ratio", 0, 1, "a ratio of 0 to 1", c.SealingStripRatio);
      constexpr const char* kSpacing = "a baffle spacing in inches, above 0 up to 1000";
      check.Positive(*t, "spacing", 1000, kSpacing, c.Spacing);
      check.Positive(*t, "inlet_spacing", 1000, kSpacing, c.InletSpacing);
      check.Positive(*t, "outlet_spacing", 1000, kSpacing, c.OutletSpacing);
      check.Whole(*t, "count", 1, 1000, "a number of baffles, 1 to 1000", c.Count);
      check.Positive(*t, "tube_length", 100000, "a tube length in inches, above 0 up to 100000",
                     c.TubeLength);
      if (c.Count && c.TubeLength) {
        // The count stands: the data read back hold one of the two.
        check.Problem(*t->get("tube_length"), "tube_length", "give count or tube_length, not both");
        c.TubeLength.reset();
      }
      check.Word(*t, "cut_orientation", kCutOrientations, c.Orientation);
      check.Word(*t, "material", kSpanMaterials, c.Material);
      check.Positive(*t, "sealing_strip_width", 100, "a strip width in inches, above 0 up to 100",
                     c.SealingStripWidth);
      read.data.baffles = c;
    }
  }
}

constexpr const char* kTubesheetTable = "tubesheet";

struct TubesheetKey {
  const char* key;
  std::optional<double> TubesheetSettings::*value;
  double high;
  const char* what;
  bool positive;  // 0 refused
};
constexpr TubesheetKey kTubesheetKeys[] = {
    {"tube_wall_thickness", &TubesheetSettings::TubeWallThickness, 10,
     "a tube wall in inches, above 0 up to 10", true},
    {"expansion_depth", &TubesheetSettings::ExpansionDepth, 100,
     "an expansion depth in inches, 0 to 100", false},
    {"thickness", &TubesheetSettings::Thickness, 100,
     "a tubesheet thickness in inches, above 0 up to 100", true},
    {"design_pressure", &TubesheetSettings::DesignPressure, 1e6, "a pressure in psi, 0 to 1000000",
     false},
    {"allowable_stress", &TubesheetSettings::AllowableStress, 1e7,
     "a stress in psi, above 0 up to 10000000", true},
    {"tema_f", &TubesheetSettings::TemaF, 10, "TEMA's F, above 0 up to 10", true},
    {"tema_g", &TubesheetSettings::TemaG, 1000, "TEMA's G in inches, above 0 up to 1000", true},
    {"tube_modulus_ratio", &TubesheetSettings::TubeModulusRatio, 10, "a ratio above 0 up to 10",
     true},
    {"tube_stress_ratio", &TubesheetSettings::TubeStressRatio, 10, "a ratio above 0 up to 10",
     true},
    {"groove_depth", &TubesheetSettings::GrooveDepth, 10,
     "a groove depth in inches, above 0 up to 10", true},
    {"groove_width", &TubesheetSettings::GrooveWidth, 10,
     "a groove width in inches, above 0 up to 10", true},
};

void TakeTubesheetValues(const toml::table& root, SideFileRead& read) {
  Checker check(read, kTubesheetTable);
  const toml::table* t = check.Table(root);
  if (!t) return;
  TubesheetSettings s;
  for (const TubesheetKey& k : kTubesheetKeys) {
    if (k.positive) {
      check.Positive(*t, k.key, k.high, k.what, s.*k.value);
    } else {
      check.Number(*t, k.key, 0, k.high, k.what, s.*k.value);
    }
  }
  read.data.tubesheet = s;
}

constexpr const char* kHolesTable = "holes";
constexpr const char* kHoleLists[] = {"plugged", "removed", "tie_rods"};

std::vector<std::string> HoleEdits::*ListOf(std::size_t i) {
  switch (i) {
    case 0:
      return &HoleEdits::Plugged;
    case 1:
      return &HoleEdits::Removed;
    default:
      return &HoleEdits::TieRods;
  }
}

void Problem(SideFileRead& read, const toml::node& node, std::string_view key,
             std::string_view reason) {
  read.problems.push_back("line " + std::to_string(node.source().begin.line) + ": " + kHolesTable +
                          "." + std::string(key) + ": " + std::string(reason));
}

void TakeHoleEdits(const toml::table& root, SideFileRead& read) {
  Checker check(read, kHolesTable);
  const toml::table* t = check.Table(root);
  if (!t) return;
  HoleEdits edits;
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < std::size(kHoleLists); ++i) {
    const char* key = kHoleLists[i];
    const toml::node* n = t->get(key);
    if (!n) continue;
    const toml::array* a = n->as_array();
    if (!a) {
      Problem(read, *n, key, "must be a list of tube ids such as [\"12-7\"]");
      continue;
    }
    for (const toml::node& item : *a) {
      const std::optional<std::string_view> id = item.value<std::string_view>();
      if (!id || !IsTubeIdText(*id)) {
        Problem(read, item, key, "must be a list of tube ids such as [\"12-7\"]");
        continue;
      }
      if (std::find(seen.begin(), seen.end(), *id) != seen.end()) {
        Problem(read, item, key, "tube " + std::string(*id) + " is edited twice");
        continue;
      }
      seen.emplace_back(*id);
      (edits.*ListOf(i)).emplace_back(*id);
    }
  }
  if (const toml::node* n = t->get("added")) {
    const toml::array* a = n->as_array();
    if (!a) Problem(read, *n, "added", "must be [[holes.added]] tables with x and y");
    for (std::size_t i = 0; a && i < a->size(); ++i) {
      const toml::table* hole = (*a)[i].as_table();
      std::optional<double> x, y;
      if (hole) {
        if (const toml::node* v = hole->get("x")) x = v->value<double>();
        if (const toml::node* v = hole->get("y")) y = v->value<double>();
      }
      auto fine = [](const std::optional<double>& v) {
        return v && std::isfinite(*v) && std::fabs(*v) <= 10000;
      };
      if (!fine(x) || !fine(y)) {
        Problem(read, (*a)[i], "added", "each added hole needs x and y in inches, -10000 to 10000");
        continue;
      }
      edits.Added.push_back({*x, *y});
    }
  }
  read.data.holes = std::move(edits);
}

void TakeValues(const toml::table& root, SideFileRead& read) {
  TakeBundleValues(root, read);
  TakeTubesheetValues(root, read);
  TakeHoleEdits(root, read);
  Checker check(read, kPassTable);
  const toml::table* t = check.Table(root);
  if (!t) return;
  PassSettings& p = read.data.passes;
  check.PassCount(*t, p.Passes);
  check.Word(*t, "arrangement", kArrangements, p.Arrangement);
  check.Word(*t, "ribbon_lanes", kDirections, p.RibbonLanes);
  check.Width(*t, "horizontal_lane_width", p.HorizontalLaneWidth);
  check.Width(*t, "vertical_lane_width", p.VerticalLaneWidth);
  check.Word(*t, "lane_positions", kLanePositions, p.Positions);
  check.Number(*t, "pass_tolerance", 0, 1, "a fraction of the mean pass, 0 to 1", p.PassTolerance);
}

std::string ParseProblem(const toml::parse_error& e) {
  return "line " + std::to_string(e.source().begin.line) + ": " + std::string(e.description());
}

void SetPassTable(toml::table& root, const PassSettings& p) {
  toml::table* t = root[kPassTable].as_table();
  if (!t) {
    root.insert_or_assign(kPassTable, toml::table{});
    t = root[kPassTable].as_table();
  }
  t->insert_or_assign("passes", static_cast<std::int64_t>(p.Passes));
  t->insert_or_assign("arrangement",
                      WordOf(kArrangements, static_cast<std::int16_t>(p.Arrangement)));
  t->insert_or_assign("ribbon_lanes",
                      WordOf(kDirections, static_cast<std::int16_t>(p.RibbonLanes)));
  const std::pair<const char*, const std::optional<double>*> widths[] = {
      {"horizontal_lane_width", &p.HorizontalLaneWidth},
      {"vertical_lane_width", &p.VerticalLaneWidth}};
  for (const auto& [key, width] : widths) {
    if (*width) {
      t->insert_or_assign(key, **width);
    } else {
      t->erase(key);
    }
  }
  // The default positions are written only where the file named them.
  if (p.Positions != LanePositions::Balanced || t->contains("lane_positions"))
    t->insert_or_assign("lane_positions",
                        WordOf(kLanePositions, static_cast<std::int16_t>(p.Positions)));
  if (p.PassTolerance) {
    t->insert_or_assign("pass_tolerance", *p.PassTolerance);
  } else {
    t->erase("pass_tolerance");
  }
}

// The bundle tables as `data` holds them: a table it does not hold (one
// turned off) is taken out of the file.
void SetBundleTables(toml::table& root, const SideData& data) {
  for (const auto& [name, held] : {std::pair{kBundleTable, data.bundle.has_value()},
                                   std::pair{kInletTable, data.inlet.has_value()},
                                   std::pair{kBaffleTable, data.baffles.has_value()}}) {
    if (!held) root.erase(name);
  }
  if (data.bundle) {
    toml::table& t = TableOf(root, kBundleTable);
    const BundleSettings& b = *data.bundle;
    if (b.Head) {
      t.insert_or_assign("rear_head", RearHeadLetter(*b.Head));
    } else {
      t.erase("rear_head");
    }
    SetOptional(t, "shell_clearance", b.ShellClearance);
    SetOptional(t, "bend_radius", b.BendRadius);
    t.insert_or_assign("straight_length", b.StraightLength);
  }
  if (data.inlet) {
    toml::table& t = TableOf(root, kInletTable);
    const ShellInlet& in = *data.inlet;
    t.insert_or_assign("nozzle_diameter", in.NozzleDiameter);
    t.insert_or_assign("side", in.Bottom ? "bottom" : "top");
    t.insert_or_assign("impingement_plate", in.Plate);
    t.insert_or_assign("plate_width", in.PlateWidth);
    t.insert_or_assign("plate_thickness", in.PlateThickness);
    SetOptional(t, "free_height", in.FreeHeight);
    t.insert_or_assign("rho_v2", in.RhoV2);
    t.insert_or_assign("boiling_or_corrosive", in.BoilingOrCorrosive);
    // Written when chosen, or when the file had it: a side file that never
    // named the choice rewrites as it did.
    if (in.RemovedTubes != RemovedTubesShown::Hidden || t.contains("removed_tubes"))
      t.insert_or_assign("removed_tubes",
                         WordOf(kRemovedTubes, static_cast<std::int16_t>(in.RemovedTubes)));
  }
  if (data.baffles) {
    toml::table& t = TableOf(root, kBaffleTable);
    t.insert_or_assign("cut_percent", data.baffles->CutPercent);
    t.insert_or_assign("sealing_strip_ratio", data.baffles->SealingStripRatio);
    const BaffleCut& c = *data.baffles;
    SetOptional(t, "spacing", c.Spacing);
    SetOptional(t, "inlet_spacing", c.InletSpacing);
    SetOptional(t, "outlet_spacing", c.OutletSpacing);
    if (c.Count) {
      t.insert_or_assign("count", static_cast<std::int64_t>(*c.Count));
    } else {
      t.erase("count");
    }
    SetOptional(t, "tube_length", c.TubeLength);
    // The default choices are written only where chosen or where the file
    // named them, so an older side file rewrites as it was.
    if (c.Orientation != CutOrientation::Horizontal || t.contains("cut_orientation"))
      t.insert_or_assign("cut_orientation",
                         WordOf(kCutOrientations, static_cast<std::int16_t>(c.Orientation)));
    if (c.Material != SpanMaterial::Steel || t.contains("material"))
      t.insert_or_assign("material", WordOf(kSpanMaterials, static_cast<std::int16_t>(c.Material)));
    SetOptional(t, "sealing_strip_width", c.SealingStripWidth);
  }
}

// The [tubesheet] table as `data` holds it (left out when it holds none).
void SetTubesheetTable(toml::table& root, const SideData& data) {
  if (!data.tubesheet) {
    root.erase(kTubesheetTable);
    return;
  }
  toml::table& t = TableOf(root, kTubesheetTable);
  for (const TubesheetKey& k : kTubesheetKeys) SetOptional(t, k.key, (*data.tubesheet).*k.value);
}

// The [holes] table as `data` holds it: left out when the data hold none;
// an empty list is taken out of the table.
void SetHolesTable(toml::table& root, const SideData& data) {
  if (!data.holes) {
    root.erase(kHolesTable);
    return;
  }
  toml::table& t = TableOf(root, kHolesTable);
  for (std::size_t i = 0; i < std::size(kHoleLists); ++i) {
    const std::vector<std::string>& ids = (*data.holes).*ListOf(i);
    if (ids.empty()) {
      t.erase(kHoleLists[i]);
      continue;
    }
    toml::array a;
    for (const std::string& id : ids) a.push_back(id);
    t.insert_or_assign(kHoleLists[i], std::move(a));
  }
  if (data.holes->Added.empty()) {
    t.erase("added");
  } else {
    toml::array a;
    for (const AddedHole& h : data.holes->Added) a.push_back(toml::table{{"x", h.X}, {"y", h.Y}});
    t.insert_or_assign("added", std::move(a));
  }
}

}  // namespace

std::optional<double> TubesheetThickness(const SideData& side) {
  if (!side.tubesheet) return std::nullopt;
  return side.tubesheet->Thickness;
}

const char* RearHeadLetter(RearHead head) {
  return WordOf(kHeads, static_cast<std::int16_t>(head));
}

bool IsTubeIdText(std::string_view text) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  auto number = [](std::string_view s) {
    return !s.empty() && s.size() <= 9 && s[0] != '0' &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return number(text.substr(0, dash)) && number(text.substr(dash + 1));
}

bool IsPassCount(int passes) {
  return passes == 1 || passes == 2 || passes == 4 || passes == 6 || passes == 8;
}

std::string SideFilePath(std::string_view dataFilePath) {
  const sys::PathParts parts = sys::SplitPath(dataFilePath);
  bool lower = false;
  for (char c : parts.extension) lower = lower || std::islower(static_cast<unsigned char>(c));
  return parts.directory + parts.name + (lower ? ".toml" : ".TOML");
}

SideFileRead ParseSideFile(std::string_view text) {
  SideFileRead read;
  read.present = true;
  try {
    const toml::table root = toml::parse(text, std::string_view("side file"));
    TakeValues(root, read);
  } catch (const toml::parse_error& e) {
    read.problems.push_back(ParseProblem(e));
  }
  return read;
}

namespace {

// The whole text of a file; nothing when it does not exist.
sys::Result<std::optional<std::string>> ReadWhole(const std::string& path) {
  if (!sys::NameExists(path)) return std::optional<std::string>{};
  auto in = sys::OpenForReading(path);
  if (!in) {
    if (in.error() == sys::ErrorCode::FileNotFound) return std::optional<std::string>{};
    return sys::Unexpected(in.error());
  }
  std::string text;
  sys::InputChannel& channel = **in;
  for (int c = channel.Get(); c != sys::InputChannel::kEnd; c = channel.Get())
    text.push_back(static_cast<char>(c));
  const sys::ErrorCode failed = channel.error();
  (void)channel.Close();
  if (failed != sys::ErrorCode::None) return sys::Unexpected(failed);
  return std::optional<std::string>{std::move(text)};
}

}  // namespace

SideFileRead ReadSideFile(const std::string& path) {
  sys::Result<std::optional<std::string>> text = ReadWhole(path);
  if (!text) {
    SideFileRead read;
    read.present = true;
    read.openError = text.error();
    return read;
  }
  if (!*text) return SideFileRead{};
  return ParseSideFile(**text);
}

SideFileText RewriteSideFile(std::string_view original, const SideData& data) {
  SideFileText out;
  toml::table root;
  try {
    root = toml::parse(original, std::string_view("side file"));
  } catch (const toml::parse_error& e) {
    out.problem = ParseProblem(e);
    return out;
  }
  if (const toml::node* n = root.get(kPassTable); n && !n->is_table()) root.erase(kPassTable);
  SetPassTable(root, data.passes);
  SetBundleTables(root, data);
  SetTubesheetTable(root, data);
  SetHolesTable(root, data);
  std::ostringstream text;
  text << root << '\n';
  out.text = text.str();
  // The library writes some quoted keys bare (one with an apostrophe or a
  // tab): such a file is written with every key quoted where it must be.
  if (!ReadsBackAs(out.text, root)) out.text = TomlText(root);
  if (!ReadsBackAs(out.text, root))
    out.problem = "the side file would not read back as it would be written; not replaced";
  return out;
}

SideFileWrite WriteSideFile(const std::string& path, const SideData& data) {
  SideFileWrite result;
  sys::Result<std::optional<std::string>> present = ReadWhole(path);
  if (!present) {
    result.error = present.error();
    return result;
  }
  const SideFileText text = RewriteSideFile(present->value_or(std::string()), data);
  if (!text.problem.empty()) {
    result.problem = text.problem;
    return result;
  }
  auto out = sys::CreateForWriting(path, sys::WriteMode::Replace);
  if (!out) {
    result.error = out.error();
    return result;
  }
  (*out)->Put(text.text);
  if (sys::Status s = (*out)->Close(); !s) result.error = s.error();
  return result;
}

}  // namespace perfo::design
