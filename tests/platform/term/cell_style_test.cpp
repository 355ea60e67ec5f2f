#include "platform/term/cell_style.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>

#include "platform/kit/help_viewer.hpp"
#include "platform/kit/kit.hpp"
#include "platform/kit/screen.hpp"
#include "support/scripted_terminal.hpp"
#include "support/temp_dir.hpp"

namespace perfo::term {
namespace {

TEST(CursesColour, SwapsBlueRedAndCyanBrownKeepsTheBrightHalf) {
  // Blue and red change places because bits 0 and 2 are swapped: 1 becomes 4 and 3 becomes 6. Bit
  // 3, the bright half, stays, so 9 becomes 12.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int dos = 0; dos < 16; ++dos) {
    SCOPED_TRACE(dos);
    EXPECT_EQ(CursesColour(dos), expected[dos]);
  }
}

TEST(LookOf, EveryAttributeShowsItsColoursUnderItsOwnKey) {
  for (ColourDepth depth : {ColourDepth::Sixteen, ColourDepth::Eight}) {
    SCOPED_TRACE(depth == ColourDepth::Sixteen ? "sixteen" : "eight");
    std::set<int> keys;
    for (int attr = 0; attr < 128; ++attr) {
      const CellLook look = LookOf(static_cast<std::uint8_t>(attr), depth);
      const int fg = attr & 15;
      const int bg = attr >> 4;
      ASSERT_GE(look.key, 0);
      ASSERT_LT(look.key, 128);
      keys.insert(look.key);
      EXPECT_EQ(look.bg, CursesColour(bg)) << attr;
      EXPECT_FALSE(look.reverse);
      if (depth == ColourDepth::Sixteen) {
        EXPECT_EQ(look.fg, CursesColour(fg)) << attr;
        EXPECT_FALSE(look.bold);
      } else if (bg == 7 && fg >= 14) {
        // The hot letters on light grey: red.
        EXPECT_EQ(look.fg, CursesColour(4)) << attr;
        EXPECT_FALSE(look.bold || look.underline) << attr;
      } else {
        EXPECT_EQ(look.fg, CursesColour(fg & 7)) << attr;
        EXPECT_EQ(look.bold, fg >= 8) << attr;
      }
      // The same key always means the same colours.
      for (int other = 0; other < attr; ++other) {
        const CellLook o = LookOf(static_cast<std::uint8_t>(other), depth);
        if (o.key == look.key) {
          ASSERT_TRUE(o.fg == look.fg && o.bg == look.bg) << attr << " " << other;
        }
      }
    }
    EXPECT_EQ(keys.size(), depth == ColourDepth::Sixteen ? 128u : 64u);
  }
}

// With eight colours only the bright texts on the dark form of their own
// colour are underlined: they would otherwise be drawn in the background's
// colour, readable only where bold brightens.
TEST(LookOf, EightColoursUnderlineABrightTextOnItsOwnDarkColour) {
  for (int attr = 0; attr < 128; ++attr) {
    const int fg = attr & 15;
    const int bg = attr >> 4;
    SCOPED_TRACE(attr);
    EXPECT_EQ(LookOf(static_cast<std::uint8_t>(attr), ColourDepth::Eight).underline,
              fg >= 8 && (fg & 7) == bg && attr != 127);
    EXPECT_FALSE(LookOf(static_cast<std::uint8_t>(attr), ColourDepth::Sixteen).underline);
  }
  EXPECT_FALSE(LookOf(127, ColourDepth::Eight).underline);  // the menu bar's hot letters: red
  EXPECT_FALSE(LookOf(112, ColourDepth::Eight).underline);  // the menu bar
  EXPECT_FALSE(LookOf(126, ColourDepth::Eight).underline);  // an entry's hot letter
}

// The contrast ratio of two colours of 0..255 (WCAG: relative luminance of
// the sRGB values, (L1 + 0.05) / (L2 + 0.05)).
double Contrast(const std::array<int, 3>& a, const std::array<int, 3>& b) {
  const auto luminance = [](const std::array<int, 3>& c) {
    const auto channel = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c[0]) + 0.7152 * channel(c[1]) + 0.0722 * channel(c[2]);
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every text that must be read on the bars and in the dialogs reads at 3:1
// or more in an eight-colour terminal (its own palette: xterm's here),
// whether bold brightens the colour or not.
TEST(LookOf, EightColourTextsReadAtThreeToOneOrMore) {
  // xterm's sixteen colours, by curses number.
  const std::array<int, 3> xterm[16] = {
      {0, 0, 0},     {205, 0, 0},     {0, 205, 0},     {205, 205, 0},  {0, 0, 238}, {205, 0, 205},
      {0, 205, 205}, {229, 229, 229}, {127, 127, 127}, {255, 0, 0},    {0, 255, 0}, {255, 255, 0},
      {92, 92, 255}, {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
  struct Case {
    const char* name;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"the menu bar's hot letters", 127},
      {"a pull-down's hot letters", 126},
      {"the menu bar and a dialog's text", 112},
      {"a button's hot letter", 30},
      {"a button", 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CellLook look = LookOf(c.attr, ColourDepth::Eight);
    for (const bool brightened : {false, true}) {
      const int fg = look.fg + (brightened && look.bold ? 8 : 0);
      EXPECT_GE(Contrast(xterm[fg], xterm[look.bg]), 3.0) << "bold brightens: " << brightened;
    }
  }
}

TEST(LookOf, BlinkBitIsNotABrightBackground) {
  // 0x9F is 0x1F with the blink bit set, so both are text 15 on background 1.
  EXPECT_EQ(LookOf(0x9F, ColourDepth::Sixteen).key, LookOf(0x1F, ColourDepth::Sixteen).key);
}

TEST(LookOf, MonochromeShowsGreyBackgroundsReversedAndBrightBold) {
  // 112 has the grey background 7, and 25 is the bright text 9 on background 1. Without colours
  // there is no pair to name, so the key is -1.
  EXPECT_TRUE(LookOf(112, ColourDepth::None).reverse);  // dialogs, menu bar
  EXPECT_FALSE(LookOf(25, ColourDepth::None).reverse);  // the input pages
  EXPECT_TRUE(LookOf(25, ColourDepth::None).bold);
  EXPECT_EQ(LookOf(112, ColourDepth::None).key, -1);
}

TEST(DosPaletteEntry, TextModeColoursByCursesNumber) {
  struct Case {
    int curses;
    Rgb1000 rgb;
  };
  // The entries follow the curses order, so 4 is blue and 1 is red. Parts run from 0 to 1000, and
  // brown (3) has only half the green that a plain dark yellow would have.
  const Case cases[] = {
      {0, {0, 0, 0}},           {4, {0, 0, 667}},       {1, {667, 0, 0}},
      {3, {667, 334, 0}},       {6, {0, 667, 667}},     {7, {667, 667, 667}},
      {8, {334, 334, 334}},     {12, {334, 334, 1000}}, {11, {1000, 1000, 334}},
      {15, {1000, 1000, 1000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.curses);
    const Rgb1000 got = DosPaletteEntry(c.curses);
    EXPECT_EQ(got.r, c.rgb.r);
    EXPECT_EQ(got.g, c.rgb.g);
    EXPECT_EQ(got.b, c.rgb.b);
  }
}

TEST(AsciiFallback, LineCharactersOfTheProgramStayReadable) {
  struct Case {
    unsigned char cp437;
    char ascii;
  };
  const Case cases[] = {
      {0xCD, '='}, {0xC4, '-'}, {0xBA, '|'}, {0xB3, '|'}, {0xC9, '+'}, {0xBB, '+'},
      {0xC8, '+'}, {0xBC, '+'}, {0xCB, '+'}, {0xCA, '+'}, {0xC2, '+'}, {0xC1, '+'},
      {0x07, '*'}, {'A', 'A'},  {' ', ' '},  {0xB1, '#'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.cp437));
    EXPECT_EQ(AsciiFallback(kit::Cp437ToUnicode(c.cp437)), c.ascii);
  }
}

// Every mark the kit itself draws (button shadows and focus marks, the menu's
// marker, the help viewer's scroll arrows) has an ASCII form of its own: a
// "?" on the screen would read as a broken character.
TEST(AsciiFallback, TheKitsOwnMarksHaveAnAsciiForm) {
  test::TempDir dir;
  std::string help = "@topic 1\n";
  for (int i = 0; i < 40; ++i) help += "line\n";
  test::WriteFile(dir / "PFG.HLP", help);
  auto expectAsciiForms = [](const char* where, const kit::Screen& s) {
    SCOPED_TRACE(where);
    for (int r = 1; r <= kit::kScreenRows; ++r)
      for (int c = 1; c <= kit::kScreenColumns; ++c)
        EXPECT_NE(AsciiFallback(s.CharAt(r, c)), '?')
            << "row " << r << " column " << c << " U+" << std::hex
            << static_cast<int>(s.CharAt(r, c));
  };
  sys::LocalFiles files;
  kit::ScriptedTerminal term;
  kit::Kit kit{term};
  kit.AddMenuEntry(1, 0, true, U'F', " Files ");
  kit.AddMenuEntry(1, 1, true, U'G', "Get Input Data");
  kit.DrawMenuBar();
  kit.CreateWindow(4, {.rows = 14, .cols = 50, .attr = 112, .border = 2, .shadow = 2});
  kit.ShowWindow(4, 5, 15, 23, 80);
  kit.CreateButton(1, {.row = 10,
                       .col = 9,
                       .attr = 31,
                       .hotAttr = 30,
                       .label = "YES",
                       .hotLetter = U'Y',
                       .helpTopic = 0,
                       .group = 1});
  kit.CreateButton(2, {.row = 10,
                       .col = 36,
                       .attr = 31,
                       .hotAttr = 30,
                       .label = "NO",
                       .hotLetter = U'N',
                       .helpTopic = 0,
                       .group = 1});
  kit.DrawControls();
  term.Press(kit::Key::F10)
      .Check([&](const kit::Screen& s) { expectAsciiForms("dialog and open menu", s); })
      .Press(kit::Key::Escape)
      .Idle();
  EXPECT_EQ(kit.WaitForEvent().kind, kit::EventKind::Idle);
  term.Check([&](const kit::Screen& s) { expectAsciiForms("help viewer", s); })
      .Press(kit::Key::Escape);
  EXPECT_TRUE(kit::ShowHelp(kit, files, 1, dir / "PFG.HLP"));
}

TEST(AsciiFallback, EveryCharacterBecomesPrintableAscii) {
  for (char32_t ch = 0; ch < 0x3000; ++ch) {
    const char a = AsciiFallback(ch);
    // ASSERT stops at the first bad character, where EXPECT could report thousands.
    ASSERT_GE(a, 0x20) << static_cast<int>(ch);
    ASSERT_LT(a, 0x7F) << static_cast<int>(ch);
  }
  EXPECT_EQ(AsciiFallback(U'é'), '?');
}

}  // namespace
}  // namespace perfo::term
