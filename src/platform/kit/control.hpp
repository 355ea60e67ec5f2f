#pragma once
// The controls a window holds: numeric fields, radio buttons, push buttons,
// text fields and lists, the slots they are bound to, and the text editing of
// a field. A control is plain data owned by its window; the window draws it
// and routes keys to it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/kit/input.hpp"

namespace perfo::kit {

// The kind of variable a numeric field edits.
enum class FieldType : std::uint8_t { Integer, Single, Double };

// A program variable a control is bound to: a field's value, or a radio
// group's 1-based choice (always an int16_t). Empty when unbound; the control
// then keeps its value itself.
using Slot = std::variant<std::monostate, std::int16_t*, float*, double*>;

// The text a numeric field shows for `value`: `width` characters, right
// aligned, rounded to `decimals` places, so that the point sits at position
// width - decimals. A value too wide for the field drops decimals; one whose
// whole part does not fit shows as '*' characters.
std::string FormatFieldText(double value, int width, int decimals);

// Reads a field's text as a number for a slot of `type`. Blanks are ignored; a
// text that does not start with a number reads as 0 (a number followed by
// other characters counts up to them). Integer slots get the value rounded to
// the nearest whole number (halves to even); single slots get it in single
// precision. Returns nothing when the value does not fit the slot (outside
// -32768..32767 for integers, beyond the single range): the slot keeps its value.
std::optional<double> ReadFieldText(std::string_view text, FieldType type);

// Whether a numeric field takes this character: "1234567890-." and the blank.
bool NumericFieldAccepts(char32_t c);
// Whether a text field takes this character: any but the control characters.
bool TextFieldAccepts(char32_t c);

// The line editor of a field: a text of at most `width` characters and a
// caret. Right after Start the text is "fresh": the first character typed
// replaces it. Backspace, Delete, Home, End, Left and Right edit it.
class FieldEditor {
 public:
  using Accepts = bool (*)(char32_t);

  void Start(std::u32string text, int width, Accepts accepts);
  // Handles an editing key or a character; false when the key is not one of
  // the editor's (the caller then treats it).
  bool HandleKey(const InputEvent& event);
  // Puts the caret at a character position (a mouse click), 0-based.
  void PlaceCaret(int position);

  const std::u32string& text() const { return text_; }
  int caret() const { return caret_; }
  bool changed() const { return changed_; }
  bool fresh() const { return fresh_; }

 private:
  std::u32string text_;
  int width_ = 0;
  int caret_ = 0;
  bool fresh_ = true;
  bool changed_ = false;
  Accepts accepts_ = nullptr;
};

// Text fields edit a line of text the control keeps itself; lists show lines
// with one of them highlighted.
enum class ControlKind : std::uint8_t { Field, Radio, Button, Text, List };

struct Control {
  ControlKind kind = ControlKind::Field;
  int number = 0;
  int row = 0;  // inside the window's frame, 1-based
  int col = 0;
  int helpTopic = 0;
  int group = 0;  // radio: group number; push button: 0 alone, else one stop and one result
  // Fields, text fields and lists.
  int width = 0;
  int decimals = 0;
  FieldType type = FieldType::Double;
  std::uint8_t attr = 28;        // field, button or list colour
  std::uint8_t focusAttr = 120;  // field with the focus; hot letter of a button or radio;
                                 // highlighted line of a list with the focus
  // Push buttons.
  std::string label;  // UTF-8
  char32_t hotLetter = 0;
  int hotIndex = -1;  // position of the hot letter in the label, -1 when none
  // Binding.
  Slot slot;
  double ownValue = 0;  // field value while unbound
  std::int16_t ownChoice =
      0;  // radio group choice while unbound (kept on the group's first button)
  // Text fields: the text and its caret, at most `limit` characters, shown
  // from the first character that keeps the caret inside the `width` cells.
  int limit = 0;
  FieldEditor editor;
  // Lists: the lines (UTF-8), `height` of them in view from line `scroll`,
  // the highlighted line, and the line a click last highlighted (-1 for none).
  int height = 0;
  std::uint8_t highlightAttr = 112;  // highlighted line while the list lacks the focus
  std::vector<std::string> lines;
  int highlight = 0;
  int scroll = 0;
  int clicked = -1;
};

// The first position of `hot` in `label` (case-sensitive first, then without
// regard to case), or -1.
int HotLetterIndex(std::string_view label, char32_t hot);
// The same letter without regard to case (ASCII letters).
bool SameLetter(char32_t a, char32_t b);

}  // namespace perfo::kit
