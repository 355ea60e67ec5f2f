/*
 * Drives the file selection dialog, and the mask matching and directory listing beneath it, from
 * scripted input. Keys, clicks and screen checks are queued on the terminal first and consumed in
 * order while SelectFile runs, so a script must be complete before the call. The fixture tests use
 * real files in a temporary directory. The final test uses a fixed tree in memory and compares a
 * transcript of screen changes with a recorded file. A Kit remembers the dialog's directory
 * between openings, which matters wherever one test opens it repeatedly.
 */
#include "platform/kit/file_selector.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "platform/kit/kit.hpp"
#include "support/scripted_terminal.hpp"
#include "support/temp_dir.hpp"

namespace perfo::kit {
namespace {

namespace fs = std::filesystem;

// The mask must cover the whole name, so JOB.PFG.BAK fails "*.PFG", and its dot is literal, so
// JOBPFG fails too. The exception is "*.*", which also takes README, a name with no dot. A "?"
// stands for exactly one character: "A?.DXF" takes A1.DXF but not A12.DXF.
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

// Gives each test fresh files: three that fit "*.PFG" in different cases, one that does not, one
// hidden, and one inside a subdirectory. The terminal is declared before the kit because the kit
// is built on it, and members are constructed in declaration order.
class FileSelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"A.PFG", "b.pfg", "Mixed.Pfg", "note.txt", ".hidden.pfg"}) {
      test::WriteFile(dir / name, "0\r\n");
    }
    fs::create_directory(dir / "Sub");
    test::WriteFile(dir / "Sub/inner.PFG", "0\r\n");
    // Expected paths are built on the current directory because the dialog starts there. The tests
    // rely on the temporary directory being the current one by now.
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
  // The order ignores case: by plain byte values "Mixed.Pfg" would come before "b.pfg". The hidden
  // file is left out although its ending fits the mask.
  EXPECT_EQ(names, (std::vector<std::string>{"..", "Sub", "A.PFG", "b.pfg", "Mixed.Pfg"}));
}

// A directory reader whose directories cannot be read.
class UnreadableDirectories final : public sys::DirectoryReader {
 public:
  sys::Result<std::vector<DirectoryEntry>> List(const std::string&) override {
    return sys::Unexpected(sys::ErrorCode::PermissionDenied);
  }
  // Saying yes here while List fails presents a directory that exists but cannot be read, rather
  // than one that is missing.
  bool IsDirectory(const std::string&) override { return true; }
  std::string CurrentDirectory() override { return "/locked/away"; }
};

TEST(ListDirectory, AnUnreadableDirectoryListsOnlyTheWayOut) {
  UnreadableDirectories files;
  const std::vector<DirectoryEntry> entries = ListDirectory(files, "/locked/away", "*.PFG");
  // The read error is not passed on; it becomes a list holding just "..", so the user can still
  // leave. The root has no parent, so there the same failure gives an empty list.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "..");
  EXPECT_TRUE(entries[0].directory);
  EXPECT_TRUE(ListDirectory(files, "/", "*.PFG").empty());
}

TEST_F(FileSelectorTest, TypedNameReplacesTheMaskAndIsChosen) {
  // Set before the call and compared after it, because the dialog must leave the caller's Enter
  // setting as it found it.
  kit.SetEnterKey(EnterKey::Report);
  // Queued ahead of the typing, so it sees the dialog as it opened, with the mask still in the
  // name field. Directories are shown with a trailing slash.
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
  // No such file was created in SetUp: a typed name comes back as a full path whether or not the
  // file exists.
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
  // Inside Sub the list starts on "..", so a single Down reaches inner.PFG.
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
  // Directory and mask can be typed together: this moves into Sub and lists by the new mask. The
  // name typed next is then taken relative to Sub.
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
    // A path ending in a slash only changes directory and leaves the dialog open, so a second
    // entry is needed to finish.
    if (std::string(c.typed).back() == '/') term.Type("x.pfg").Press(Key::Enter);
    EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path(c.chosen));
    // An empty value makes the next opening start from the current directory. Otherwise the
    // remembered Sub would carry over, and "Sub/" in the last case would mean Sub/Sub.
    kit.fileSelectorDirectory().clear();
  }
  // Above the root there is only the root.
  term.Type("/../../etc/../x.pfg").Press(Key::Enter);
  // The two leading ".." steps stay at the root, and "etc/.." cancels out, which leaves "/x.pfg".
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), "/x.pfg");
}

