// The braille form and the coloured blanks as a real terminal emulator
// (libvterm) shows them: the cursor moves, colours and symbols land on the
// cells meant, the screen is black, and the panel is readable text at
// column 65.

#include <gtest/gtest.h>

#include <vector>

#include "platform/term/picture/picture.hpp"
#include "support/temp_dir.hpp"
#include "support/vterm_session.hpp"

namespace perfo::term {
namespace {

// The emulator's palette index of a VGA colour number (red and blue, cyan
// and brown swap places).
int AnsiIndex(int vga) {
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kAnsi[vga & 7] + (vga & 8);
}

TEST(BraillePicture, ShowsInATerminalEmulator) {
  perfo::test::TempDir dir;
  gfx::Framebuffer fb;
  fb.SetMode(gfx::GraphicsMode::Vga640x480);
  fb.SetViewport(0, 0, 500, 479, 1);
  fb.Line(0, 240, 500, 240, 12, gfx::kSolidLine);  // light red across
  fb.Line(100, 0, 100, 479, 9, gfx::kSolidLine);   // light blue down
  const std::vector<gfx::TextLine> panel = {
      {1, 65, "Perfograph"}, {18, 65, " 0 "}, {24, 65, "Press Any Key"}};
  TerminalCapabilities caps;  // 80 x 25, no graphics
  const sys::Result<std::string> text = PictureText(fb, PictureForm::Braille, caps, panel);
  ASSERT_TRUE(text);
  perfo::test::WriteFile(dir / "picture.txt", *text);

  perfo::test::VtermSession session;
  ASSERT_TRUE(session.Start({"/bin/cat", dir / "picture.txt"}));
  ASSERT_TRUE(session.WaitForTextAt(24, 65, "Press Any Key"));
  session.WaitForQuiet(50);
  EXPECT_TRUE(session.WaitForTextAt(1, 65, "Perfograph"));
  EXPECT_TRUE(session.WaitForTextAt(18, 65, " 0 "));
  // The drawing: rows 1 to 24, columns left of the panel.
  int redCells = 0, blueCells = 0, redRow = 0, blueColumn = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const char32_t ch = session.CellChar(row, col);
      if (ch < 0x2800 || ch > 0x28FF) continue;
      EXPECT_LE(row, 24);
      EXPECT_LT(col, 65);
      if (ch == 0x2800) continue;
      const int fg = session.CellFg(row, col);
      if (fg == AnsiIndex(12)) {
        ++redCells;
        redRow = row;
      }
      if (fg == AnsiIndex(9)) {
        ++blueCells;
        blueColumn = col;
      }
    }
  // The picture is scaled by 0.2 (480 pixels to 96 dots). The red line
  // crosses the drawing on one row; the blue one runs down all 24 rows in
  // one column (less the cell where the red one wins).
  EXPECT_GE(redCells, 40);
  EXPECT_NEAR(redRow, 12.5, 1.0);
  EXPECT_GE(blueCells, 23);
  EXPECT_NEAR(blueColumn, 1 + 100 * 0.2 / 2, 1.0);  // scaled by 0.2, two dots a cell
  // Black behind the drawing, the blanks and the panel, whatever the
  // terminal's own background.
  for (const auto& [row, col] : {std::pair{1, 1}, std::pair{25, 1}, std::pair{1, 65},
                                 std::pair{12, 70}, std::pair{24, 79}}) {
    SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
    EXPECT_EQ(session.CellBg(row, col), 0);
  }
  EXPECT_EQ(session.CellFg(1, 65), 7);
}

// Outside a UTF-8 locale: one blank a cell, on the colour of its block of
// pixels, in bytes every terminal takes.
TEST(BlockPicture, ShowsInATerminalEmulator) {
  perfo::test::TempDir dir;
  gfx::Framebuffer fb;
  fb.SetMode(gfx::GraphicsMode::Vga640x480);
  fb.SetViewport(0, 0, 500, 479, 1);
  fb.Line(0, 240, 500, 240, 12, gfx::kSolidLine);  // light red across
  fb.Line(100, 0, 100, 479, 9, gfx::kSolidLine);   // light blue down
  const std::vector<gfx::TextLine> panel = {{1, 65, "Perfograph"}, {24, 65, "Press Any Key"}};
  TerminalCapabilities caps;
  caps.unicode = false;
  ASSERT_EQ(BestForm(caps), PictureForm::Blocks);
  const sys::Result<std::string> text = PictureText(fb, PictureForm::Blocks, caps, panel);
  ASSERT_TRUE(text);
  for (char c : *text) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
  perfo::test::WriteFile(dir / "picture.txt", *text);

  perfo::test::VtermSession session;
  ASSERT_TRUE(session.Start({"/bin/cat", dir / "picture.txt"}));
  ASSERT_TRUE(session.WaitForTextAt(24, 65, "Press Any Key"));
  session.WaitForQuiet(50);
  int redCells = 0, blueCells = 0, redRow = 0, blueColumn = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      if (col < 65) {
        EXPECT_EQ(session.CellChar(row, col), U' ');
      }
      const int bg = session.CellBg(row, col);
      if (bg != 0) {
        EXPECT_LE(row, 24);
        EXPECT_LT(col, 65);
      }
      if (bg == AnsiIndex(12)) {
        ++redCells;
        redRow = row;
      }
      if (bg == AnsiIndex(9)) {
        ++blueCells;
        blueColumn = col;
      }
    }
  // Scaled by 0.05: 480 pixels to 24 cells, two rows of pixels to a column.
  EXPECT_GE(redCells, 20);
  EXPECT_NEAR(redRow, 12.5, 1.0);
  EXPECT_GE(blueCells, 23);
  EXPECT_NEAR(blueColumn, 1 + 100 * 0.05 * 2, 1.0);
}

}  // namespace
}  // namespace perfo::term
