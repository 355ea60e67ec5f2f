/*
 * Draws a text-mode screen with a menu bar, pull-down menus, two input pages and a message box,
 * and lets the user move about in it. Preview keeps its whole state in a few members: the page,
 * the focused field, the open menu and the dialog. Its loop paints everything from that state,
 * waits for one event and lets Handle change the state, until Files / Exit ends it. Drawing and
 * mouse handling work out positions from the same constants and columns, so a change to one side
 * must be made on the other. RunInteractive opens the terminal and turns failures into exit codes.
 */
#include "cli/interactive.hpp"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kit/screen.hpp"
#include "platform/kit/terminal.hpp"
#include "platform/term/ncurses_terminal.hpp"

namespace perfo::cli {
namespace {

using kit::InputEvent;
using kit::Key;
using kit::Screen;

// A stand-in for the program's screens until the command loop is built on
// the window kit: the first input page with its menu bar, a few fields that
// take digits, the pull-down menus, and a message for every command that is
// not there yet. Files / Exit ends it. RunInteractive calls the shell's
// entry point in its place once that exists.
class Preview {
 public:
  explicit Preview(kit::Terminal& terminal) : terminal_(terminal) {}
  int Run();

 private:
  // A menu without entries has no pull-down; choosing it goes straight to Pick. The hot letter is
  // looked up in the title with its exact case for highlighting, but matched without regard to
  // case when typed.
  struct Menu {
    const char* title;
    char hot;
    std::vector<std::pair<const char*, char>> entries;
    int col = 0;  // screen column of the title
  };
  // Positions count from the page frame, not from the screen: row 7, column 29 is drawn at screen
  // row 9, column 30.
  struct Field {
    int row, col, width;  // inside the page frame
    std::string text;
  };

  void Draw();
  void DrawPage(Screen& s) const;
  void DrawMenuBar(Screen& s) const;
  void DrawPullDown(Screen& s) const;
  void DrawDialog(Screen& s) const;
  void Frame(Screen& s, int row, int col, int rows, int cols, std::uint8_t attr) const;
  void Shadow(Screen& s, int row, int col, int rows, int cols) const;
  // Returns false when the run ends.
  bool Handle(const InputEvent& e);
  bool Pick(int menu, int entry);
  void OpenMenu(int menu);
  int PullDownWidth(int menu) const;
  int MenuWithHotLetter(char32_t ch) const;

