#pragma once
// One numbered window of the kit: its own cell buffer (the cells inside the
// frame), its look (colour, border, shadow), its place on the screen, and the
// controls it holds with the control that has its focus. A window knows how
// to draw itself onto the screen and how its controls take keys and clicks;
// which window is on top is the kit's business.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/control.hpp"
#include "platform/kit/input.hpp"
#include "platform/kit/screen.hpp"

namespace perfo::kit {

// What the Enter key does in a window's controls (push buttons aside, where
// it always chooses the button).
enum class EnterKey : std::uint8_t {
  NextControl,  // moves the focus on (the kit's setting 0)
  Report,       // reported to the program as event 15
};

// What a key or click did inside a window.
struct ControlResult {
  enum class Kind : std::uint8_t {
    Ignored,  // not a key of the controls: the kit treats it
    Handled,  // edited, moved the focus or the like
    Chosen,   // a push or radio button was chosen, a list line opened: event 12
    Enter,    // Enter to report: event 15
    Moved,    // a list's highlight was moved: event 19
  };
  Kind kind = Kind::Ignored;
  int control = 0;
};

class Window {
 public:
  // `rows` and `cols` include the frame when `border` is not 0.
  Window(int rows, int cols, std::uint8_t attr, int border, int shadow);

  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::uint8_t attr() const { return attr_; }
  int border() const { return border_; }
  int shadow() const { return shadow_; }
  // The frame's thickness: 1 with a border, 0 without.
  int frame() const { return border_ != 0 ? 1 : 0; }
  int innerRows() const { return rows_ - 2 * frame(); }
  int innerCols() const { return cols_ - 2 * frame(); }

  // Place on the screen: the top-left corner of the frame and the visible size.
  bool shown() const { return shown_; }
  bool hasPlace() const { return hasPlace_; }
  int top() const { return top_; }
  int left() const { return left_; }
  int visibleRows() const { return visibleRows_; }
  int visibleCols() const { return visibleCols_; }
  // Stores the place: the size cut to the window's own size (a size below 1
  // is the whole window); a row or column below 1 centres it on the screen; a
  // window that would stick out of the screen is moved back onto it.
  void Place(int row, int col, int rows, int cols);
  void SetShown(bool shown) { shown_ = shown; }

  // Texts, inside the frame, 1-based; cut at the window's edge. UTF-8; control
  // characters show as visible signs.
  void Write(int row, int col, std::string_view utf8, std::uint8_t attr);
  void Write(int row, int col, std::u32string_view text, std::uint8_t attr);
  void Put(int row, int col, char32_t ch, std::uint8_t attr);
  const Cell& At(int row, int col) const;
  // The cell of the screen showing inside cell (row, col), if it is visible.
  bool ToScreen(int row, int col, int& screenRow, int& screenCol) const;

  // Controls. Creating a control that exists replaces it.
  void AddControl(Control control);
  Control* FindControl(int number);
  const std::map<int, Control>& controls() const { return controls_; }
  // Binds slots in control-number order: a field takes one slot, a radio
  // group one int16_t slot, push buttons none. Throws std::invalid_argument
  // when a slot's type does not match its field or radio group.
  void BindControls(const std::vector<Slot>& slots);
  void Bind(int control, Slot slot);
  // Draws every control from its variable (a radio group holding 0 shows its
  // first button chosen and its slot becomes 1); an edit in progress is dropped.
  void DrawControls();

  // Text fields: starts editing `utf8` afresh (the first character typed
  // replaces it); the text as UTF-8; whether it was edited since.
  void SetFieldText(int control, std::string_view utf8);
  std::string FieldText(int control) const;
  bool FieldTextChanged(int control) const;
  // Lists: new lines, shown from the first one, which is highlighted; the
  // highlighted line (0 in an empty list).
  void SetLines(int control, std::vector<std::string> lines);
  int Highlight(int control) const;

  int focus() const { return focus_; }
  // Gives the focus to a control (a radio group takes it on its chosen
  // button); a field being left stores its text first.
  void SetFocus(int control);
  int HelpTopic() const;
  // Stores a changed field that has the focus, keeping the focus there.
  void CommitField();

  ControlResult HandleKey(const InputEvent& event, EnterKey enterKey);
  // A click at a cell inside the frame (1-based window coordinates).
  ControlResult HandleClick(int row, int col);
  // Chooses the push button with this hot letter (without regard to case).
  ControlResult ChooseByHotLetter(char32_t letter);

  // Draws frame, contents and shadow onto the screen at the window's place.
  void DrawOn(Screen& screen) const;
  // Where the screen cursor belongs (the caret of the focused field, the
  // highlighted line of a list), or false when the window wants none.
  bool CursorPosition(int& row, int& col) const;

 private:
  std::vector<int> Stops() const;  // one control number per tab stop
  int StopOf(int control) const;
  void MoveFocus(int step);
  void Leave();
  void Enter(int control);
  void Choose(Control& radio);
  ControlResult ChooseButton(Control& button);
  // Enter in a field, radio button or text field: the next control, or
  // reported.
  ControlResult EnterIn(EnterKey enterKey);
  // The member `step` places along in its group, wrapping round.
  Control& GroupNeighbour(Control& member, int step);
  // The keys of the focused control, by its kind (HandleKey).
  ControlResult FieldKey(Control& field, const InputEvent& event, EnterKey enterKey);
  ControlResult RadioKey(Control& radio, const InputEvent& event, EnterKey enterKey);
  ControlResult ButtonKey(Control& button, const InputEvent& event);
  ControlResult TextKey(Control& text, const InputEvent& event, EnterKey enterKey);
  ControlResult ListKey(Control& list, const InputEvent& event);
  void DrawControl(const Control& control);
  void MoveHighlight(Control& list, int line);
  std::int16_t GroupChoice(const Control& radio) const;
  void SetGroupChoice(const Control& radio, std::int16_t value);
  std::vector<Control*> Group(const Control& member);
  double FieldValue(const Control& field) const;
  void StoreField(Control& field);

  int rows_, cols_;
  std::uint8_t attr_;
  int border_, shadow_;
  std::vector<Cell> cells_;
  bool shown_ = false;
  bool hasPlace_ = false;
  int top_ = 0, left_ = 0, visibleRows_ = 0, visibleCols_ = 0;
  std::map<int, Control> controls_;
  int focus_ = 0;
  FieldEditor editor_;  // of the focused field
  bool editing_ = false;
};

}  // namespace perfo::kit
