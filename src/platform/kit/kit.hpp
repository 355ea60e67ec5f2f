#pragma once
// The text-window kit the program's screens are built with: numbered
// overlapping windows with their own buffers, controls bound to program
// variables, the pull-down menu bar on row 1, and the one event reader. The
// kit composes backdrop, windows (in z-order, with frames and shadows) and
// menu bar into a cell screen and hands it to its terminal whenever the
// picture changes and always before it waits for input; the terminal decides
// how often it really draws.
//
// Texts, controls, binding and drawing of controls act on the current window:
// the one last created, shown, brought to front or selected.
//
// The events WaitForEvent returns (their kinds keep these numbers), with
// their detail:
//   12  a push or radio button was chosen, or a list line opened (Enter, or
//       a second click on the highlighted line)   detail: its control number
//   14  a menu entry was picked                detail: menu x 100 + entry
//   15  Enter (only with EnterKey::Report)     16  Esc
//   17  idle: nothing happened for one clock tick (about 55 ms)
//   18  F1 (main loop only)                    detail: the help topic
//   19  a list's highlight was moved (a move key at the list's end counts,
//       as does a click on a line)          detail: its control number
//   105 PgUp, 106 PgDn (main loop only)
//
// A dialog with key rules of its own hands the wait a KeyFilter, which sees
// each key before the controls do.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/control.hpp"
#include "platform/kit/menu_bar.hpp"
#include "platform/kit/screen.hpp"
#include "platform/kit/terminal.hpp"
#include "platform/kit/window.hpp"

namespace perfo::kit {

constexpr int kEventButton = 12;
constexpr int kEventMenu = 14;
constexpr int kEventEnter = 15;
constexpr int kEventEscape = 16;
constexpr int kEventIdle = 17;
constexpr int kEventHelp = 18;
constexpr int kEventHighlight = 19;
constexpr int kEventPageUp = 105;
constexpr int kEventPageDown = 106;

// An event as one value: what happened and its detail (see the top of this
// header; the kinds keep the event numbers).
enum class EventKind : int {
  None = 0,
  Button = kEventButton,
  Menu = kEventMenu,
  Enter = kEventEnter,
  Escape = kEventEscape,
  Idle = kEventIdle,
  Help = kEventHelp,
  Highlight = kEventHighlight,
  PageUp = kEventPageUp,
  PageDown = kEventPageDown,
};
struct Event {
  EventKind kind = EventKind::None;
  int detail = 0;  // control number, menu code or help topic; 0 for the others
  friend bool operator==(const Event&, const Event&) = default;
};

// How a window is created: its size (including the frame), colour, frame
// (0 none, 1 single line, 2 double line) and shadow (0 none, else below
// right).
struct WindowOptions {
  int rows = 0;
  int cols = 0;
  std::uint8_t attr = 7;
  int border = 0;
  int shadow = 0;
};

// A numeric field at (row, col) inside the frame: `width` characters with
// the point at width - decimals.
struct FieldOptions {
  int row = 0;
  int col = 0;
  int width = 1;
  int decimals = 0;
  std::uint8_t attr = 28;
  std::uint8_t focusAttr = 120;
  int helpTopic = 0;
  FieldType type = FieldType::Double;
};

// A radio button of a group (the group's choice is its 1-based position).
struct RadioOptions {
  int row = 0;
  int col = 0;
  std::uint8_t hotAttr = 28;
  int helpTopic = 0;
  int group = 0;
};

// A push button: the label with a blank on each side; `hotLetter` 0 for
// none. Buttons of one group above 0 share a tab stop.
struct ButtonOptions {
  int row = 0;
  int col = 0;
  std::uint8_t attr = 31;
  std::uint8_t hotAttr = 30;
  std::string_view label = {};
  char32_t hotLetter = 0;
  int helpTopic = 0;
  int group = 0;
};

// A text field at (row, col) inside the frame: `width` cells showing a text
// of at most `limit` characters, left aligned; the caret stays in view.
struct TextFieldOptions {
  int row = 0;
  int col = 0;
  int width = 1;
  int limit = 255;
  std::uint8_t attr = 31;
  std::uint8_t focusAttr = 0x3F;
  int helpTopic = 0;
};

// A list of `lines` rows from (row, col), `width` cells wide: the lines in
// `attr`, the highlighted one in `focusAttr` while the list has the focus
// and in `highlightAttr` otherwise.
struct ListOptions {
  int row = 0;
  int col = 0;
  int width = 1;
  int lines = 1;
  std::uint8_t attr = 0x17;
  std::uint8_t highlightAttr = 0x70;
  std::uint8_t focusAttr = 0x1F;
  int helpTopic = 0;
};

// A dialog's own key rules, consulted before the controls see a key: nothing
// leaves the key to the controls; an event of kind None means the filter
// acted on the key itself and the wait goes on; any other event ends the
// wait as if the controls had caused it.
using KeyFilter = std::function<std::optional<Event>(const InputEvent&)>;

// Windows 1 to 10 are the program's; the file selector and the help viewer
// use the two above them.
constexpr int kMaxWindows = 10;
constexpr int kFileSelectorWindow = 11;
constexpr int kHelpWindow = 12;
constexpr int kMaxControls = 40;
constexpr int kIdleTickMs = 55;

constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>((background & 0x0F) * 16 + (foreground & 0x0F));
}

