#include "platform/kit/file_selector.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/kit/kit.hpp"
#include "support/scripted_terminal.hpp"
#include "support/temp_dir.hpp"

namespace perfo::kit {
namespace {

namespace fs = std::filesystem;

TEST(MatchesMask, WithoutRegardToCase) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  const Case cases[] = {
      {"JOB.PFG", "*.PFG", true},      {"job.pfg", "*.PFG", true}, {"Job.Pfg", "*.pfg", true},
      {"JOB.PFG.BAK", "*.PFG", false}, {"JOBPFG", "*.PFG", false}, {"A1.DXF", "A?.DXF", true},
      {"A12.DXF", "A?.DXF", false},    {"README", "*.*", true},    {"x.pfg", "*", true},
      {"pfg", "*.PFG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " ~ " + c.mask);
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches);
  }
}

class FileSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A.PFG", "b.pfg", "Mixed.Pfg", "note.txt", ".hidden.pfg"}) {
      test::WriteFile(dir / name, "0\r\n");
    }
    fs::create_directory(dir / "Sub");
    test::WriteFile(dir / "Sub/inner.PFG", "0\r\n");
    here = fs::current_path().native();
  }
  std::string Path(const std::string& name) { return (fs::path(here) / name).native(); }

  test::TempDir dir;
  std::string here;
  sys::LocalFiles files;
  ScriptedTerminal term;
  Kit kit{term};
};

TEST_F(FileSelectorTest, ListsDirectoriesThenMatchingFilesInAnyCase) {
  std::vector<std::string> names;
  for (const DirectoryEntry& e : ListDirectory(files, here, "*.PFG")) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"..", "Sub", "A.PFG", "b.pfg", "Mixed.Pfg"}));
}

// A directory reader whose directories cannot be read.
class UnreadableDirectories final : public sys::DirectoryReader {
 public:
  sys::Result<std::vector<DirectoryEntry>> List(const std::string&) override {
    return sys::Unexpected(sys::ErrorCode::PermissionDenied);
  }
  bool IsDirectory(const std::string&) override { return true; }
  std::string CurrentDirectory() override { return "/locked/away"; }
};

TEST(ListDirectory, AnUnreadableDirectoryListsOnlyTheWayOut) {
  UnreadableDirectories files;
  const std::vector<DirectoryEntry> entries = ListDirectory(files, "/locked/away", "*.PFG");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "..");
  EXPECT_TRUE(entries[0].directory);
  EXPECT_TRUE(ListDirectory(files, "/", "*.PFG").empty());
}

TEST_F(FileSelectorTest, TypedNameReplacesTheMaskAndIsChosen) {
  kit.SetEnterKey(EnterKey::Report);
  term.Check([](const Screen& s) {
    const std::string all = s.Text(1, 1, kScreenRows, kScreenColumns);
    EXPECT_NE(all.find("Get Input Data File"), std::string::npos);
    EXPECT_NE(all.find("*.PFG"), std::string::npos);
    EXPECT_NE(all.find("Sub/"), std::string::npos);
    EXPECT_NE(all.find("Mixed.Pfg"), std::string::npos);
    EXPECT_EQ(all.find("note.txt"), std::string::npos);
    EXPECT_EQ(all.find(".hidden"), std::string::npos);
  });
  term.Type("new.pfg").Press(Key::Enter);
  EXPECT_EQ(SelectFile(kit, files, "Get Input Data File", "*.PFG"), Path("new.pfg"));
  EXPECT_EQ(kit.enterKey(), EnterKey::Report);
  EXPECT_FALSE(kit.IsOpen(kFileSelectorWindow));
}

TEST_F(FileSelectorTest, WalksIntoADirectoryAndChoosesFromTheList) {
  // Name field, then down into the list: "..", "Sub".
  term.Press(Key::Down).Press(Key::Down).Press(Key::Enter);
  term.Check([](const Screen& s) {
    EXPECT_NE(s.Text(1, 1, kScreenRows, kScreenColumns).find("inner.PFG"), std::string::npos);
  });
  term.Press(Key::Down).Press(Key::Enter);
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path("Sub/inner.PFG"));
}

TEST_F(FileSelectorTest, AnotherMaskListsOtherFiles) {
  term.Type("*.txt").Press(Key::Enter);
  term.Check([](const Screen& s) {
    const std::string all = s.Text(1, 1, kScreenRows, kScreenColumns);
    EXPECT_NE(all.find("note.txt"), std::string::npos);
    EXPECT_EQ(all.find("b.pfg"), std::string::npos);
  });
  term.Type("Sub/*.pfg").Press(Key::Enter).Type("inner.PFG").Press(Key::Enter);
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path("Sub/inner.PFG"));
}

TEST_F(FileSelectorTest, TypedPathsAreTakenApartWithoutTheFileSystem) {
  struct Case {
    const char* name;
    const char* typed;
    std::string chosen;
  };
  const Case cases[] = {
      {"up and down again", "Sub/../b.pfg", "b.pfg"},
      {"dots and doubled slashes", "./Sub//./inner.PFG", "Sub/inner.PFG"},
      {"a directory with a trailing slash, then a name", "Sub/", "Sub/x.pfg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    term.Type(c.typed).Press(Key::Enter);
    if (std::string(c.typed).back() == '/') term.Type("x.pfg").Press(Key::Enter);
    EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path(c.chosen));
    kit.fileSelectorDirectory().clear();
  }
  // Above the root there is only the root.
  term.Type("/../../etc/../x.pfg").Press(Key::Enter);
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), "/x.pfg");
}

TEST_F(FileSelectorTest, ClickOnTheNameFieldGivesItTheFocusAndTypingReplacesTheMask) {
  // The dialog is centred: its name field starts at screen row 6, column 18.
  term.Press(Key::Tab).Click(6, 20).Type("new.pfg").Press(Key::Enter).Press(Key::Escape);
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path("new.pfg"));
}

TEST_F(FileSelectorTest, ClickInALongNameFieldPutsTheCaretUnderThePointer) {
  // 60 characters: the 50-wide field shows the last 49 and the caret, so the
  // field's first cell (column 18) shows character 12, an "x".
  const std::string name = std::string(11, 'a') + std::string(45, 'x') + ".pfg";
  term.Type(name).Click(6, 18).Type("b").Press(Key::Enter);
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path(std::string(11, 'a') + "b" + name.substr(11)));
}

TEST_F(FileSelectorTest, EscAndCancelGiveNothing) {
  term.Press(Key::Escape);
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), "");
  term.Type("b.pfg").Alt(U'c');
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), "");
  term.Press(Key::Tab).Press(Key::Tab).Press(Key::Tab).Press(Key::Enter);  // on "Cancel"
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), "");
}

TEST_F(FileSelectorTest, NamesShowDecodedButTheRealBytesComeBack) {
  const std::string latin1 = "caf\xE9.pfg";
  const std::string escape = "\x1b[31m.pfg";
  test::WriteFile(dir / latin1, "0\r\n");
  test::WriteFile(dir / escape, "0\r\n");
  term.Check([](const Screen& s) {
    const std::string all = s.Text(1, 1, kScreenRows, kScreenColumns);
    EXPECT_NE(all.find("caf\uFFFD.pfg"), std::string::npos);
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c) ASSERT_GE(s.CharAt(r, c), U' ');
  });
  // List: "..", "Sub", "\x1b[31m.pfg", "A.PFG", "b.pfg", "caf\xE9.pfg".
  for (int i = 0; i < 6; ++i) term.Press(Key::Down);
  term.Press(Key::Enter);
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path(latin1));
}

}  // namespace
}  // namespace perfo::kit
