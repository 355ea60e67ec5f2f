#include "jobs/hole_editor.hpp"

#include <cmath>

#include "design/hole_edits.hpp"
#include "jobs/layout_outputs.hpp"
#include "layout/geometry_record.hpp"
#include "layout/hole_states.hpp"
#include "platform/sys/file_source.hpp"

namespace perfo::jobs {
namespace {

bool SamePlace(layout::Point a, double x, double y) {
  return std::fabs(a.x - x) < 1e-6 && std::fabs(a.y - y) < 1e-6;
}

bool IsAdded(const design::HoleEdits& edits, layout::Point at) {
  for (const design::AddedHole& a : edits.Added)
    if (SamePlace(at, a.X, a.Y)) return true;
  return false;
}

}  // namespace

output::EditorHoleState StateUnder(const EditorHole& hole, const design::HoleEdits& edits) {
  switch (hole.kind) {
    case EditorHoleKind::TieRod:
      return output::EditorHoleState::TieRod;
    case EditorHoleKind::Added:
      return IsAdded(edits, hole.at) ? output::EditorHoleState::Added
                                     : output::EditorHoleState::TakenBack;
    case EditorHoleKind::Tube:
      break;
  }
  const std::optional<design::HoleEdit> edit = design::EditOf(edits, hole.id);
  if (!edit) return output::EditorHoleState::Tube;
  switch (*edit) {
    case design::HoleEdit::Plug:
      return output::EditorHoleState::Plugged;
    case design::HoleEdit::Remove:
      return output::EditorHoleState::Removed;
    case design::HoleEdit::TieRod:
      return output::EditorHoleState::TieRod;
    case design::HoleEdit::Restore:
      break;
  }
  return output::EditorHoleState::Tube;
}

EditorHolesResult LastLayoutEditorHoles(const WorkFiles& files, const design::HoleEdits& edits) {
  EditorHolesResult result;
  const HoleMarksResult marks = LastLayoutHoleMarks(files);
  if (!marks) {
    static_cast<JobResult&>(result) = marks;
    return result;
  }
  result.notices = marks.notices;
  sys::LocalFiles local;
  sys::Result<std::string> text = local.ReadText(layout::kLayoutFileName);
  if (!text) {
    static_cast<JobResult&>(result) =
        JobResult::Failure(text.error(), design::FailedStep::Read, layout::kLayoutFileName);
    return result;
  }
  result.layoutText = std::move(*text);
  sys::StringInput in(result.layoutText);
  layout::GeometryReader reader(in);
  layout::GeometryRecord r;
  std::vector<layout::Point> holes, rods;
  const std::uint8_t kinds = layout::KindBit(layout::RecordKind::TubeHole) |
                             layout::KindBit(layout::RecordKind::TieRod) |
                             layout::KindBit(layout::RecordKind::TubeSheetDia);
  for (;;) {
    const sys::Result<bool> next = reader.NextOf(kinds, r);
    if (!next) {
      static_cast<JobResult&>(result) =
          JobResult::Failure(next.error(), design::FailedStep::Read, layout::kLayoutFileName);
      return result;
    }
    if (!*next) break;
    if (r.kind == layout::RecordKind::TubeSheetDia) {
      if (result.tubesheetDiameter == 0) result.tubesheetDiameter = std::fabs(r.diameter);
    } else if (r.kind == layout::RecordKind::TubeHole) {
      holes.push_back({r.x, r.y});
      result.tubeHoleDiameter = std::fabs(r.diameter);
    } else {
      rods.push_back({r.x, r.y});
      result.tieRodDiameter = std::fabs(r.diameter);
    }
  }
  const layout::HoleStates states(holes, rods, marks.marks);
  for (const layout::Point& h : holes) {
    if (states.Added(h.x, h.y)) {
      result.holes.push_back({h, {}, EditorHoleKind::Added});
    } else {
      result.holes.push_back({h, states.IdOf(h.x, h.y), EditorHoleKind::Tube});
    }
  }
  for (const layout::Point& h : rods) {
    std::string id = states.IdOf(h.x, h.y);
    // A tie rod a hole edit put in a tube's place is that tube.
    const bool edited = design::EditOf(edits, id) == design::HoleEdit::TieRod;
    result.holes.push_back(
        {h, std::move(id), edited ? EditorHoleKind::Tube : EditorHoleKind::TieRod});
  }
  for (const layout::Point& h : marks.marks.removed)
    result.holes.push_back({h, states.IdOf(h.x, h.y), EditorHoleKind::Tube});
  // Holes added since the layout was calculated.
  for (const design::AddedHole& a : edits.Added) {
    bool known = false;
    for (const EditorHole& h : result.holes) known = known || SamePlace(h.at, a.X, a.Y);
    if (!known) result.holes.push_back({{a.X, a.Y}, {}, EditorHoleKind::Added});
  }
  return result;
}

}  // namespace perfo::jobs
