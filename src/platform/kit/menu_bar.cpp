/*
 * Keeps the pull-down menus, finds the title or entry that a key or click means, and draws the bar
 * with its open box. Entry 0 of a menu is its title and the entries from 1 up are its lines, so a
 * highlight of 0 means that no line is lit. Open() selects the menu, then HandleKey() and
 * HandleClick() move the highlight or end in Pick(), and the MenuResult tells the caller whether
 * to go on. Clicks and drawing share TitleColumn() and BoxPlace() and count lines alike, so a
 * change to the layout must keep the two in step.
 */
#include "platform/kit/menu_bar.hpp"

#include <algorithm>

#include "platform/kit/control.hpp"

namespace perfo::kit {
namespace {

constexpr char32_t kMarker = U'\u25BA';
constexpr std::uint8_t kShadowAttr = 0x08;
constexpr int kFirstTitleColumn = 2;

}  // namespace

bool MenuBar::Menu::HasEntries() const {
  // Starts at 1 because entry 0 is the title. Disabled lines count too, so a menu made only of
  // those still opens a box.
  for (int e = 1; e <= kMaxMenuEntries; ++e)
    if (entries[static_cast<std::size_t>(e)].present) return true;
  return false;
}

void MenuBar::AddEntry(int menu, int entry, bool selectable, char32_t hotLetter,
                       std::string_view label) {
  if (menu < 1 || menu > kMaxMenus || entry < 0 || entry > kMaxMenuEntries) return;
  Entry& e = menus_[static_cast<std::size_t>(menu)].entries[static_cast<std::size_t>(entry)];
  e.present = true;
  e.selectable = selectable;
  e.hotLetter = hotLetter;
  // Stored decoded, so that size() is the number of screen columns, on which the layout relies.
  // Adding an entry again simply replaces it.
  e.label = DecodeUtf8(label);
  e.hotIndex = HotLetterIndex(label, hotLetter);
}

int MenuBar::TitleColumn(int menu) const {
  int col = kFirstTitleColumn;
  for (int m = 1; m <= kMaxMenus; ++m) {
    const Entry& title = menus_[static_cast<std::size_t>(m)].entries[0];
    // A menu without a title takes up no room. Titles of 6 and 5 characters start at columns 2 and
    // 8, and a third one at 13.
    if (!title.present) continue;
    if (m == menu) return col;
    col += static_cast<int>(title.label.size());
  }
  return 0;
}

int MenuBar::TitleAt(int col) const {
  for (int m = 1; m <= kMaxMenus; ++m) {
    const Entry& title = menus_[static_cast<std::size_t>(m)].entries[0];
    if (!title.present) continue;
    const int start = TitleColumn(m);
    // Titles follow each other without a gap, so blanks inside a label are part of its clickable
    // area. The end is exclusive, as that column belongs to the next title.
    if (col >= start && col < start + static_cast<int>(title.label.size())) return m;
  }
  return 0;
}

int MenuBar::TitleWithHotLetter(char32_t letter) const {
  for (int m = 1; m <= kMaxMenus; ++m) {
    const Entry& title = menus_[static_cast<std::size_t>(m)].entries[0];
    // A hot letter of 0 means none and must not match. If two titles share a letter, the lower
    // menu number wins.
    if (title.present && title.hotLetter != 0 && SameLetter(title.hotLetter, letter)) return m;
  }
  return 0;
}

int MenuBar::FirstMenu() const {
  for (int m = 1; m <= kMaxMenus; ++m)
    if (menus_[static_cast<std::size_t>(m)].entries[0].present) return m;
  return 0;
}

int MenuBar::StepMenu(int from, int step) const {
  int m = from;
  for (int i = 0; i < kMaxMenus; ++i) {
    // Wraps within 1 to kMaxMenus. The remainder of a negative number is negative in C++, hence
    // the added kMaxMenus: from 1 a step of -1 gives -1, then kMaxMenus - 1, and so the last menu.
    m = ((m - 1 + step) % kMaxMenus + kMaxMenus) % kMaxMenus + 1;
    if (menus_[static_cast<std::size_t>(m)].entries[0].present) return m;
  }
  return from;
}

int MenuBar::StepEntry(int from, int step) const {
  const Menu& menu = menus_[static_cast<std::size_t>(open_)];
  int e = from;
  for (int i = 0; i < kMaxMenuEntries; ++i) {
    // Wraps like StepMenu() but also passes over disabled entries. A start of 0 with step +1 tries
    // entry 1 first; if nothing can be selected, the start value comes back.
    e = ((e - 1 + step) % kMaxMenuEntries + kMaxMenuEntries) % kMaxMenuEntries + 1;
    const Entry& entry = menu.entries[static_cast<std::size_t>(e)];
    if (entry.present && entry.selectable) return e;
  }
  return from;
}

MenuResult MenuBar::Open(int menu, bool pickBare) {
  if (menu < 1 || menu > kMaxMenus || !menus_[static_cast<std::size_t>(menu)].entries[0].present) {
    Close();
    return {MenuResult::Kind::Closed, 0};
  }
  // Has to come before StepEntry(), which looks through the menu named by open_.
  open_ = menu;
  highlighted_ = StepEntry(0, +1);
  if (!menus_[static_cast<std::size_t>(menu)]
           .entries[static_cast<std::size_t>(highlighted_)]
           .selectable) {
    highlighted_ = 0;
  }
  if (!menus_[static_cast<std::size_t>(menu)].HasEntries()) {
    highlighted_ = 0;
    // A title without lines acts as a command of its own. Callers that merely move along the bar
    // pass false, so that reaching such a title does not trigger it.
    if (pickBare) return Pick(0);
  }
  return {MenuResult::Kind::Open, 0};
}

MenuResult MenuBar::Pick(int entry) {
  // Worked out before Close(), while open_ still names the menu. Menu 3 with entry 2 gives 302,
  // and a bare title gives 300.
  const int code = open_ * 100 + entry;
  Close();
  return {MenuResult::Kind::Picked, code};
}

MenuResult MenuBar::HandleKey(const InputEvent& event) {
  using Kind = MenuResult::Kind;
  if (!open() || event.kind != InputEvent::Kind::Key) return {Kind::Open, 0};
  const Menu& menu = menus_[static_cast<std::size_t>(open_)];
  switch (event.key) {
    case Key::Escape:
    case Key::F10:
      Close();
      return {Kind::Closed, 0};
    case Key::F1:
      Close();
      return {Kind::Help, 0};
    case Key::Left:
    case Key::Right:
      // Passing false lets the arrows stop on a bare title, which then waits for Enter.
      Open(StepMenu(open_, event.key == Key::Left ? -1 : +1), false);
      return {Kind::Open, 0};
    case Key::Up:
    case Key::Down:
      if (highlighted_ != 0 || menu.HasEntries()) {
        highlighted_ = StepEntry(highlighted_, event.key == Key::Up ? -1 : +1);
      }
      return {Kind::Open, 0};
    case Key::Home:
      if (menu.HasEntries()) highlighted_ = StepEntry(0, +1);
      return {Kind::Open, 0};
    case Key::End:
      if (menu.HasEntries()) highlighted_ = StepEntry(kMaxMenuEntries + 1, -1);
      return {Kind::Open, 0};
    case Key::Enter:
      // A bare title reached with F10 or the arrows is picked here, with entry 0.
      if (!menu.HasEntries()) return Pick(0);
      if (highlighted_ != 0 && menu.entries[static_cast<std::size_t>(highlighted_)].selectable) {
        return Pick(highlighted_);
      }
      return {Kind::Open, 0};
    case Key::Char: {
      // The open menu's own letters are tried before the titles, so a letter used in both acts on
      // the entry. Depending on the behaviour setting it picks the entry or only highlights it.
      for (int e = 1; e <= kMaxMenuEntries; ++e) {
        const Entry& entry = menu.entries[static_cast<std::size_t>(e)];
        if (entry.present && entry.selectable && entry.hotLetter != 0 &&
            SameLetter(entry.hotLetter, event.ch)) {
          if (behaviour_.hotLetterPicks) return Pick(e);
          highlighted_ = e;
          return {Kind::Open, 0};
        }
      }
      if (const int other = TitleWithHotLetter(event.ch)) return Open(other, true);
      return {Kind::Open, 0};
    }
    default:
      return {Kind::Open, 0};
  }
}

MenuResult MenuBar::HandleClick(int row, int col) {
  using Kind = MenuResult::Kind;
  if (!open()) return {Kind::Closed, 0};
  if (row == 1) {
    const int m = TitleAt(col);
    if (m == 0) {
      Close();
      return {Kind::Closed, 0};
    }
    // Tested before the closing case below: a click on an open title closes its box, but a bare
    // title has none and is picked instead.
    if (m == open_ && !menus_[static_cast<std::size_t>(m)].HasEntries()) return Pick(0);
    if (m == open_) {
      Close();
      return {Kind::Closed, 0};
    }
    return Open(m, true);
  }
  if (menus_[static_cast<std::size_t>(open_)].HasEntries()) {
    int top, left, rows, cols;
    BoxPlace(open_, top, left, rows, cols);
    if (row >= top && row < top + rows && col >= left && col < left + cols) {
      int line = top;
      for (int e = 1; e <= kMaxMenuEntries; ++e) {
        const Entry& entry =
            menus_[static_cast<std::size_t>(open_)].entries[static_cast<std::size_t>(e)];
        // Absent entries take no line. With the box's top at row 2 and entries 1, 2 and 5 present,
        // they lie on rows 3, 4 and 5, so a click on row 5 picks entry 5.
        if (!entry.present) continue;
        ++line;
        if (line == row && col > left && col < left + cols - 1 && entry.selectable) return Pick(e);
      }
      // A click on the frame or on a disabled line leaves the menu open.
      return {Kind::Open, 0};
    }
  }
  // A click elsewhere only closes the menu; it is not passed on to what lies under it.
  Close();
  return {Kind::Closed, 0};
}

void MenuBar::BoxPlace(int menu, int& row, int& col, int& rows, int& cols) const {
  const Menu& m = menus_[static_cast<std::size_t>(menu)];
  int count = 0;
  int width = 0;
  for (int e = 1; e <= kMaxMenuEntries; ++e) {
    const Entry& entry = m.entries[static_cast<std::size_t>(e)];
    if (!entry.present) continue;
    ++count;
    width = std::max(width, static_cast<int>(entry.label.size()));
  }
  row = 2;
  rows = count + 2;
  cols = width + 4;  // frame, marker, label, blank, frame
  // The box hangs below its title but moves left when it would cross the right edge. With a
  // longest label of 12 it is 16 wide and starts no further right than kScreenColumns - 15.
  col = std::clamp(TitleColumn(menu), 1, std::max(1, kScreenColumns - cols + 1));
}

void MenuBar::DrawOn(Screen& screen) const {
  if (!drawn_) return;
  screen.Fill(1, 1, 1, kScreenColumns, U' ', colours_.bar);
  for (int m = 1; m <= kMaxMenus; ++m) {
    const Entry& title = menus_[static_cast<std::size_t>(m)].entries[0];
    if (!title.present) continue;
    const int start = TitleColumn(m);
    const bool isOpen = m == open_;
    for (int i = 0; i < static_cast<int>(title.label.size()); ++i) {
      std::uint8_t attr = isOpen ? colours_.openTitle : colours_.bar;
      // An open title has one colour throughout; its hot letter stands out only while it is
      // closed.
      if (i == title.hotIndex && !isOpen) attr = colours_.titleHot;
      screen.Put(1, start + i, title.label[static_cast<std::size_t>(i)], attr);
    }
  }
  if (!open() || !menus_[static_cast<std::size_t>(open_)].HasEntries()) return;
  int top, left, rows, cols;
  BoxPlace(open_, top, left, rows, cols);
  const int bottom = top + rows - 1;
  const int right = left + cols - 1;
  // A border of 1 gives single lines and any other value gives double ones.
  const bool single = colours_.border == 1;
  const std::uint8_t box = colours_.box;
  screen.Fill(top, left, rows, cols, U' ', box);
  screen.Put(top, left, single ? U'\u250C' : U'\u2554', box);
  screen.Put(top, right, single ? U'\u2510' : U'\u2557', box);
  screen.Put(bottom, left, single ? U'\u2514' : U'\u255A', box);
  screen.Put(bottom, right, single ? U'\u2518' : U'\u255D', box);
  for (int c = left + 1; c < right; ++c) {
    screen.Put(top, c, single ? U'\u2500' : U'\u2550', box);
    screen.Put(bottom, c, single ? U'\u2500' : U'\u2550', box);
  }
  for (int r = top + 1; r < bottom; ++r) {
    screen.Put(r, left, single ? U'\u2502' : U'\u2551', box);
    screen.Put(r, right, single ? U'\u2502' : U'\u2551', box);
  }
  int row = top;
  for (int e = 1; e <= kMaxMenuEntries; ++e) {
    const Entry& entry =
        menus_[static_cast<std::size_t>(open_)].entries[static_cast<std::size_t>(e)];
    if (!entry.present) continue;
    ++row;
    const bool lit = e == highlighted_;
    // The highlight comes first, then the normal colour for selectable lines, then the disabled
    // one.
    const std::uint8_t text = lit ? colours_.highlight : entry.selectable ? box : colours_.disabled;
    screen.Put(row, left + 1, lit ? kMarker : U' ', colours_.marker);
    // Blanks the line up to the frame first, so the highlight spans the full width behind short
    // labels too.
    for (int c = left + 2; c < right; ++c) screen.Put(row, c, U' ', text);
    for (int i = 0; i < static_cast<int>(entry.label.size()); ++i) {
      const std::uint8_t attr =
          (i == entry.hotIndex && !lit && entry.selectable) ? colours_.entryHot : text;
      screen.Put(row, left + 2 + i, entry.label[static_cast<std::size_t>(i)], attr);
    }
  }
  if (colours_.shadow != 0) {
    auto darken = [&screen](int r, int c) {
      // A box at the right edge has its shadow columns outside the screen, and those cells are
      // skipped. Elsewhere the character stays and only its colour changes, so the text beneath
      // remains readable.
      if (r < 1 || r > kScreenRows || c < 1 || c > kScreenColumns) return;
      screen.Put(r, c, screen.CharAt(r, c), kShadowAttr);
    };
    // The shadow is two columns wide and starts one row lower than the box. This loop includes the
    // corner below the box, so the bottom strip can end at the frame.
    for (int r = top + 1; r <= bottom + 1; ++r) {
      darken(r, right + 1);
      darken(r, right + 2);
    }
    for (int c = left + 2; c <= right; ++c) darken(bottom + 1, c);
  }
}

}  // namespace perfo::kit