TEST_F(FileSelectorTest, ClickOnTheNameFieldGivesItTheFocusAndTypingReplacesTheMask) {
  // The dialog is centred: its name field starts at screen row 6, column 18.
  term.Press(Key::Tab).Click(6, 20).Type("new.pfg").Press(Key::Enter).Press(Key::Escape);
  // The Escape at the end of the script is a spare. If Enter did not choose the name, Escape
  // closes the dialog and the comparison fails, rather than the script running out.
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path("new.pfg"));
}

TEST_F(FileSelectorTest, ClickInALongNameFieldPutsTheCaretUnderThePointer) {
  // 60 characters: the 50-wide field shows the last 49 and the caret, so the
  // field's first cell (column 18) shows character 12, an "x".
  const std::string name = std::string(11, 'a') + std::string(45, 'x') + ".pfg";
  term.Type(name).Click(6, 18).Type("b").Press(Key::Enter);
  // The click puts the caret before character 12, at index 11, so the "b" lands between the last
  // "a" and the first "x". The rest of the name must survive the edit, including the part scrolled
  // out of view.
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"),
            Path(std::string(11, 'a') + "b" + name.substr(11)));
}

TEST_F(FileSelectorTest, EscAndCancelGiveNothing) {
  term.Press(Key::Escape);
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), "");
  // Alt+C cancels from the name field, and the name already typed there is dropped.
  term.Type("b.pfg").Alt(U'c');
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), "");
  term.Press(Key::Tab).Press(Key::Tab).Press(Key::Tab).Press(Key::Enter);  // on "Cancel"
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), "");
}

TEST_F(FileSelectorTest, NamesShowDecodedButTheRealBytesComeBack) {
  // The byte E9 followed by a dot is not valid UTF-8, so it can only be shown as the replacement
  // character. The file system under the test must accept such bytes in names.
  const std::string latin1 = "caf\xE9.pfg";
  const std::string escape = "\x1b[31m.pfg";
  test::WriteFile(dir / latin1, "0\r\n");
  test::WriteFile(dir / escape, "0\r\n");
  term.Check([](const Screen& s) {
    const std::string all = s.Text(1, 1, kScreenRows, kScreenColumns);
    EXPECT_NE(all.find("caf\uFFFD.pfg"), std::string::npos);
    // No cell may hold a control character, or a file name such as the one with the escape
    // sequence could change the terminal's state when drawn.
    for (int r = 1; r <= kScreenRows; ++r)
      for (int c = 1; c <= kScreenColumns; ++c) ASSERT_GE(s.CharAt(r, c), U' ');
  });
  // List: "..", "Sub", "\x1b[31m.pfg", "A.PFG", "b.pfg", "caf\xE9.pfg".
  for (int i = 0; i < 6; ++i) term.Press(Key::Down);
  term.Press(Key::Enter);
  // The path must carry the original E9 byte: one rebuilt from the displayed text would name a
  // different file.
  EXPECT_EQ(SelectFile(kit, files, "Open", "*.PFG"), Path(latin1));
}

// A fixed tree of directories in memory, so that the paths the dialog shows
// are the same on every machine: /jobs is the current directory, and
// /jobs/Locked cannot be read.
class MemoryFiles final : public sys::DirectoryReader {
 public:
  // Entries are stored out of order on purpose for the listing to sort: Sub comes before Archive,
  // and the jobs run from JOB30 down to JOB01. Thirty jobs exceed the eleven list lines and force
  // scrolling, while the 74-character file name and the long directory name are there to be cut.
  // Changing an entry changes the recorded screens.
  MemoryFiles() {
    tree_["/"] = {{"jobs", true}, {"ROOT.PFG", false}};
    tree_["/jobs"] = {
        {"Sub", true},          {"Archive", true},       {"Locked", true},
        {".git", true},         {"A.PFG", false},        {"b.pfg", false},
        {"Mixed.Pfg", false},   {"note.txt", false},     {".hidden.pfg", false},
        {"caf\xE9.pfg", false}, {"\x1b[31m.pfg", false}, {std::string(70, 'L') + ".pfg", false}};
    const std::string deep = "a directory with a name far too long to show on the directory line";
    tree_["/jobs/Sub"] = {{"inner.PFG", false}, {deep, true}};
    tree_["/jobs/Sub/" + deep] = {{"deep.pfg", false}};
    std::vector<DirectoryEntry>& archive = tree_["/jobs/Archive"];
    for (int i = 30; i >= 1; --i) {
      // The zero padding, as in JOB09, makes alphabetical order agree with numerical order.
      archive.push_back({(i < 10 ? "JOB0" : "JOB") + std::to_string(i) + ".PFG", false});
    }
    archive.push_back({"readme.txt", false});
  }
  sys::Result<std::vector<DirectoryEntry>> List(const std::string& directory) override {
    auto it = tree_.find(directory);
    // Lookup is by exact path, so a trailing slash is not found here, although IsDirectory accepts
    // one. Locked has no entry in the map, which is what makes reading it fail.
    if (it == tree_.end()) return sys::Unexpected(sys::ErrorCode::PermissionDenied);
    return it->second;
  }
  bool IsDirectory(const std::string& path) override {
    // Trailing slashes are stripped, but a lone "/" is kept so that the root is still found.
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return tree_.count(p) != 0 || p == "/jobs/Locked";
  }
  std::string CurrentDirectory() override { return "/jobs"; }

