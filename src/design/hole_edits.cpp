#include "design/hole_edits.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace perfo::design {

void ApplyHoleEdit(HoleEdits& edits, std::string_view id, HoleEdit edit) {
  for (std::vector<std::string>* list : {&edits.Plugged, &edits.Removed, &edits.TieRods})
    std::erase(*list, id);
  switch (edit) {
    case HoleEdit::Plug:
      edits.Plugged.emplace_back(id);
      break;
    case HoleEdit::Remove:
      edits.Removed.emplace_back(id);
      break;
    case HoleEdit::TieRod:
      edits.TieRods.emplace_back(id);
      break;
    case HoleEdit::Restore:
      break;
  }
}

std::optional<HoleEdit> EditOf(const HoleEdits& edits, std::string_view id) {
  const auto in = [id](const std::vector<std::string>& list) {
    return std::find(list.begin(), list.end(), id) != list.end();
  };
  if (in(edits.Plugged)) return HoleEdit::Plug;
  if (in(edits.Removed)) return HoleEdit::Remove;
  if (in(edits.TieRods)) return HoleEdit::TieRod;
  return std::nullopt;
}

bool RemoveAddedHole(HoleEdits& edits, double x, double y) {
  return std::erase_if(edits.Added, [&](const AddedHole& a) {
           return std::fabs(a.X - x) < 1e-6 && std::fabs(a.Y - y) < 1e-6;
         }) > 0;
}

}  // namespace perfo::design