  kit::Terminal& terminal_;
  // The order matters: Pick knows Exit as entry 5 of menu 0, and About and Help as menus 3 and 4.
  // Moving an entry or a menu means changing Pick too.
  std::vector<Menu> menus_ = {
      {" Files ", 'F', {{"Get Input Data", 'G'}, {"Save Input Data", 'S'}, {"Save Input Data As..", 'A'},
                        {"Erase Input File", 'E'}, {"Clear Workspace", 'C'}, {"Exit", 'x'}}},
      {" Pattern Layout ", 'L', {{"Calculate Pattern", 'C'}, {"View Pattern", 'V'},
                                 {"Sort Pattern", 'S'}, {"Make DXF", 'D'}}},
      {" Print ", 'P', {{"X,Y Coordinates", 'C'}, {"Input Data", 'D'}}},
      {" About PFG v1.5 ", 'A', {}},
      {" Help ", 'H', {}},
  };
  // The order here is the order in which Tab and Enter visit the fields. All of them belong to
  // page 1.
  std::vector<Field> fields_ = {
      {7, 29, 9, ""}, {9, 29, 9, ""}, {11, 35, 3, ""}, {13, 30, 8, ""}, {15, 29, 9, ""},
      {5, 71, 8, ""}, {8, 70, 9, ""}, {12, 70, 9, ""}, {14, 70, 9, ""},
  };
  int page_ = 1;
  std::size_t focus_ = 0;
  // True while nothing was typed since the field got the focus: the next character then replaces
  // the old text instead of adding to it.
  bool freshFocus_ = true;
  // -1 means that no menu is open. `entry_` counts within the open menu and goes back to 0
  // whenever one is opened.
  int openMenu_ = -1;
  int entry_ = 0;
  bool dialog_ = false;
  std::string dialogText_;
};

constexpr std::uint8_t kPage = 25, kTitle = 26, kPrompt = 27, kCaption = 28, kFocused = 120;
constexpr std::uint8_t kBar = 112, kBarHot = 127, kOpenTitle = 15, kEntryHot = 126, kEntryBar = 7;
constexpr std::uint8_t kDialog = 112, kButton = 31, kButtonHot = 30;
constexpr int kPageTop = 2;  // the page window's frame row on the screen
// DrawDialog and the mouse test in Handle both use these values, so the Ok button is clicked where
// it is drawn.
constexpr int kDialogRow = 9, kDialogCol = 20, kDialogRows = 7, kDialogCols = 40;

// A screen position inside the page frame.
int ScreenRow(int row) { return kPageTop + row; }
// The frame stands in screen column 1, so inner column 1 is screen column 2 and inner column 78 is
// 79, just inside the right border at 80.
int ScreenCol(int col) { return 1 + col; }

// Counts characters rather than UTF-8 bytes, so that a text with non-ASCII characters still gets
// the right width.
int Length(const char* text) { return static_cast<int>(kit::DecodeUtf8(text).size()); }

// Each title starts where the one before it ends: Files at column 2, Pattern Layout at 9, Print at
// 25 and About at 32. This must run before the first Draw, which uses the columns.
int Preview::Run() {
  int col = 2;
  for (Menu& m : menus_) {
    m.col = col;
    col += Length(m.title);
  }
  for (;;) {
    Draw();
    if (!Handle(terminal_.NextInput(-1))) return 0;
  }
}

// Later parts cover earlier ones, so the order is page, bar, pull-down, dialog. The shadows also
// need it, since they recolour what is already drawn beneath them.
void Preview::Draw() {
  Screen s;
  s.Fill(1, 1, kit::kScreenRows, kit::kScreenColumns, U' ', 16);  // black on blue
  DrawPage(s);
  DrawMenuBar(s);
  // Left and Right can open a menu that has no entries. Its title is then lit in the bar, but
  // there is no box to draw.
  if (openMenu_ >= 0 && !menus_[openMenu_].entries.empty()) DrawPullDown(s);
  if (dialog_) DrawDialog(s);
  terminal_.Present(s);
}

// The size includes the border. The fill clears whatever was there, the loops leave out the
// corners, and the four corner characters are put in last.
void Preview::Frame(Screen& s, int row, int col, int rows, int cols, std::uint8_t attr) const {
  s.Fill(row, col, rows, cols, U' ', attr);
  for (int c = col + 1; c < col + cols - 1; ++c) {
    s.Put(row, c, kit::Cp437ToUnicode(0xCD), attr);
    s.Put(row + rows - 1, c, kit::Cp437ToUnicode(0xCD), attr);
  }
  for (int r = row + 1; r < row + rows - 1; ++r) {
    s.Put(r, col, kit::Cp437ToUnicode(0xBA), attr);
    s.Put(r, col + cols - 1, kit::Cp437ToUnicode(0xBA), attr);
  }
  s.Put(row, col, kit::Cp437ToUnicode(0xC9), attr);
  s.Put(row, col + cols - 1, kit::Cp437ToUnicode(0xBB), attr);
  s.Put(row + rows - 1, col, kit::Cp437ToUnicode(0xC8), attr);
  s.Put(row + rows - 1, col + cols - 1, kit::Cp437ToUnicode(0xBC), attr);
}

// Darkens two columns to the right and one row below a box, keeping the characters there and
// changing only their colour. For the dialog (row 9, column 20, 7 by 40) that is columns 60 and 61
// in rows 10 to 16, and columns 22 to 59 in row 16.
void Preview::Shadow(Screen& s, int row, int col, int rows, int cols) const {
  for (int r = row + 1; r <= row + rows; ++r)
    for (int c = col + cols; c <= col + cols + 1; ++c) s.Put(r, c, s.CharAt(r, c), 8);
  for (int c = col + 2; c < col + cols; ++c) s.Put(row + rows, c, s.CharAt(row + rows, c), 8);
}

void Preview::DrawPage(Screen& s) const {
  Frame(s, kPageTop, 1, 23, 80, kPage);
  auto text = [&](int row, int col, std::uint8_t attr, const char* t) {
    s.PutText(ScreenRow(row), ScreenCol(col), t, attr);
  };
  auto line = [&](int row, unsigned char ch, int count, int from = 1) {
    for (int i = 0; i < count; ++i) s.Put(ScreenRow(row), ScreenCol(from + i), kit::Cp437ToUnicode(ch), kPage);
  };
  const char* title = "The Perfograph v1.5";
  // Centred on page 1: the title has 19 characters, so it starts at 40 - 9 = 31. Page 2 uses a
  // fixed column.
  text(1, page_ == 1 ? 80 / 2 - Length(title) / 2 : 26, kTitle, title);
  text(2, 28, kPrompt, "DataFile:                ");
  text(2, 40, kCaption, "*NoName*");
  if (page_ == 1) {
    line(3, 0xCD, 78);
    // The junction replaces one character of the rule just drawn, so it must come after it. The
    // same goes for the lower junction in row 16.
    s.Put(ScreenRow(3), ScreenCol(39), kit::Cp437ToUnicode(0xCB), kPage);
    for (int r = 4; r <= 15; ++r) s.Put(ScreenRow(r), ScreenCol(39), kit::Cp437ToUnicode(0xBA), kPage);
    line(16, 0xCD, 78);
    s.Put(ScreenRow(16), ScreenCol(39), kit::Cp437ToUnicode(0xCA), kPage);
    line(20, 0xCD, 78);
    text(5, 2, kPrompt, "TEMA Class:");
    text(5, 18, kCaption, "R");
    text(5, 27, kCaption, "C");
    text(5, 36, kCaption, "B");
    for (int col : {14, 23, 32}) text(5, col, kPage, col == 14 ? "(\u2022)" : "( )");
    text(7, 2, kPrompt, "Tubesheet Outside Diameter:");
    text(9, 2, kPrompt, "Diameter of Bolt Circle:");
    text(11, 2, kPrompt, "Number of Bolt Holes:");
    text(13, 2, kPrompt, "Diameter of Bolt Holes:");
    text(15, 2, kPrompt, "Shell Inside Diameter:");
    text(5, 42, kPrompt, "Baffle Clearance on Diameter:");
    text(6, 42, kTitle, "[0=TEMA Section 4.3]");
    text(8, 42, kPrompt, "Outer Tube Limit Diameter:");
    text(9, 42, kTitle, "[0=Let Program Calculate]");
    text(12, 42, kPrompt, "Outside Diameter of Tubes:");
    text(14, 42, kPrompt, "Tube Pitch:");
    text(15, 42, kTitle, "[0=TEMA Section 2.5]");
    text(17, 2, kPrompt, "Type of Tube Pattern:");
    text(17, 28, kCaption, "Triangular");
    text(17, 46, kCaption, "Triangular Rotated");
    text(19, 28, kCaption, "Square");
    text(19, 46, kCaption, "Square Rotated");
    text(17, 24, kPage, "(\u2022)");
    text(17, 42, kPage, "( )");
    text(19, 24, kPage, "( )");
    text(19, 42, kPage, "( )");
    text(21, 2, kTitle, "ALT = Activate Menus");
    text(21, 36, kTitle, "PgDn = Next Menu");
    text(21, 67, kCaption, "Page 1 of 2");
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      const Field& f = fields_[i];
      // The field is lit only while typed keys would reach it; an open menu or dialog takes them
      // first.
      const std::uint8_t attr = i == focus_ && openMenu_ < 0 && !dialog_ ? kFocused : kCaption;
      s.Fill(ScreenRow(f.row), ScreenCol(f.col), 1, f.width, U' ', attr);
      // Right-aligns the text: "12.5" in a field of width 9 starts 5 columns in. Text that fills
      // the field starts at its left edge.
      const int start = f.width - static_cast<int>(f.text.size());
      s.PutText(ScreenRow(f.row), ScreenCol(f.col + (start > 0 ? start : 0)), f.text, attr);
    }
  } else {
    line(3, 0xCD, 78);
    text(4, 2, kPrompt, "Number of Tie-Rods:");
    text(4, 42, kPrompt, "Diameter of Tie-Rods:");
    text(7, 32, kPrompt, "Pattern Offset");
    text(21, 2, kTitle, "ALT = Activate Menus");
    text(21, 36, kTitle, "PgUp = Next Menu");
    text(21, 67, kCaption, "Page 2 of 2");
  }
}

void Preview::DrawMenuBar(Screen& s) const {
  s.Fill(1, 1, 1, kit::kScreenColumns, U' ', kBar);
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    const Menu& m = menus_[i];
    const bool open = static_cast<int>(i) == openMenu_;
    s.PutText(1, m.col, m.title, open ? kOpenTitle : kBar);
    const std::string title = m.title;
    const std::size_t hot = title.find(m.hot);
    // An open title is left in one colour. For the others the hot letter is drawn again over its
    // place in the title, such as the L at offset 9 in " Pattern Layout ".
    if (!open && hot != std::string::npos)
      s.Put(1, m.col + static_cast<int>(hot), static_cast<char32_t>(m.hot), kBarHot);
  }
}