 private:
  std::map<std::string, std::vector<DirectoryEntry>> tree_;
};

// Reads a script: key names, 'typed text', alt+x, click:row:col (screen
// cells), rclick:row:col, idle, resize.
std::vector<std::pair<std::string, InputEvent>> ParseScript(const std::string& script) {
  static const std::map<std::string, Key> keys = {
      {"Enter", Key::Enter},
      {"Esc", Key::Escape},
      {"Tab", Key::Tab},
      {"BackTab", Key::BackTab},
      {"Backspace", Key::Backspace},
      {"Delete", Key::Delete},
      {"Home", Key::Home},
      {"End", Key::End},
      {"Up", Key::Up},
      {"Down", Key::Down},
      {"Left", Key::Left},
      {"Right", Key::Right},
      {"PgUp", Key::PageUp},
      {"PgDn", Key::PageDown},
      {"F1", Key::F1},
      {"resize", Key::Resize},
  };
  std::vector<std::pair<std::string, InputEvent>> out;
  std::size_t i = 0;
  while (i < script.size()) {
    if (script[i] == ' ') {
      ++i;
      continue;
    }
    if (script[i] == '\'') {
      const std::size_t end = script.find('\'', i + 1);
      for (char32_t c : DecodeUtf8(script.substr(i + 1, end - i - 1))) {
        std::string name = "char ";
        AppendUtf8(name, c);
        out.emplace_back(name, InputEvent::Character(c));
      }
      i = end + 1;
      continue;
    }
    // For the last word find returns npos, and the minimum turns that into the end of the script.
    const std::size_t end = std::min(script.find(' ', i), script.size());
    const std::string word = script.substr(i, end - i);
    i = end;
    int row = 0, col = 0;
    if (word.rfind("alt+", 0) == 0) {
      out.emplace_back(word, InputEvent::Character(static_cast<char32_t>(word[4]), true));
    } else if (std::sscanf(word.c_str(), "click:%d:%d", &row, &col) == 2) {
      out.emplace_back(word, InputEvent::Click(row, col));
    } else if (std::sscanf(word.c_str(), "rclick:%d:%d", &row, &col) == 2) {
      out.emplace_back(word, InputEvent::Click(row, col, 3));
    } else if (word == "idle") {
      out.emplace_back(word, InputEvent::Idle());
    } else {
      auto it = keys.find(word);
      // An unknown word fails the test but is skipped, so the remaining inputs are still played.
      if (it == keys.end()) ADD_FAILURE() << "unknown script word " << word;
      if (it != keys.end()) out.emplace_back(word, InputEvent::KeyPress(it->second));
    }
  }
  return out;
}

// Bytes outside printable ASCII as \xNN.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (const char b : bytes) {
    // Plain char may be signed; without the cast E9 would be negative and would print with extra
    // leading F digits.
    const auto u = static_cast<unsigned char>(b);
    if (u >= 0x20 && u < 0x7F) {
      out += b;
      continue;
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
    out += buffer;
  }
  return out;
}

