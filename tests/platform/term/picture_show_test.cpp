#include <gtest/gtest.h>
#include <unistd.h>

#include <vector>

#include "platform/kit/console.hpp"
#include "platform/term/picture/braille.hpp"
#include "platform/term/picture/picture.hpp"
#include "platform/term/picture_test_support.hpp"

namespace perfo::term {
namespace {

const std::vector<gfx::TextLine> kPanel = {{1, 65, "Perfograph"}, {24, 65, "Press Any Key"}};

TerminalCapabilities Caps(bool sixel, bool kitty, int columns, int rows, int cellW, int cellH) {
  TerminalCapabilities c;
  c.sixel = sixel;
  c.kitty = kitty;
  c.columns = columns;
  c.rows = rows;
  c.cellWidth = cellW;
  c.cellHeight = cellH;
  return c;
}

// The last SGR sequence (ESC [ ... m) before `end`.
std::string LastColoursBefore(const std::string& text, std::size_t end) {
  std::string last;
  for (std::size_t at = text.find("\x1b["); at < end; at = text.find("\x1b[", at + 1)) {
    std::size_t k = at + 2;
    while (k < text.size() && ((text[k] >= '0' && text[k] <= '9') || text[k] == ';')) ++k;
    if (k < text.size() && text[k] == 'm') last = text.substr(at, k + 1 - at);
  }
  return last;
}

// The raster size a sixel stream announces.
std::pair<int, int> SixelSize(const std::string& text) {
  const std::size_t at = text.find("\"1;1;");
  int w = 0, h = 0;
  if (at != std::string::npos) std::sscanf(text.c_str() + at + 5, "%d;%d", &w, &h);
  return {w, h};
}

TEST(BestForm, KittyThenSixelThenBraille) {
  EXPECT_EQ(BestForm(Caps(true, true, 80, 25, 8, 16)), PictureForm::Kitty);
  EXPECT_EQ(BestForm(Caps(true, false, 80, 25, 8, 16)), PictureForm::Sixel);
  EXPECT_EQ(BestForm(Caps(false, false, 80, 25, 8, 16)), PictureForm::Braille);
  TerminalCapabilities ascii = Caps(false, false, 80, 25, 8, 16);
  ascii.unicode = false;
  EXPECT_EQ(BestForm(ascii), PictureForm::Blocks);
}

TEST(PictureText, TheGraphicsScreenIsBlackInEveryForm) {
  const gfx::Framebuffer fb = test::TestScreen(gfx::GraphicsMode::Vga640x480);
  for (PictureForm form :
       {PictureForm::Kitty, PictureForm::Sixel, PictureForm::Braille, PictureForm::Blocks}) {
    SCOPED_TRACE(static_cast<int>(form));
    const sys::Result<std::string> text =
        PictureText(fb, form, Caps(false, false, 80, 25, 8, 16), kPanel);
    ASSERT_TRUE(text);
    // White on black before the screen is cleared, and again before the
    // panel's text.
    EXPECT_EQ(text->rfind(std::string(kGraphicsColours) + "\x1b[2J", 0), 0u);
    const std::size_t panel = text->find("\x1b[1;65HPerfograph");
    ASSERT_NE(panel, std::string::npos);
    EXPECT_EQ(LastColoursBefore(*text, panel), kGraphicsColours);
  }
}

TEST(PictureText, ASmallWindowGetsTheRequestForALargerOne) {
  const gfx::Framebuffer fb = test::TestScreen(gfx::GraphicsMode::Vga640x480);
  for (const auto& [columns, rows] : {std::pair{79, 25}, std::pair{80, 24}, std::pair{40, 10}}) {
    SCOPED_TRACE(std::to_string(columns) + " x " + std::to_string(rows));
    const sys::Result<std::string> text =
        PictureText(fb, PictureForm::Sixel, Caps(true, false, columns, rows, 8, 16), kPanel);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find("Please make this window larger:"), std::string::npos);
    EXPECT_NE(text->find("this window has " + std::to_string(columns) + " x " +
                         std::to_string(rows) + "."),
              std::string::npos);
    EXPECT_EQ(text->find("\x1bP"), std::string::npos);                 // no picture
    EXPECT_EQ(text->find("\x1b[1;65HPerfograph"), std::string::npos);  // no panel
  }
}

TEST(PictureText, PlacesThePictureAndPanel) {
  struct Case {
    const char* name;
    gfx::GraphicsMode mode;
    TerminalCapabilities caps;
    int width, height;  // of the sixel picture
    bool panelAsText;
  };
  const Case cases[] = {
      {"whole screen fits 1:1", gfx::GraphicsMode::Vga640x480, Caps(true, false, 80, 31, 8, 16),
       640, 480, false},
      {"room for twice the size", gfx::GraphicsMode::Vga640x480, Caps(true, false, 80, 31, 16, 32),
       1280, 960, false},
      {"cell size unknown: 1:1", gfx::GraphicsMode::Vga640x480, Caps(true, false, 80, 25, 0, 0),
       640, 480, false},
      {"640 x 200 stretched to its display", gfx::GraphicsMode::Ega640x200,
       Caps(true, false, 80, 31, 8, 16), 640, 480, false},
      // 64 x 24 cells of 6 x 13 pixels: 384 x 312 for 512 x 480 pixels.
      {"small window: the drawing scaled", gfx::GraphicsMode::Vga640x480,
       Caps(true, false, 80, 25, 6, 13), 332, 312, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const gfx::Framebuffer fb = test::TestScreen(c.mode);
    const sys::Result<std::string> text = PictureText(fb, PictureForm::Sixel, c.caps, kPanel);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->rfind(std::string(kGraphicsColours) + "\x1b[2J\x1b[H\x1b[?25l", 0), 0u);
    EXPECT_EQ(SixelSize(*text), std::make_pair(c.width, c.height));
    EXPECT_EQ(text->find("\x1b[1;65HPerfograph") != std::string::npos, c.panelAsText);
    EXPECT_EQ(text->find("\x1b[24;65HPress Any Key") != std::string::npos, c.panelAsText);
  }
}

TEST(PictureText, BrailleKeepsThePanelAsText) {
  const gfx::Framebuffer fb = test::TestScreen(gfx::GraphicsMode::Vga640x480);
  const sys::Result<std::string> text =
      PictureText(fb, PictureForm::Braille, Caps(false, false, 80, 25, 0, 0), kPanel);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("\x1b[1;65HPerfograph"), std::string::npos);
  EXPECT_NE(text->find("\x1b[24;65HPress Any Key"), std::string::npos);
  EXPECT_NE(text->find("\xe2\xa0"), std::string::npos);  // braille symbols
  EXPECT_EQ(text->find("\x1bP"), std::string::npos);
  // Rows 1 to 24 of the drawing, after the blank screen; nothing on the
  // last row.
  const std::string drawing = text->substr(text->rfind("\x1b[H"));
  EXPECT_NE(drawing.find("\x1b[24;1H"), std::string::npos);
  EXPECT_EQ(drawing.find("\x1b[25;1H"), std::string::npos);
}