int Preview::PullDownWidth(int menu) const {
  int width = 0;
  for (const auto& e : menus_[menu].entries) width = std::max(width, Length(e.first));
  // The 4 is a border and a blank on each side. The longest entry of Files has 20 characters,
  // which makes its box 24 wide.
  return width + 4;
}

void Preview::DrawPullDown(Screen& s) const {
  const Menu& m = menus_[openMenu_];
  const int rows = static_cast<int>(m.entries.size()) + 2;
  const int cols = PullDownWidth(openMenu_);
  Frame(s, 2, m.col, rows, cols, kBar);
  Shadow(s, 2, m.col, rows, cols);
  for (int i = 0; i < static_cast<int>(m.entries.size()); ++i) {
    const auto& [label, hot] = m.entries[i];
    const bool lit = i == entry_;
    // The bar fills the whole inner width, not just the label. Entry i stands in screen row 3 + i,
    // and Handle subtracts the same 3 to find a clicked entry.
    s.Fill(3 + i, m.col + 1, 1, cols - 2, U' ', lit ? kEntryBar : kBar);
    s.PutText(3 + i, m.col + 2, label, lit ? kEntryBar : kBar);
    const std::string text = label;
    const std::size_t at = text.find(hot);
    if (at != std::string::npos)
      s.Put(3 + i, m.col + 2 + static_cast<int>(at), static_cast<char32_t>(hot), lit ? kEntryBar : kEntryHot);
  }
}

