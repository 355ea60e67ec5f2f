// Tools / Edit Single Holes on the scripted terminal: the hole cursor, the edits it
// makes going into the design's side data, Save Input Data keeping them and
// Calculate Pattern applying them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "design/side_file.hpp"
#include "jobs/layout_outputs.hpp"
#include "layout/geometry_record.hpp"
#include "output/pattern_viewer.hpp"
#include "platform/sys/files.hpp"
#include "platform/term/picture/picture.hpp"
#include "shell/commands.hpp"
#include "shell_fixture.hpp"

namespace perfo::shell::test {
namespace {

jobs::HoleStatesResult LayoutStates() {
  jobs::WorkFilesClaim claim = jobs::ClaimWorkFiles(nullptr);
  EXPECT_EQ(claim.outcome, jobs::ClaimOutcome::Claimed);
  return jobs::LastLayoutHoleStates(claim.files);
}

// A 12 in. shell of 3/4 in. tubes in a 14 in. tubesheet, calculated.
void CalculateSmallDesign(ShellFixture& f) {
  ShellState& s = f.shell.state;
  s.edit.page1.TemaClass = 1;
  s.edit.page1.TubesheetOD = 14;
  s.edit.page1.ShellID = 12;
  s.edit.page1.TubeOD = 0.75f;
  s.edit.page1.PatternType = 1;
  s.edit.page2.OffsetMethod = 1;
  s.edit.page2.WindowArea = 1;
  s.edit.page2.PatternStart = 2;
  f.terminal.Press(kit::Key::Enter);  // the results' "Ok"
  f.Command(MenuCode::CalculatePattern);
  ASSERT_GT(s.TubeCount, 0);
}

// Every picture the editor showed, with its panel.
struct Shown {
  std::vector<gfx::Framebuffer> screens;
  std::vector<std::vector<gfx::TextLine>> panels;
  std::string Row(std::size_t picture, int row) const {
    for (const gfx::TextLine& line : panels.at(picture))
      if (line.row == row) return line.text;
    return {};
  }
};
void Record(ShellFixture& f, Shown& shown) {
  f.shell.showPicture = [&](const gfx::Framebuffer& screen, const std::vector<gfx::TextLine>& p) {
    EXPECT_TRUE(f.terminal.suspended);
    shown.screens.push_back(screen);
    shown.panels.push_back(p);
  };
}

// The pixel of a layout point in the whole view of a 14 in. tubesheet.
std::uint8_t PixelAt(const gfx::Framebuffer& screen, double x, double y) {
  const double h = static_cast<float>(14 * 1.005f / 2);
  return screen.PixelAt(static_cast<int>(std::lround((x + h) * 500 / (2 * h))),
                        static_cast<int>(std::lround(479 - (y + h) * 479 / (2 * h))));
}

TEST(EditHoles, EditsGoIntoTheDesignSaveKeepsThemCalculateAppliesThem) {
  ShellFixture f;
  CalculateSmallDesign(f);
  const std::int32_t plain = f.shell.state.TubeCount;
  Shown shown;
  Record(f, shown);
  f.terminal.Type("p").Press(kit::Key::Right).Type("r").Press(kit::Key::Right).Type("t");
  f.terminal.Press(kit::Key::Up).Type("p").Type(" ").Press(kit::Key::Escape);
  f.Command(MenuCode::EditHoles);
  EXPECT_EQ(f.terminal.pending(), 0u);
  EXPECT_FALSE(f.terminal.suspended);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
  ASSERT_EQ(shown.panels.size(), 9u);

  // Each picture's panel names the hole under the cursor by the layout's
  // own tube id at the coordinates it shows.
  const jobs::HoleStatesResult states = LayoutStates();
  ASSERT_TRUE(states);
  std::vector<std::string> ids;
  for (std::size_t i = 0; i < shown.panels.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(shown.Row(i, 1), "Edit Holes");
    const std::string tube = shown.Row(i, 3);
    ASSERT_EQ(tube.rfind("Tube ", 0), 0u) << tube;
    const double x = std::stod(shown.Row(i, 4).substr(2)), y = std::stod(shown.Row(i, 5).substr(2));
    const std::optional<layout::TubeId> id = layout::ParseTubeId(tube.substr(5));
    ASSERT_TRUE(id);
    const std::optional<layout::Point> at = states.states.Numbering().PositionOf(*id);
    ASSERT_TRUE(at);
    EXPECT_NEAR(at->x, x, 6e-5);
    EXPECT_NEAR(at->y, y, 6e-5);
    ids.push_back(tube.substr(5));
  }
  EXPECT_EQ(shown.Row(0, 6), "Tube");
  EXPECT_EQ(shown.Row(1, 6), "Plugged");
  EXPECT_NE(ids[2], ids[1]);
  EXPECT_NE(ids[4], ids[2]);
  EXPECT_NE(ids[6], ids[4]);
  EXPECT_EQ(shown.Row(7, 6), "Plugged");
  EXPECT_EQ(shown.Row(8, 6), "Tube");
  // The plugged hole filled in the plugged colour, where the first picture
  // drew a ring.
  const double px = std::stod(shown.Row(0, 4).substr(2)), py = std::stod(shown.Row(0, 5).substr(2));
  EXPECT_EQ(PixelAt(shown.screens[1], px, py), output::kPluggedColour);
  EXPECT_NE(PixelAt(shown.screens[0], px, py), output::kPluggedColour);

  ASSERT_TRUE(f.shell.state.design.side);
  ASSERT_TRUE(f.shell.state.design.side->holes);
  const design::HoleEdits& edits = *f.shell.state.design.side->holes;
  EXPECT_EQ(edits.Plugged, std::vector<std::string>{ids[0]});
  EXPECT_EQ(edits.Removed, std::vector<std::string>{ids[2]});
  EXPECT_EQ(edits.TieRods, std::vector<std::string>{ids[4]});

  f.shell.state.DataFileName = "JOB.PFG";
  f.Command(MenuCode::SaveInputData);
  const design::SideFileRead saved = design::ReadSideFile("JOB.TOML");
  ASSERT_TRUE(saved.Ok());
  ASSERT_TRUE(saved.data.holes);
  EXPECT_EQ(*saved.data.holes, edits);

  // The results, then the tubes per pass with the edits applied.
  std::string passes;
  f.terminal.Press(kit::Key::Enter);
  f.terminal.Check([&](const kit::Screen& s) { passes = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Enter);
  f.Command(MenuCode::CalculatePattern);
  EXPECT_NE(passes.find("Hole edits: 1 plugged, 1 removed, 1 made tie rods, 0 added"),
            std::string::npos)
      << passes;
  EXPECT_EQ(f.terminal.pending(), 0u);
  EXPECT_EQ(f.shell.state.TubeCount, plain - 2);
  const jobs::HoleStatesResult after = LayoutStates();
  EXPECT_EQ(after.states.PluggedCount(), 1u);
}

TEST(EditHoles, ZoomNumbersAndACursorThatStopsAtTheEdge) {
  ShellFixture f;
  CalculateSmallDesign(f);
  Shown shown;
  Record(f, shown);
  f.terminal.Press(kit::Key::PageUp).Type("+").Type("-").Press(kit::Key::PageDown);
  f.terminal.Press(kit::Key::PageDown).Type("++n");
  for (int i = 0; i < 30; ++i) f.terminal.Press(kit::Key::Up);
  f.terminal.Press(kit::Key::Resize).Press(kit::Key::Escape);
  f.Command(MenuCode::EditHoles);
  ASSERT_EQ(shown.panels.size(), 40u);
  const char* zooms[] = {"Zoom x1", "Zoom x2", "Zoom x4", "Zoom x2",
                         "Zoom x1", "Zoom x1", "Zoom x2", "Zoom x4"};
  for (std::size_t i = 0; i < std::size(zooms); ++i) EXPECT_EQ(shown.Row(i, 8), zooms[i]) << i;
  EXPECT_EQ(shown.Row(0, 22), "");
  // Up runs to the top row, then there is no hole that way.
  double lastY = std::stod(shown.Row(8, 5).substr(2));
  bool stopped = false;
  for (std::size_t i = 9; i < 39; ++i) {
    const double y = std::stod(shown.Row(i, 5).substr(2));
    if (shown.Row(i, 22) == "No hole that way") {
      stopped = true;
      EXPECT_EQ(y, lastY);
    } else {
      EXPECT_FALSE(stopped) << i;
      EXPECT_GT(y, lastY) << i;
    }
    lastY = y;
  }
  EXPECT_TRUE(stopped);
  // The ids are written in the drawing in white once N is pressed.
  const auto whiteInDrawing = [&](std::size_t picture) {
    int n = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 500; ++x) n += shown.screens[picture].PixelAt(x, y) == gfx::kTextColour;
    return n;
  };
  EXPECT_GT(whiteInDrawing(8), whiteInDrawing(7) + 100);
}

// The editor's picture goes through the view's presentation: every picture
// form shows it, the text forms with the panel as terminal text.
TEST(EditHoles, EveryPictureFormShowsTheEditor) {
  ShellFixture f;
  CalculateSmallDesign(f);
  Shown shown;
  Record(f, shown);
  f.terminal.Type("p").Press(kit::Key::Escape);
  f.Command(MenuCode::EditHoles);
  ASSERT_EQ(shown.screens.size(), 2u);
  const std::string tube = shown.Row(1, 3);
  term::TerminalCapabilities caps;
  caps.columns = 100;
  caps.rows = 40;
  caps.cellWidth = 8;
  caps.cellHeight = 16;
  struct Case {
    const char* name;
    term::PictureForm form;
    const char* mark;  // what the picture's bytes hold
  };
  const Case cases[] = {
      {"kitty", term::PictureForm::Kitty, "\x1b_G"},
      {"sixel", term::PictureForm::Sixel, "\x1bP"},
      {"braille", term::PictureForm::Braille, "Edit Holes"},
      {"blocks", term::PictureForm::Blocks, "Edit Holes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sys::Result<std::string> text =
        term::PictureText(shown.screens[1], c.form, caps, shown.panels[1]);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(c.mark), std::string::npos);
    if (c.form == term::PictureForm::Braille || c.form == term::PictureForm::Blocks) {
      EXPECT_NE(text->find(tube), std::string::npos) << tube;
      EXPECT_NE(text->find("Plugged"), std::string::npos);
    }
  }
}

TEST(EditHoles, WithoutALayoutTheErrorAndTheDesignUnchanged) {
  ShellFixture f;
  bool report = false;
  f.terminal.Check([&](const kit::Screen& s) {
    report = Trim(DialogRow(s, 2)) == "ERROR (53): File Not Found" && !f.terminal.suspended;
  });
  f.terminal.Press(kit::Key::Enter);
  bool shown = false;
  f.shell.showPicture = [&](const gfx::Framebuffer&, const std::vector<gfx::TextLine>&) {
    shown = true;
  };
  f.Command(MenuCode::EditHoles);
  EXPECT_TRUE(report);
  EXPECT_FALSE(shown);
  EXPECT_FALSE(f.shell.state.design.side);
  EXPECT_EQ(f.shell.kit.TopWindow(), kPage1Window);
}

// From the Tools menu by its hot letter; F1 shows the help topic on the
// window screen and the picture comes back.
TEST(EditHoles, PickedByItsHotLetterWithItsHelpTopic) {
  ShellFixture f;
  f.shell.helpDirectories = {std::string(PERFO_SOURCE_DIR) + "/data"};
  CalculateSmallDesign(f);
  Shown shown;
  Record(f, shown);
  std::string help;
  f.terminal.Alt(U't').Type("g").Press(kit::Key::F1);
  f.terminal.Check([&](const kit::Screen& s) { help = s.Text(1, 1, 25, 80); });
  f.terminal.Press(kit::Key::Escape).Press(kit::Key::Escape);
  f.RunToExit();
  EXPECT_NE(help.find(" Edit Single Holes "), std::string::npos) << help;
  EXPECT_EQ(shown.panels.size(), 2u);
  EXPECT_EQ(f.terminal.pending(), 0u);
}

}  // namespace
}  // namespace perfo::shell::test