TEST(ShowPicture, WritesToTheTerminal) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  gfx::Framebuffer fb;
  fb.SetMode(gfx::GraphicsMode::Cga320x200);
  fb.Text(1, 1, "x");
  ASSERT_TRUE(ShowPicture(fds[1], fb, Caps(false, true, 80, 25, 8, 16), kPanel));
  ASSERT_TRUE(EndPicture(fds[1], Caps(false, true, 80, 25, 8, 16)));
  ::close(fds[1]);
  std::string written;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
    written.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  EXPECT_NE(written.find("\x1b_Ga=T,f=100,"), std::string::npos);
  const std::string end = EndPictureText(Caps(false, true, 80, 25, 8, 16));
  EXPECT_EQ(written.substr(written.size() - end.size()), end);
  EXPECT_FALSE(ShowPicture(-1, fb, Caps(false, false, 80, 25, 8, 16), kPanel));
}

// The kitty delete goes only to a terminal that answered the kitty query:
// any other shows it as text (tmux as the pane's title).
TEST(EndPictureText, DeletesKittyPicturesOnlyWhereKittyWasFound) {
  struct Case {
    const char* name;
    bool sixel, kitty;
  };
  for (const Case& c :
       {Case{"kitty", false, true}, Case{"sixel", true, false}, Case{"neither", false, false}}) {
    SCOPED_TRACE(c.name);
    const std::string end = EndPictureText(Caps(c.sixel, c.kitty, 80, 25, 8, 16));
    EXPECT_EQ(end.find("\x1b_G") != std::string::npos, c.kitty) << end;
    EXPECT_NE(end.find("\x1b[0m\x1b[2J"), std::string::npos);
  }
}