void Preview::DrawDialog(Screen& s) const {
  Frame(s, kDialogRow, kDialogCol, kDialogRows, kDialogCols, kDialog);
  Shadow(s, kDialogRow, kDialogCol, kDialogRows, kDialogCols);
  const int len = Length(dialogText_.c_str());
  s.PutText(kDialogRow + 2, kDialogCol + kDialogCols / 2 - len / 2, dialogText_, kDialog);
  // Gives column 38, so the four-character button covers columns 38 to 41 in row 13. Handle
  // repeats this sum for its click test.
  const int buttonCol = kDialogCol + kDialogCols / 2 - 2;
  s.PutText(kDialogRow + 4, buttonCol, " Ok ", kButton);
  s.Put(kDialogRow + 4, buttonCol + 1, U'O', kButtonHot);
}

int Preview::MenuWithHotLetter(char32_t ch) const {
  for (std::size_t i = 0; i < menus_.size(); ++i) {
    const char32_t hot = static_cast<char32_t>(menus_[i].hot);
    // `toupper` is defined only for values that fit an unsigned char, so characters from 128 up
    // are compared exactly and never reach it.
    if (ch == hot || (ch < 128 && hot < 128 && std::toupper(static_cast<int>(ch)) == std::toupper(static_cast<int>(hot))))
      return static_cast<int>(i);
  }
  return -1;
}

void Preview::OpenMenu(int menu) {
  openMenu_ = menu;
  entry_ = 0;
}

// Closes the menu whatever was picked. It returns false only for Exit, which passes through Handle
// and ends Run; any other choice opens the message box.
bool Preview::Pick(int menu, int entry) {
  openMenu_ = -1;
  if (menu == 0 && entry == 5) return false;  // Files / Exit
  dialogText_ = menu == 3   ? "Perfograph v1.5: tubesheet layouts"
                : menu == 4 ? "Help comes with the full program."
                            : "This command comes with the full program.";
  dialog_ = true;
  return true;
}