// Who waits for an event. The main loop gets everything; a modal dialog's
// wait never sees F1, PgUp, PgDn or the menu bar (they are swallowed).
enum class EventScope : std::uint8_t { MainLoop, Dialog };

class Kit {
 public:
  explicit Kit(Terminal& terminal);
  ~Kit();
  Kit(const Kit&) = delete;
  Kit& operator=(const Kit&) = delete;

  // Fills the screen behind all windows with blanks in `attr`, and takes the
  // menu bar and every window off the screen (a clear screen).
  void ClearScreen(std::uint8_t attr);

  // Windows. Numbers outside 1..12 and windows that are not open are ignored.
  // Create: a blank buffer (rows and columns include the frame) that becomes
  // the current window; an open window of that number is closed first. The
  // screen does not change.
  void CreateWindow(int number, const WindowOptions& options);
  // Puts the window on top at (row, col), cut to its own size; a row or
  // column below 1 centres it. Showing a shown window does nothing (it only
  // becomes the current window).
  void ShowWindow(int number, int row, int col, int rows, int cols);
  // Takes the window off the screen, keeping buffer, controls and focus.
  void HideWindow(int number);
  // Takes it off the screen and frees it with its controls.
  void CloseWindow(int number);
  // Puts a window on top: a hidden one at its stored place (centred at full
  // size if it never had one).
  void BringToFront(int number);
  // Redraws the window from its buffer.
  void RepaintWindow(int number);
  // Makes an open window the current one for texts and controls.
  void SelectWindow(int number);
  int CurrentWindow() const { return current_; }
  bool IsOpen(int number) const;
  bool IsShown(int number) const;
  // Shown windows from the bottom to the top.
  const std::vector<int>& ZOrder() const { return zOrder_; }
  int TopWindow() const { return zOrder_.empty() ? 0 : zOrder_.back(); }
  Window* FindWindow(int number);

  // Texts in the current window, inside its frame, 1-based; UTF-8 (see
  // Cp437ToUtf8 for the code page 437 lines).
  void WriteText(int row, int col, std::string_view utf8, std::uint8_t attr);
  // First column = window width \ 2 - length \ 2, the width counting the frame.
  void WriteCentred(int row, std::string_view utf8, std::uint8_t attr);

