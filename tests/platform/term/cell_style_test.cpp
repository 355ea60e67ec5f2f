#include "platform/term/cell_style.hpp"

#include <gtest/gtest.h>

#include <set>

#include "platform/kit/screen.hpp"

namespace perfo::term {
namespace {

TEST(CursesColour, SwapsBlueRedAndCyanBrownKeepsTheBrightHalf) {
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

TEST(LookOf, BlinkBitIsNotABrightBackground) {
  EXPECT_EQ(LookOf(0x9F, ColourDepth::Sixteen).key, LookOf(0x1F, ColourDepth::Sixteen).key);
}

TEST(LookOf, MonochromeShowsGreyBackgroundsReversedAndBrightBold) {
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

TEST(AsciiFallback, EveryCharacterBecomesPrintableAscii) {
  for (char32_t ch = 0; ch < 0x3000; ++ch) {
    const char a = AsciiFallback(ch);
    ASSERT_GE(a, 0x20) << static_cast<int>(ch);
    ASSERT_LT(a, 0x7F) << static_cast<int>(ch);
  }
  EXPECT_EQ(AsciiFallback(U'é'), '?');
}

}  // namespace
}  // namespace perfo::term
