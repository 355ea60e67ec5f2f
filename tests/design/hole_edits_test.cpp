#include "design/hole_edits.hpp"

#include <gtest/gtest.h>

namespace perfo::design {
namespace {

// One edit a tube: a later edit replaces the earlier, Restore takes it back,
// the other tubes' edits stay in their order.
TEST(ApplyHoleEdit, OneEditATubeTheLaterReplacing) {
  HoleEdits edits;
  edits.Plugged = {"1-1", "2-2"};
  edits.Removed = {"3-3"};
  edits.Added = {{1.25, -3.5}};
  struct Case {
    const char* id;
    HoleEdit edit;
    std::vector<std::string> plugged, removed, tieRods;
  };
  const Case cases[] = {
      {"4-4", HoleEdit::Plug, {"1-1", "2-2", "4-4"}, {"3-3"}, {}},
      {"1-1", HoleEdit::Remove, {"2-2", "4-4"}, {"3-3", "1-1"}, {}},
      {"3-3", HoleEdit::TieRod, {"2-2", "4-4"}, {"1-1"}, {"3-3"}},
      {"3-3", HoleEdit::Restore, {"2-2", "4-4"}, {"1-1"}, {}},
      {"9-9", HoleEdit::Restore, {"2-2", "4-4"}, {"1-1"}, {}},
      {"2-2", HoleEdit::Plug, {"4-4", "2-2"}, {"1-1"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id) + " " + std::to_string(static_cast<int>(c.edit)));
    ApplyHoleEdit(edits, c.id, c.edit);
    EXPECT_EQ(edits.Plugged, c.plugged);
    EXPECT_EQ(edits.Removed, c.removed);
    EXPECT_EQ(edits.TieRods, c.tieRods);
    EXPECT_EQ(EditOf(edits, c.id),
              c.edit == HoleEdit::Restore ? std::nullopt : std::optional<HoleEdit>(c.edit));
    EXPECT_EQ(edits.Added.size(), 1u);
  }
}

TEST(RemoveAddedHole, WithinAMillionthOfAnInch) {
  HoleEdits edits;
  edits.Added = {{1.25, -3.5}, {2, 2}};
  EXPECT_FALSE(RemoveAddedHole(edits, 1.25, -3.49));
  EXPECT_TRUE(RemoveAddedHole(edits, 1.2500004, -3.5));
  ASSERT_EQ(edits.Added.size(), 1u);
  EXPECT_EQ(edits.Added.front(), (AddedHole{2, 2}));
}

}  // namespace
}  // namespace perfo::design