// The rows of `now` that differ from `before`: the text between bars, the
// attributes as runs of hex value * count, and the cursor when it moved.
std::string ScreenChanges(const Screen& before, const Screen& now) {
  // Returns an empty string when nothing changed. Whole cells are compared, so a row is reported
  // even if only its attributes differ, as under a shadow.
  std::ostringstream out;
  if (now.CursorRow() != before.CursorRow() || now.CursorCol() != before.CursorCol()) {
    out << "cursor " << now.CursorRow() << ' ' << now.CursorCol() << '\n';
  }
  for (int r = 1; r <= kScreenRows; ++r) {
    bool same = true;
    for (int c = 1; c <= kScreenColumns; ++c) same = same && before.At(r, c) == now.At(r, c);
    if (same) continue;
    out << "row " << r << " |" << now.RowText(r) << "|\n";
    out << "attr " << r;
    // The inner loop moves the column on, by at least one cell each time, since the first cell
    // matches its own attribute. A run of 78 cells with attribute 1E is written as " 1E*78".
    for (int c = 1; c <= kScreenColumns;) {
      const std::uint8_t attr = now.AttributeAt(r, c);
      int run = 0;
      while (c <= kScreenColumns && now.AttributeAt(r, c) == attr) ++c, ++run;
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, " %02X*%d", attr, run);
      out << buffer;
    }
    out << '\n';
  }
  return out.str();
}

