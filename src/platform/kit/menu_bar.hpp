#pragma once
// The pull-down menu bar on screen row 1: menus 1 to 10, each with its title
// (entry 0) on the bar and entries 1 to 25 in a pull-down box. The bar is at
// rest until F10, Alt with a title's hot letter or a click on a title opens
// it; while it is open it takes every key and click until an entry is picked
// (reported as menu x 100 + entry; a title without entries reports entry 0)
// or it is closed again.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/input.hpp"
#include "platform/kit/screen.hpp"

namespace perfo::kit {

constexpr int kMaxMenus = 10;
constexpr int kMaxMenuEntries = 25;

struct MenuColours {
  std::uint8_t bar = 112;       // the bar and its titles
  std::uint8_t openTitle = 15;  // the title whose pull-down is open
  std::uint8_t titleHot = 127;  // a title's hot letter
  std::uint8_t box = 112;       // pull-down box and its entries
  std::uint8_t highlight = 7;   // the highlighted entry
  std::uint8_t entryHot = 126;  // an entry's hot letter
  std::uint8_t disabled = 25;   // an entry that cannot be picked
  std::uint8_t marker = 112;    // the marker left of the highlighted entry
  int border = 2;               // pull-down border style (2 double line)
  int shadow = 2;               // pull-down shadow (2 below right)
};

struct MenuBehaviour {
  bool hotLetterPicks = true;      // an entry's hot letter picks it at once (else it highlights)
  bool stayOpenAfterPick = false;  // kept for the record: the bar always returns to rest
};

// What a key or click did to the open bar.
struct MenuResult {
  enum class Kind : std::uint8_t { Open, Picked, Closed, Help };
  Kind kind = Kind::Open;
  int code = 0;  // Picked: menu x 100 + entry
};

class MenuBar {
 public:
  // Adds or replaces an entry (menu 1 to 10; entry 0 the title, 1 to 25 the
  // pull-down's lines). Out-of-range numbers are ignored.
  void AddEntry(int menu, int entry, bool selectable, char32_t hotLetter, std::string_view label);
  void SetColours(const MenuColours& colours) { colours_ = colours; }
  void SetBehaviour(const MenuBehaviour& behaviour) { behaviour_ = behaviour; }
  const MenuColours& colours() const { return colours_; }

  // Drawn: on screen from the first DrawMenuBar on.
  bool drawn() const { return drawn_; }
  void SetDrawn(bool drawn) { drawn_ = drawn; }
  bool open() const { return open_ != 0; }
  int openMenu() const { return open_; }
  int highlighted() const { return highlighted_; }

  // Opens the bar on a menu with its first selectable entry highlighted.
  // Returns Picked at once for a title without entries when `pickBare`.
  MenuResult Open(int menu, bool pickBare);
  void Close() {
    open_ = 0;
    highlighted_ = 0;
  }
  // The menu whose title has this hot letter (without regard to case), or 0.
  int TitleWithHotLetter(char32_t letter) const;
  // The menu whose title covers column `col` of row 1, or 0.
  int TitleAt(int col) const;
  int FirstMenu() const;

  MenuResult HandleKey(const InputEvent& event);
  MenuResult HandleClick(int row, int col);

  void DrawOn(Screen& screen) const;

 private:
  struct Entry {
    bool present = false;
    bool selectable = true;
    char32_t hotLetter = 0;
    int hotIndex = -1;
    std::u32string label;
  };
  struct Menu {
    std::array<Entry, kMaxMenuEntries + 1> entries;
    bool HasEntries() const;
  };
  int TitleColumn(int menu) const;
  void BoxPlace(int menu, int& row, int& col, int& rows, int& cols) const;
  int StepMenu(int from, int step) const;
  int StepEntry(int from, int step) const;
  MenuResult Pick(int entry);

  std::array<Menu, kMaxMenus + 1> menus_{};
  MenuColours colours_;
  MenuBehaviour behaviour_;
  bool drawn_ = false;
  int open_ = 0;
  int highlighted_ = 0;
};

}  // namespace perfo::kit