// The order of the tests decides who gets an event: the dialog first, then the menus, then the
// page. An event used by one is not passed on to the next.
bool Preview::Handle(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::Mouse) {
    if (dialog_) {
      const int buttonCol = kDialogCol + kDialogCols / 2 - 2;
      // While the dialog is up, a click anywhere but on Ok is swallowed, so nothing behind it can
      // be changed.
      if (e.row == kDialogRow + 4 && e.col >= buttonCol && e.col < buttonCol + 4) dialog_ = false;
      return true;
    }
    if (e.row == 1) {
      for (std::size_t i = 0; i < menus_.size(); ++i) {
        const int col = menus_[i].col;
        if (e.col >= col && e.col < col + Length(menus_[i].title)) {
          if (menus_[i].entries.empty()) return Pick(static_cast<int>(i), 0);
          OpenMenu(static_cast<int>(i));
          return true;
        }
      }
      openMenu_ = -1;
      return true;
    }
    if (openMenu_ >= 0) {
      const Menu& m = menus_[openMenu_];
      const int entry = e.row - 3;
      // The borders do not count as entries: with the Files box at column 2 and 24 wide, columns 3
      // to 24 are accepted. Any other click closes the menu and does nothing else.
      if (e.col > m.col && e.col < m.col + PullDownWidth(openMenu_) - 1 && entry >= 0 &&
          entry < static_cast<int>(m.entries.size()))
        return Pick(openMenu_, entry);
      openMenu_ = -1;
      return true;
    }
    for (std::size_t i = 0; page_ == 1 && i < fields_.size(); ++i) {
      const Field& f = fields_[i];
      if (e.row == ScreenRow(f.row) && e.col >= ScreenCol(f.col) && e.col < ScreenCol(f.col + f.width)) {
        focus_ = i;
        freshFocus_ = true;
      }
    }
    return true;
  }
  if (e.kind != InputEvent::Kind::Key) return true;
  if (dialog_) {
    if (e.key == Key::Enter || e.key == Key::Escape ||
        (e.key == Key::Char && (e.ch == U'o' || e.ch == U'O' || e.ch == U' ')))
      dialog_ = false;
    return true;
  }
  // Tested before the open-menu keys, so that Alt with a letter moves directly from one open menu
  // to another.
  if (e.key == Key::Char && e.alt) {
    const int menu = MenuWithHotLetter(e.ch);
    if (menu >= 0 && menus_[menu].entries.empty()) return Pick(menu, 0);
    if (menu >= 0) OpenMenu(menu);
    return true;
  }
  if (openMenu_ >= 0) {
    const Menu& m = menus_[openMenu_];
    const int count = static_cast<int>(m.entries.size());
    switch (e.key) {
      case Key::Escape: openMenu_ = -1; break;
      // The number of menus is added before subtracting 1 so that the remainder cannot be
      // negative: from menu 0 this gives (0 + 5 - 1) % 5 = 4, the last one.
      case Key::Left: OpenMenu((openMenu_ + static_cast<int>(menus_.size()) - 1) % static_cast<int>(menus_.size())); break;
      case Key::Right: OpenMenu((openMenu_ + 1) % static_cast<int>(menus_.size())); break;
      // A menu without entries has a count of 0, and the remainder would then divide by zero.
      case Key::Up: if (count > 0) entry_ = (entry_ + count - 1) % count; break;
      case Key::Down: if (count > 0) entry_ = (entry_ + 1) % count; break;
      // For a menu without entries this passes entry 0, as a click on its title does, and brings
      // up its message.
      case Key::Enter: return Pick(openMenu_, count > 0 ? entry_ : 0);
      case Key::Char:
        for (int i = 0; i < count; ++i)
          if (std::toupper(static_cast<int>(e.ch)) == std::toupper(m.entries[i].second)) return Pick(openMenu_, i);
        break;
      default: break;
    }
    return true;
  }
  switch (e.key) {
    case Key::F10: OpenMenu(0); break;
    case Key::PageDown: page_ = 2; break;
    case Key::PageUp: page_ = 1; break;
    case Key::Tab:
    case Key::Enter:
      focus_ = (focus_ + 1) % fields_.size();
      freshFocus_ = true;
      break;
    case Key::BackTab:
      focus_ = (focus_ + fields_.size() - 1) % fields_.size();
      freshFocus_ = true;
      break;
    case Key::Backspace:
      if (!fields_[focus_].text.empty()) fields_[focus_].text.pop_back();
      // After a correction the next character must add to what is left, not replace it.
      freshFocus_ = false;
      break;
    case Key::Char:
      // The test for ASCII comes before the cast to char, since a larger code could otherwise be
      // cut down to one of the accepted characters.
      if (page_ == 1 && e.ch < 128 && std::string_view("1234567890-. ").find(static_cast<char>(e.ch)) != std::string_view::npos) {
        Field& f = fields_[focus_];
        // With "12.5" in a field that has just got the focus, typing 3 and then 4 gives "3" and
        // then "34". Characters beyond the field's width are dropped.
        if (freshFocus_) f.text.clear();
        freshFocus_ = false;
        if (static_cast<int>(f.text.size()) < f.width) f.text += static_cast<char>(e.ch);
      }
      break;
    default: break;
  }
  return true;
}

}  // namespace

// Returns 0 after Exit, 2 when no terminal could be opened and 1 when an exception ended the run.
int RunInteractive() {
  std::string problem;
  std::unique_ptr<term::NcursesTerminal> terminal = term::NcursesTerminal::Open({}, problem);
  if (!terminal) {
    std::fprintf(stderr,
                 "perfograph: the interactive program needs a terminal (%s).\n"
                 "The batch commands work without one: see perfograph --help\n",
                 problem.c_str());
    return 2;
  }
  try {
    return Preview(*terminal).Run();
  } catch (const std::exception& e) {
    terminal.reset();  // the terminal first, so that the message can be read
    std::fprintf(stderr, "perfograph: stopped by an internal fault: %s\n", e.what());
    return 1;
  }
}

}  // namespace perfo::cli
