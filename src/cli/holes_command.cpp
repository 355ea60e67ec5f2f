// perfograph holes: the hole edits of a design (plugged, removed, tie rods
// in place of tubes, holes added off the lattice), kept in the [holes] table
// of its side file; with no edit option it prints the edits in force.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "design/hole_edits.hpp"
#include "design/side_file.hpp"
#include "jobs/calculate.hpp"
#include "layout/tube_pattern.hpp"
#include "platform/sys/error_code.hpp"

namespace perfo::cli {
namespace {

struct HolesOptions {
  std::string path;
  std::vector<std::string> plug, remove, tieRod, restore, add;
  PitchAnswer answer = PitchAnswer::NotGiven;
};

std::string Fixed(double v) {
  char buf[32];
  const std::to_chars_result r = std::to_chars(
      buf, buf + sizeof buf, std::round(v * 1e4) / 1e4 + 0.0, std::chars_format::fixed, 4);
  return std::string(buf, r.ptr);
}

// "1.25,-3.5" as a hole position.
std::optional<design::AddedHole> ParsePosition(const std::string& text) {
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos) return std::nullopt;
  double xy[2];
  const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
  for (int i = 0; i < 2; ++i) {
    const std::string& s = parts[i];
    const auto r = std::from_chars(s.data(), s.data() + s.size(), xy[i]);
    if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size() || !std::isfinite(xy[i]) ||
        std::fabs(xy[i]) > 10000)
      return std::nullopt;
  }
  return design::AddedHole{xy[0], xy[1]};
}

std::vector<std::string> EditLines(const design::HoleEdits& e) {
  std::vector<std::string> lines;
  auto list = [&](const char* name, const std::vector<std::string>& ids) {
    std::string line = name;
    line += ':';
    if (ids.empty()) line += " none";
    for (std::size_t i = 0; i < ids.size(); ++i) line += (i ? ", " : " ") + ids[i];
    lines.push_back(line);
  };
  list("Plugged", e.Plugged);
  list("Removed", e.Removed);
  list("Tie rods", e.TieRods);
  std::string added = "Added:";
  if (e.Added.empty()) added += " none";
  for (std::size_t i = 0; i < e.Added.size(); ++i)
    added += (i ? "; " : " ") + Fixed(e.Added[i].X) + ", " + Fixed(e.Added[i].Y);
  lines.push_back(added);
  return lines;
}

int RunHoles(const HolesOptions& o) {
  design::Design design;
  if (const int code = LoadDesignFiles("holes", o.path, design); code != kExitDone) return code;
  design::HoleEdits edits =
      design.side && design.side->holes ? *design.side->holes : design::HoleEdits{};
  const bool editing = !o.plug.empty() || !o.remove.empty() || !o.tieRod.empty() ||
                       !o.restore.empty() || !o.add.empty();
  // Every id is checked before anything changes.
  for (const auto* ids : {&o.plug, &o.remove, &o.tieRod}) {
    for (const std::string& id : *ids) {
      if (!design::IsTubeIdText(id)) {
        PrintFailure("holes", id, "no tube id: a tube id is ROW-POS, such as 12-7");
        return kExitRefused;
      }
    }
  }
  std::vector<design::AddedHole> added;
  for (const std::string& text : o.add) {
    const std::optional<design::AddedHole> h = ParsePosition(text);
    if (!h) {
      PrintFailure("holes", text, "no hole position: --add takes X,Y in inches, -10000 to 10000");
      return kExitRefused;
    }
    added.push_back(*h);
  }
  for (const std::string& r : o.restore) {
    if (design::IsTubeIdText(r)) {
      design::ApplyHoleEdit(edits, r, design::HoleEdit::Restore);
    } else if (const std::optional<design::AddedHole> h = ParsePosition(r)) {
      design::RemoveAddedHole(edits, h->X, h->Y);
    } else {
      PrintFailure("holes", r, "--restore takes a tube id (12-7) or an added hole's X,Y");
      return kExitRefused;
    }
  }
  // A later edit of the same tube replaces the earlier one.
  for (const std::string& id : o.plug) design::ApplyHoleEdit(edits, id, design::HoleEdit::Plug);
  for (const std::string& id : o.remove) design::ApplyHoleEdit(edits, id, design::HoleEdit::Remove);
  for (const std::string& id : o.tieRod) design::ApplyHoleEdit(edits, id, design::HoleEdit::TieRod);
  for (const design::AddedHole& h : added) edits.Added.push_back(h);

  if (editing) {
    if (!design.side) design.side.emplace();
    design.side->holes = edits;
    const std::string sidePath = design::SideFilePath(o.path);
    const design::SideFileWrite written = design::WriteSideFile(sidePath, *design.side);
    if (!written.problem.empty()) {
      PrintFailure("holes", sidePath, written.problem + " (the file is not replaced)");
      return kExitFileError;
    }
    if (written.error != sys::ErrorCode::None) {
      PrintFailure("holes", sidePath, sys::ErrorText(written.error));
      return kExitFileError;
    }
  }
  std::vector<std::string> lines = EditLines(edits);
  // The edits that find no place of the design's layout, counted as
  // Calculate would lay it out (when no pitch question stands in the way).
  const std::optional<layout::PitchQuestion> q = layout::PitchQuestionFor(design.record);
  if (design::HasSufficientData(design.record) && (!q || o.answer != PitchAnswer::NotGiven) &&
      !edits.Empty()) {
    design::Design counted = design;
    layout::FixedAnswer answers(o.answer == PitchAnswer::Yes);
    layout::NoField field;
    const layout::PatternResult r = layout::CountPattern(counted, answers, field);
    if (r.outcome == layout::PatternOutcome::Done) {
      jobs::CalculationResult named;
      named.staleEdits = r.staleEdits;
      if (const std::optional<std::string> stale = named.StaleEditsText())
        PrintFailure("holes", o.path, *stale + " (not applied, kept)");
      lines.push_back("Tube count with the edits: " + std::to_string(r.tubeCount));
    }
  }
  return PrintLines("holes", lines);
}

}  // namespace

void AddHolesCommand(CLI::App& app, int& exitCode) {
  CLI::App* holes = app.add_subcommand(
      "holes",
      "Edit single holes of a design, kept in the [holes] table of its side file and applied "
      "by every calculation: plug, remove, make a tie rod, restore (by tube id ROW-POS, rows "
      "from 1 at the top, positions from 1 at the left), or add a hole at X,Y; without an "
      "edit, print the edits in force.");
  const auto o = std::make_shared<HolesOptions>();
  holes->add_option("JOB", o->path, "The design's data file")->required();
  holes->add_option("--plug", o->plug, "Plug these tubes (drilled, marked plugged)");
  holes->add_option("--remove", o->remove, "Leave these tubes out (not drilled, not counted)");
  holes->add_option("--tie-rod", o->tieRod, "Put a tie rod of the design's diameter here");
  holes->add_option("--restore", o->restore, "Take back the edits of these tubes (or added X,Y)");
  holes->add_option("--add", o->add, "Add a tube hole at X,Y (inches)");
  // Both may be given: the yes wins.
  holes->add_flag_callback(
      "--yes", [o] { o->answer = PitchAnswer::Yes; },
      "Answer the pitch question yes when counting the layout");
  holes->add_flag_callback(
      "--no",
      [o] {
        if (o->answer == PitchAnswer::NotGiven) o->answer = PitchAnswer::No;
      },
      "Answer the pitch question no when counting the layout");
  holes->callback([o, &exitCode] { exitCode = RunHoles(*o); });
}

}  // namespace perfo::cli