// The dialog's screens for scripts of keys and clicks, compared with the
// screens in file_selector_screens.txt (recorded with PERFO_RECORD_SCREENS=1
// in the environment). The dialog lies at screen rows 3 to 23, columns 9 to
// 72: its name field at row 6 from column 18, its list lines at rows 9 to 19
// from column 12, "Ok" at row 21 columns 25 to 28 and "Cancel" at columns 47
// to 54.
TEST(FileSelectorScreens, EveryScreenOfTheScripts) {
  struct Script {
    const char* name;
    const char* mask;
    const char* start;  // the directory remembered from the last opening
    const char* inputs;
  };
  // Rows and counts of Down depend on the tree in MemoryFiles. In /jobs the list shows "..",
  // Archive, Locked and Sub at rows 9 to 12, so click:12:20 falls on Sub, and three presses of
  // Down from the name field reach Locked.
  const Script scripts[] = {
      {"Esc at once", "*.PFG", "", "Esc"},
      {"into directories, back with Backspace, up to the root", "*.PFG", "",
       "Down Down Down Down Enter Down Down Enter Backspace Backspace Backspace Backspace "
       "Down Enter Esc"},
      {"masks typed in the name field", "*.PFG", "",
       "'*.txt' Enter '*.txt' Enter 'Sub/*.pfg' Enter '../Archive/' Enter '*' Enter "
       "'/jobs/*.PFG' Enter 'nowhere/*.x' Enter '' Enter Esc"},
      {"PgDn through a long list", "*.PFG", "/jobs/Archive",
       "Down PgDn PgDn PgDn PgDn End Down Up PgUp PgUp Home Down Up Up Up Esc"},
      {"clicks on the list lines", "*.PFG", "",
       "click:12:20 click:12:20 click:11:15 click:9:60 click:11:15 click:11:15"},
      {"clicks that do nothing", "*.PFG", "",
       "rclick:9:15 click:3:30 click:1:1 click:24:40 click:22:26 click:8:20 click:21:40 "
       "click:21:29 click:9:11 click:9:70 Down Down Down Enter click:12:20 click:10:20 "
       "idle resize F1 PgUp Esc"},
      {"Tab around and the buttons", "*.PFG", "",
       "Tab Tab Tab Tab BackTab Left Right Right Up Down Home Backspace Tab Tab Tab 'x' Tab "
       "Tab Tab ' ' BackTab BackTab Enter"},
      {"Ok and letters on the buttons, Alt keys", "*.PFG", "",
       "'*.txt' Tab Tab Enter 'o' BackTab BackTab 'Sub' alt+o alt+x alt+O Tab Tab Tab 'c'"},
      {"Alt+C from the list", "*.PFG", "", "Down alt+c"},
      {"typing in the list goes on in the name field", "*.PFG", "",
       "Down Down Down Down Down Down 'z' Down 'q' Down End Down Down 'r' Down Home Up "
       "Backspace Enter 's' Enter"},
      {"clicks in the name field and editing", "*.PFG", "",
       "Tab click:6:20 'new' click:6:19 Left Home Delete End Backspace Right "
       "'aaaaaaaaaaabcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ' click:6:18 "
       "'!' click:6:67 '#' Home End Enter"},
      {"Ok and Cancel by the mouse", "*.PFG", "", "'Sub' click:21:26 click:21:50"},
      {"a locked directory and Enter on its way out", "*.PFG", "",
       "Down Down Down Enter Up Down Enter Down Down Up Esc"},
      {"every file with an empty mask, chosen from the list", "", "/jobs/Sub", "Down End Enter"},
      {"a remembered directory that is gone", "*.PFG", "/gone/away",
       "Down Down Down Down Down Down Down Down Down Down Down Down Enter"},
  };
  std::string transcript;
  for (const Script& s : scripts) {
    SCOPED_TRACE(s.name);
    // Files, terminal and kit are new for each script, so no remembered directory or leftover
    // input passes from one to the next.
    MemoryFiles files;
    ScriptedTerminal term;
    Kit kit{term};
    // A window of the program's behind the dialog, for the shadow to fall on.
    kit.ClearScreen(0x17);
    kit.CreateWindow(1, {.rows = 25, .cols = 80, .attr = 0x1E, .border = 2});
    kit.ShowWindow(1, 1, 1, 0, 0);
    // Each row is filled with its own letter, from "b" in row 1 to "x" in row 23, so the
    // transcript shows exactly which background cells are covered or restored.
    for (int r = 1; r <= 23; ++r)
      kit.WriteText(r, 1, std::string(78, static_cast<char>('a' + r % 26)), 0x1E);
    kit.fileSelectorDirectory() = s.start;
    transcript += "script ";
    transcript += s.name;
    transcript += '\n';
    // Starts as a blank screen, so the first comparison records the complete opening picture.
    Screen last;
    for (const auto& [name, input] : ParseScript(s.inputs)) {
      // The check runs before its input is delivered, so it records the effect of the previous
      // input and then names the coming one. The name is copied because the check runs inside
      // SelectFile, after this loop and its events are gone.
      term.Check([&transcript, &last, name = name](const Screen& now) {
        transcript += ScreenChanges(last, now);
        transcript += "input " + name + "\n";
        last = now;
      });
      term.Push(input);
    }
    std::string chosen;
    try {
      chosen = SelectFile(kit, files, "Get Input Data File", s.mask);
    } catch (const ScriptExhausted&) {
      // Catching this here lets the remaining scripts run and still contribute to the transcript.
      ADD_FAILURE() << "the dialog was still open at the end of the script";
    }
    // No check follows the last input, so its effect, including the removal of the dialog, is
    // added here.
    transcript += ScreenChanges(last, term.screen());
    transcript += "chosen \"" + Escaped(chosen) + "\" in \"" + kit.fileSelectorDirectory() + "\"";
    // Closing the dialog must make the program's window current again; if not, the note in the
    // transcript causes a mismatch.
    transcript += kit.CurrentWindow() == 1 ? "\n" : " (window 1 is not the current one)\n";
  }
  const std::string path = std::string(PERFO_KIT_TEST_DIR) + "/file_selector_screens.txt";
  // The variable only has to be set; its value is not looked at. Recording overwrites the expected
  // screens and skips the test, so such a run never counts as a comparison.
  if (std::getenv("PERFO_RECORD_SCREENS") != nullptr) {
    std::ofstream(path, std::ios::binary) << transcript;
    GTEST_SKIP() << "recorded " << path;
  }
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream expected;
  expected << in.rdbuf();
  // The first line that differs, with the script and input it belongs to.
  std::istringstream want(expected.str()), got(transcript);
  std::string wantLine, gotLine, script, input = "(opening)";
  int line = 0;
  for (;;) {
    const bool moreWant = static_cast<bool>(std::getline(want, wantLine));
    const bool moreGot = static_cast<bool>(std::getline(got, gotLine));
    if (!moreWant && !moreGot) break;
    ++line;
    // A transcript that ends early counts as a difference as well. Only the first difference is
    // reported, since FAIL leaves the test.
    if (!moreWant || !moreGot || wantLine != gotLine) {
      FAIL() << "line " << line << " in script \"" << script << "\" after " << input
             << "\n  want: " << (moreWant ? wantLine : "(end)")
             << "\n  got:  " << (moreGot ? gotLine : "(end)");
    }
    // Script and input names are taken from the expected side, which is enough because both sides
    // have matched up to this line.
    if (wantLine.rfind("script ", 0) == 0) {
      script = wantLine.substr(7);
      input = "(opening)";
    } else if (wantLine.rfind("input ", 0) == 0) {
      input = wantLine.substr(6);
    }
  }
}

}  // namespace
}  // namespace perfo::kit
