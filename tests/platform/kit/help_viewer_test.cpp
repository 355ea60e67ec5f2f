/*
 * Checks that ShowHelp finds one numbered topic in a help file, shows it in a window and returns
 * when Esc arrives. A test writes its own help file, queues keys and screen checks on the scripted
 * terminal, and calls ShowHelp last, since that call itself consumes the script. A check runs when
 * the script reaches it, so its place among the keys decides which screen it sees.
 */
#include "platform/kit/help_viewer.hpp"

#include <gtest/gtest.h>

#include "platform/kit/kit.hpp"
#include "support/scripted_terminal.hpp"
#include "support/temp_dir.hpp"

namespace perfo::kit {
namespace {

class HelpViewerTest : public ::testing::Test {
 protected:
  std::string Screenful(const Screen& s) { return s.Text(1, 1, kScreenRows, kScreenColumns); }
  test::TempDir dir;
  sys::LocalFiles files;
  ScriptedTerminal term;
  // Built from term, so term has to stay declared above it: members are initialised in order of
  // declaration.
  Kit kit{term};
};

TEST_F(HelpViewerTest, MissingFileOrTopicShowsNothing) {
  kit.ClearScreen(16);
  const Screen before = kit.screen();
  // Counting presents as well as comparing screens also catches a window that is drawn and taken
  // away again.
  const int presents = term.presentCount();
  test::WriteFile(dir / "PFG.HLP", "@topic 1\r\nTEMA class\r\n");
  EXPECT_FALSE(ShowHelp(kit, files, 1, dir / "MISSING.HLP"));
  EXPECT_FALSE(ShowHelp(kit, files, 2, dir / "PFG.HLP"));
  EXPECT_FALSE(ShowHelp(kit, files, 0, dir / "PFG.HLP"));
  EXPECT_EQ(term.presentCount(), presents);
  EXPECT_EQ(kit.screen(), before);
}

TEST_F(HelpViewerTest, ShowsOneTopicUntilEsc) {
  test::WriteFile(dir / "PFG.HLP",
                  "comment before the first topic\n"
                  "@topic 4\n@title Number of Bolt Holes\nHow many bolt holes.\n"
                  "@topic 5\nDiameter of the bolt holes.\n");
  term.Check([this](const Screen& s) {
    const std::string all = Screenful(s);
    EXPECT_NE(all.find("Number of Bolt Holes"), std::string::npos);
    EXPECT_NE(all.find("How many bolt holes."), std::string::npos);
    EXPECT_EQ(all.find("Diameter"), std::string::npos);
    EXPECT_EQ(all.find("comment"), std::string::npos);
  });
  // Enter must not end the viewer: if it did, Escape would be left over and pending() would be 1.
  term.Press(Key::Enter).Press(Key::Escape);
  EXPECT_TRUE(ShowHelp(kit, files, 4, dir / "PFG.HLP"));
  EXPECT_EQ(term.pending(), 0u);
  EXPECT_FALSE(kit.IsOpen(kHelpWindow));
}

TEST_F(HelpViewerTest, LongTopicScrolls) {
  std::string text = "@topic 16\n";
  for (int i = 1; i <= 40; ++i) text += "line " + std::to_string(i) + "\n";
  test::WriteFile(dir / "PFG.HLP", text);
  term.Check([this](const Screen& s) {
    EXPECT_NE(Screenful(s).find("line 1 "), std::string::npos);
    EXPECT_EQ(Screenful(s).find("line 40"), std::string::npos);
  });
  term.Press(Key::End).Check([this](const Screen& s) {
    EXPECT_NE(Screenful(s).find("line 40"), std::string::npos);
    EXPECT_EQ(Screenful(s).find("line 1 "), std::string::npos);
  });
  term.Press(Key::Escape);
  EXPECT_TRUE(ShowHelp(kit, files, 16, dir / "PFG.HLP"));
}

// The help file comes from the current directory, which may be anyone's: no
// byte of it reaches the screen as a control character.
TEST_F(HelpViewerTest, ControlBytesOfTheFileShowAsVisibleSigns) {
  // The literals are split after \x9b because the hex escape would otherwise take the digits 3 and
  // 1 with it. The bytes c2 9b are the UTF-8 form of U+009B; the lone 9b is not valid UTF-8.
  test::WriteFile(dir / "PFG.HLP",
                  "@topic 3\n@title T\x1b]0;title\x07\n"
                  "a\x1b[2J b\x9b" "31m c\xc2\x9b" "32m d\x7f e\x08\x0d\x0c\x05 f\n");
  term.Check([](const Screen& s) {
    int seen = 0;
    for (int r = 1; r <= kScreenRows; ++r) {
      for (int c = 1; c <= kScreenColumns; ++c) {
        const char32_t ch = s.CharAt(r, c);
        EXPECT_FALSE(ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) << "row " << r << " column " << c;
        if (ch == VisibleChar(0x1B)) ++seen;
      }
    }
    EXPECT_EQ(seen, 2);  // the title's and the text's
  });
  term.Press(Key::Escape);
  EXPECT_TRUE(ShowHelp(kit, files, 3, dir / "PFG.HLP"));
}

}  // namespace
}  // namespace perfo::kit