  // Controls of the current window (numbers 0 to 40; the number is the focus
  // order). A field's `width` and `decimals` place the point at width -
  // decimals.
  void CreateField(int number, const FieldOptions& options);
  // Shown as "( )" in the window's colour, the chosen one with a bullet.
  void CreateRadio(int number, const RadioOptions& options);
  // Drawn as the label with a blank on each side and a shadow; `hotLetter`
  // 0 for none. Buttons of one group above 0 share a tab stop.
  void CreateButton(int number, const ButtonOptions& options);
  // A line of text edited in place: typing, Backspace, Delete, Home, End,
  // Left and Right; Enter as in a numeric field; Up and Down move the focus.
  // It starts empty; Window::SetFieldText gives it a text.
  void CreateTextField(int number, const TextFieldOptions& options);
  // Lines to choose from (Window::SetLines): the arrows, PgUp, PgDn, Home
  // and End move the highlight (a page is one line short of the list's
  // height), Enter or a second click on the highlighted line opens it.
  void CreateList(int number, const ListOptions& options);
  // Binds the current window's controls in control-number order: each field
  // one slot of its type, each radio group one int16_t slot, buttons none.
  void BindControls(const std::vector<Slot>& slots);
  // Draws the current window's controls from their variables.
  void DrawControls();
  // Puts the focus of the current window on a control (a dialog that opens
  // on its second button).
  void SetFocus(int control);

  // Menu bar.
  void AddMenuEntry(int menu, int entry, bool selectable, char32_t hotLetter,
                    std::string_view label);
  void SetMenuColours(const MenuColours& colours);
  void SetMenuBehaviour(const MenuBehaviour& behaviour);
  void DrawMenuBar();
  MenuBar& menuBar() { return menu_; }

  void SetEnterKey(EnterKey setting) { enterKey_ = setting; }
  EnterKey enterKey() const { return enterKey_; }

  // The help topic of the focused control of the top window; 0 while a menu
  // entry is highlighted (and after an F1 pressed in the open menu).
  int HelpTopic() const;

  // Waits for the next event and returns it with its detail (see the top of
  // this header). A field whose text changed is stored before PgUp, PgDn, a
  // menu pick and a reported Enter are returned. `filter`, when given, sees
  // every key first.
  Event WaitForEvent(EventScope scope = EventScope::MainLoop, const KeyFilter& filter = {});
  // A dialog's wait: returns the control number of the chosen push or radio
  // button, or 0 for Esc when `escapeCancels` (Esc is ignored otherwise).
  int WaitForButton(bool escapeCancels);
  // Waits for one key and returns it (clicks and idle ticks do not count).
  InputEvent WaitForKey();

  // Composes the screen and hands it to the terminal if anything changed.
  void Update();
  // Hands the whole screen to the terminal again, changed or not (after the
  // terminal was suspended for a picture or a listing).
  void Redraw();
  // The screen as it was last composed.
  const Screen& screen();
  // One input for the views that read keys and clicks themselves rather than
  // through controls (the help viewer): shows the screen first; idle after
  // one tick.
  InputEvent ReadInput();

  // Remembered by the file selector between its openings.
  std::string& fileSelectorDirectory() { return selectorDirectory_; }

 private:
  // The event's number; its detail in detail_.
  int NextEvent(EventScope scope, const KeyFilter& filter);
  int ClickEvent(const InputEvent& in, bool main);
  Window* Current();
  void Raise(int number);
  void Unlink(int number);
  // After a change: recompose and present when it shows on the screen.
  void Touched(bool visible);
  void Compose();
  int RunMenu(int menu, bool pickBare);
  int Finish(int event, int detail);

  Terminal& terminal_;
  std::array<std::unique_ptr<Window>, kHelpWindow + 1> windows_{};
  std::vector<int> zOrder_;
  int current_ = 0;
  MenuBar menu_;
  EnterKey enterKey_ = EnterKey::NextControl;
  std::uint8_t backdrop_ = 7;
  Screen screen_;
  bool dirty_ = true;
  bool presented_ = false;
  int detail_ = 0;
  int lastEvent_ = 0;
  std::string selectorDirectory_;
  std::u32string scratch_;
};

}  // namespace perfo::kit