// Every cell of the window is written blank in black before the picture,
// and the panel's lines carry the colours: no cell is left to the
// terminal's own background.
TEST(PictureText, WritesEveryCellOnBlack) {
  const gfx::Framebuffer fb = test::TestScreen(gfx::GraphicsMode::Vga640x480);
  struct Case {
    const char* name;
    PictureForm form;
    TerminalCapabilities caps;
  };
  const Case cases[] = {
      {"braille", PictureForm::Braille, Caps(false, false, 80, 25, 0, 0)},
      {"blocks", PictureForm::Blocks, Caps(false, false, 100, 30, 8, 16)},
      {"sixel", PictureForm::Sixel, Caps(true, false, 100, 32, 8, 16)},
      {"kitty", PictureForm::Kitty, Caps(false, true, 100, 32, 8, 16)},
      {"a window too small", PictureForm::Braille, Caps(false, false, 60, 20, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const sys::Result<std::string> text = PictureText(fb, c.form, c.caps, kPanel);
    ASSERT_TRUE(text);
    ASSERT_EQ(text->rfind(kGraphicsColours, 0), 0u);
    const std::string blanks(static_cast<std::size_t>(c.caps.columns), ' ');
    std::size_t at = 0;
    for (int row = 1; row <= c.caps.rows; ++row) {
      SCOPED_TRACE(row);
      at = text->find("\x1b[" + std::to_string(row) + ";1H" + blanks, at);
      ASSERT_NE(at, std::string::npos);
    }
    // Nothing else sets colours before the blank rows are written.
    EXPECT_EQ(text->find("\x1b[", 1), text->find("\x1b[2J"));
    // The text pictures write the panel as text, in the picture's colours.
    const bool asText = c.form == PictureForm::Braille || c.form == PictureForm::Blocks;
    if (asText && c.caps.columns >= 80) {
      EXPECT_NE(text->find(std::string(kGraphicsColours) + "\x1b[1;65HPerfograph"),
                std::string::npos);
    }
  }
}

class RecordingTerminal final : public kit::Console {
 public:
  void Suspend() override {}
  void Resume() override {}
  bool CanShowGraphics() const override { return true; }
  void WriteRaw(std::string_view text) override { written += text; }
  std::string ReadRaw(int) override {
    // A sixel terminal of 80 x 31 cells of 8 x 16 pixels, asked once.
    if (answered || written.find(kDeviceAttributesQuery) == std::string::npos) return {};
    answered = true;
    return "\x1b[6;16;8t\x1b[8;31;80t\x1b[?63;4c";
  }
  kit::InputEvent WaitForKey(kit::KeyWait) override {
    waitedAfter = written.size();
    return kit::InputEvent::KeyPress(kit::Key::Enter);
  }
  std::string written;
  bool answered = false;
  std::size_t waitedAfter = 0;
};

TEST(ShowPicture, ThroughTheKitTerminal) {
  const gfx::Framebuffer fb = test::TestScreen(gfx::GraphicsMode::Vga640x480);
  const TerminalCapabilities caps = Caps(true, false, 80, 31, 8, 16);
  RecordingTerminal terminal;
  ASSERT_TRUE(ShowPicture(terminal, fb, caps, kPanel));
  EXPECT_EQ(terminal.written, *PictureText(fb, PictureForm::Sixel, caps, kPanel));
  EXPECT_EQ(terminal.written.find('\n'), std::string::npos);
  terminal.written.clear();
  EndPicture(terminal, caps);
  EXPECT_EQ(terminal.written, EndPictureText(caps));
}

TEST(ShowPictureUntilKey, AsksShowsWaitsAndEnds) {
  const gfx::Framebuffer fb = test::TestScreen(gfx::GraphicsMode::Vga640x480);
  RecordingTerminal terminal;
  ASSERT_TRUE(ShowPictureUntilKey(terminal, -1, fb, kPanel));
  const std::string picture =
      *PictureText(fb, PictureForm::Sixel, Caps(true, false, 80, 31, 8, 16), kPanel);
  const std::size_t shownAt = terminal.written.find(picture);
  ASSERT_NE(shownAt, std::string::npos);
  EXPECT_EQ(terminal.written.rfind(kDeviceAttributesQuery, shownAt) + kDeviceAttributesQuery.size(),
            shownAt);
  EXPECT_EQ(terminal.waitedAfter, shownAt + picture.size());
  EXPECT_EQ(terminal.written.substr(terminal.waitedAfter),
            EndPictureText(Caps(true, false, 80, 31, 8, 16)));
}

}  // namespace
}  // namespace perfo::term
