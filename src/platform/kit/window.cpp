#include "platform/kit/window.hpp"

#include <algorithm>
#include <stdexcept>

namespace perfo::kit {
namespace {

constexpr char32_t kBullet = U'\u2022';
constexpr char32_t kFocusLeft = U'\u25BA';  // marks the focused push button
constexpr char32_t kFocusRight = U'\u25C4';
constexpr char32_t kShadowBelow = U'\u2580';  // upper half block under a button
constexpr char32_t kShadowRight = U'\u2584';  // lower half block right of a button
constexpr std::uint8_t kShadowAttr = 0x08;    // dark grey on black, over what lies beneath

struct FrameChars {
  char32_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};
constexpr FrameChars kDouble{U'\u2554', U'\u2550', U'\u2557', U'\u2551', U'\u255A', U'\u255D'};
constexpr FrameChars kSingle{U'\u250C', U'\u2500', U'\u2510', U'\u2502', U'\u2514', U'\u2518'};

std::string Utf8(const std::u32string& text) {
  std::string out;
  for (char32_t c : text) AppendUtf8(out, c);
  return out;
}

// The first character a text field shows: the field keeps the caret in view.
int FirstShown(const Control& text) { return std::max(0, text.editor.caret() - (text.width - 1)); }

}  // namespace

Window::Window(int rows, int cols, std::uint8_t attr, int border, int shadow)
    : rows_(std::clamp(rows, 1, kScreenRows)),
      cols_(std::clamp(cols, 1, kScreenColumns)),
      attr_(attr),
      border_(border),
      shadow_(shadow) {
  if (border_ != 0) {
    rows_ = std::max(rows_, 2);
    cols_ = std::max(cols_, 2);
  }
  cells_.assign(static_cast<std::size_t>(std::max(innerRows(), 0) * std::max(innerCols(), 0)),
                Cell{U' ', attr_});
}

void Window::Place(int row, int col, int rows, int cols) {
  visibleRows_ = (rows < 1 || rows > rows_) ? rows_ : rows;
  visibleCols_ = (cols < 1 || cols > cols_) ? cols_ : cols;
  top_ = row < 1 ? (kScreenRows - visibleRows_) / 2 + 1 : row;
  left_ = col < 1 ? (kScreenColumns - visibleCols_) / 2 + 1 : col;
  top_ = std::clamp(top_, 1, kScreenRows - visibleRows_ + 1);
  left_ = std::clamp(left_, 1, kScreenColumns - visibleCols_ + 1);
  hasPlace_ = true;
}

void Window::Put(int row, int col, char32_t ch, std::uint8_t attr) {
  if (row < 1 || row > innerRows() || col < 1 || col > innerCols()) return;
  cells_[static_cast<std::size_t>((row - 1) * innerCols() + (col - 1))] =
      Cell{VisibleChar(ch), attr};
}

void Window::Write(int row, int col, std::string_view utf8, std::uint8_t attr) {
  Write(row, col, DecodeUtf8(utf8), attr);
}

void Window::Write(int row, int col, std::u32string_view text, std::uint8_t attr) {
  for (char32_t c : text) Put(row, col++, c, attr);
}

const Cell& Window::At(int row, int col) const {
  static const Cell kNone{};
  if (row < 1 || row > innerRows() || col < 1 || col > innerCols()) return kNone;
  return cells_[static_cast<std::size_t>((row - 1) * innerCols() + (col - 1))];
}

bool Window::ToScreen(int row, int col, int& screenRow, int& screenCol) const {
  if (!shown_) return false;
  if (row < 1 || row > visibleRows_ - 2 * frame() || col < 1 || col > visibleCols_ - 2 * frame()) {
    return false;
  }
  screenRow = top_ + frame() + row - 1;
  screenCol = left_ + frame() + col - 1;
  return true;
}

void Window::AddControl(Control control) {
  if (control.kind == ControlKind::Button) {
    control.hotIndex = HotLetterIndex(control.label, control.hotLetter);
  }
  const int number = control.number;
  if (number == focus_) editing_ = false;
  controls_[number] = std::move(control);
  const std::vector<int> stops = Stops();
  if (FindControl(focus_) == nullptr && !stops.empty()) focus_ = stops.front();
  if (!stops.empty() && stops.front() == number && number < focus_) {
    focus_ = number;
    editing_ = false;
  }
}

Control* Window::FindControl(int number) {
  auto it = controls_.find(number);
  return it == controls_.end() ? nullptr : &it->second;
}

std::vector<Control*> Window::Group(const Control& member) {
  std::vector<Control*> group;
  for (auto& [number, control] : controls_) {
    if (control.kind == member.kind && control.group == member.group) group.push_back(&control);
  }
  return group;
}

std::vector<int> Window::Stops() const {
  std::vector<int> stops;
  std::vector<int> radioGroups, buttonGroups;
  for (const auto& [number, control] : controls_) {
    switch (control.kind) {
      case ControlKind::Field:
      case ControlKind::Text:
      case ControlKind::List:
        stops.push_back(number);
        break;
      case ControlKind::Radio:
        if (std::find(radioGroups.begin(), radioGroups.end(), control.group) == radioGroups.end()) {
          radioGroups.push_back(control.group);
          stops.push_back(number);
        }
        break;
      case ControlKind::Button:
        if (control.group == 0) {
          stops.push_back(number);
        } else if (std::find(buttonGroups.begin(), buttonGroups.end(), control.group) ==
                   buttonGroups.end()) {
          buttonGroups.push_back(control.group);
          stops.push_back(number);
        }
        break;
    }
  }
  return stops;
}

int Window::StopOf(int number) const {
  auto it = controls_.find(number);
  if (it == controls_.end()) return -1;
  const Control& c = it->second;
  const std::vector<int> stops = Stops();
  for (std::size_t i = 0; i < stops.size(); ++i) {
    const Control& stop = controls_.at(stops[i]);
    if (stops[i] == number) return static_cast<int>(i);
    const bool grouped = c.kind == ControlKind::Radio || (c.kind == ControlKind::Button && c.group);
    if (grouped && stop.kind == c.kind && stop.group == c.group) return static_cast<int>(i);
  }
  return -1;
}

void Window::BindControls(const std::vector<Slot>& slots) {
  std::size_t next = 0;
  std::vector<int> radioGroups;
  for (auto& [number, control] : controls_) {
    if (next >= slots.size()) break;
    if (control.kind == ControlKind::Field) {
      Bind(number, slots[next++]);
    } else if (control.kind == ControlKind::Radio &&
               std::find(radioGroups.begin(), radioGroups.end(), control.group) ==
                   radioGroups.end()) {
      radioGroups.push_back(control.group);
      Bind(number, slots[next++]);
    }
  }
}

void Window::Bind(int number, Slot slot) {
  Control* control = FindControl(number);
  if (control == nullptr ||
      (control->kind != ControlKind::Field && control->kind != ControlKind::Radio)) {
    return;
  }
  const bool empty = std::holds_alternative<std::monostate>(slot);
  if (control->kind == ControlKind::Radio) {
    if (!empty && !std::holds_alternative<std::int16_t*>(slot)) {
      throw std::invalid_argument("radio group bound to a slot that is not int16_t");
    }
    for (Control* member : Group(*control)) member->slot = slot;
    return;
  }
  const bool fits =
      empty ||
      (control->type == FieldType::Integer && std::holds_alternative<std::int16_t*>(slot)) ||
      (control->type == FieldType::Single && std::holds_alternative<float*>(slot)) ||
      (control->type == FieldType::Double && std::holds_alternative<double*>(slot));
  if (!fits) throw std::invalid_argument("numeric field bound to a slot of another type");
  control->slot = slot;
  if (number == focus_) editing_ = false;
}

double Window::FieldValue(const Control& field) const {
  if (auto p = std::get_if<std::int16_t*>(&field.slot)) return **p;
  if (auto p = std::get_if<float*>(&field.slot)) return static_cast<double>(**p);
  if (auto p = std::get_if<double*>(&field.slot)) return **p;
  return field.ownValue;
}

void Window::StoreField(Control& field) {
  const std::optional<double> value = ReadFieldText(Utf8(editor_.text()), field.type);
  if (!value) return;
  if (auto p = std::get_if<std::int16_t*>(&field.slot)) {
    **p = static_cast<std::int16_t>(*value);
  } else if (auto q = std::get_if<float*>(&field.slot)) {
    **q = static_cast<float>(*value);
  } else if (auto d = std::get_if<double*>(&field.slot)) {
    **d = *value;
  } else {
    field.ownValue = *value;
  }
}

std::int16_t Window::GroupChoice(const Control& radio) const {
  if (auto p = std::get_if<std::int16_t*>(&radio.slot)) return **p;
  for (const auto& [number, control] : controls_) {
    if (control.kind == ControlKind::Radio && control.group == radio.group)
      return control.ownChoice;
  }
  return 0;
}

void Window::SetGroupChoice(const Control& radio, std::int16_t value) {
  if (auto p = std::get_if<std::int16_t*>(&radio.slot)) {
    **p = value;
    return;
  }
  for (auto& [number, control] : controls_) {
    if (control.kind == ControlKind::Radio && control.group == radio.group) {
      control.ownChoice = value;
      return;
    }
  }
}

void Window::DrawControls() {
  editing_ = false;
  for (auto& [number, control] : controls_) {
    if (control.kind == ControlKind::Radio && GroupChoice(control) == 0) SetGroupChoice(control, 1);
  }
  // A radio group's focus follows its choice.
  if (Control* focused = FindControl(focus_); focused && focused->kind == ControlKind::Radio) {
    std::vector<Control*> group = Group(*focused);
    const int choice = GroupChoice(*focused);
    if (choice >= 1 && choice <= static_cast<int>(group.size())) focus_ = group[choice - 1]->number;
  }
  for (const auto& [number, control] : controls_) DrawControl(control);
}

void Window::DrawControl(const Control& control) {
  const bool focused = control.number == focus_;
  switch (control.kind) {
    case ControlKind::Field: {
      std::string text;
      if (focused && editing_) {
        const std::u32string& edit = editor_.text();
        const int pad = std::max(0, control.width - static_cast<int>(edit.size()));
        text = std::string(static_cast<std::size_t>(pad), ' ') + Utf8(edit);
      } else {
        text = FormatFieldText(FieldValue(control), control.width, control.decimals);
      }
      Write(control.row, control.col, text, focused ? control.focusAttr : control.attr);
      break;
    }
    case ControlKind::Radio: {
      int position = 0;
      int index = 0;
      for (const auto& [number, other] : controls_) {
        if (other.kind == ControlKind::Radio && other.group == control.group) {
          ++index;
          if (number == control.number) position = index;
        }
      }
      const bool chosen = GroupChoice(control) == position;
      Put(control.row, control.col, U'(', attr_);
      Put(control.row, control.col + 1, chosen ? kBullet : U' ', attr_);
      Put(control.row, control.col + 2, U')', attr_);
      break;
    }
    case ControlKind::Button: {
      const std::u32string label = DecodeUtf8(control.label);
      const int length = static_cast<int>(label.size());
      Put(control.row, control.col, focused ? kFocusLeft : U' ', control.attr);
      for (int i = 0; i < length; ++i) {
        Put(control.row, control.col + 1 + i, label[static_cast<std::size_t>(i)],
            i == control.hotIndex ? control.focusAttr : control.attr);
      }
      Put(control.row, control.col + 1 + length, focused ? kFocusRight : U' ', control.attr);
      const std::uint8_t shadow = static_cast<std::uint8_t>(attr_ & 0xF0);
      Put(control.row, control.col + 2 + length, kShadowRight, shadow);
      for (int c = control.col + 1; c <= control.col + 2 + length; ++c) {
        Put(control.row + 1, c, kShadowBelow, shadow);
      }
      break;
    }
    case ControlKind::Text: {
      const std::u32string& text = control.editor.text();
      const std::size_t first =
          std::min(static_cast<std::size_t>(FirstShown(control)), text.size());
      std::u32string shown = text.substr(first, static_cast<std::size_t>(control.width));
      shown.resize(static_cast<std::size_t>(control.width), U' ');
      Write(control.row, control.col, shown, focused ? control.focusAttr : control.attr);
      break;
    }
    case ControlKind::List: {
      // Each line one blank in from the list's left edge, cut one short of its right.
      const int count = static_cast<int>(control.lines.size());
      for (int line = 0; line < control.height; ++line) {
        const int index = control.scroll + line;
        std::u32string row(static_cast<std::size_t>(control.width), U' ');
        std::uint8_t attr = control.attr;
        if (index < count) {
          const std::u32string text = DecodeUtf8(control.lines[static_cast<std::size_t>(index)]);
          for (std::size_t i = 0; i < text.size() && i + 1 < row.size(); ++i) row[i + 1] = text[i];
          if (index == control.highlight)
            attr = focused ? control.focusAttr : control.highlightAttr;
        }
        Write(control.row + line, control.col, row, attr);
      }
      break;
    }
  }
}

void Window::MoveHighlight(Control& list, int line) {
  const int count = static_cast<int>(list.lines.size());
  if (count == 0) return;
  list.highlight = std::clamp(line, 0, count - 1);
  list.scroll = std::clamp(list.scroll, list.highlight - list.height + 1, list.highlight);
  DrawControl(list);
}

void Window::SetFieldText(int number, std::string_view utf8) {
  Control* c = FindControl(number);
  if (c == nullptr || c->kind != ControlKind::Text) return;
  c->editor.Start(DecodeUtf8(utf8), c->limit, &TextFieldAccepts);
  DrawControl(*c);
}

std::string Window::FieldText(int number) const {
  auto it = controls_.find(number);
  return it == controls_.end() ? std::string() : Utf8(it->second.editor.text());
}

bool Window::FieldTextChanged(int number) const {
  auto it = controls_.find(number);
  return it != controls_.end() && it->second.editor.changed();
}

void Window::SetLines(int number, std::vector<std::string> lines) {
  Control* c = FindControl(number);
  if (c == nullptr || c->kind != ControlKind::List) return;
  c->lines = std::move(lines);
  c->highlight = 0;
  c->scroll = 0;
  c->clicked = -1;
  DrawControl(*c);
}

int Window::Highlight(int number) const {
  auto it = controls_.find(number);
  return it == controls_.end() ? 0 : it->second.highlight;
}

void Window::SetFocus(int number) {
  Control* target = FindControl(number);
  if (target == nullptr) return;
  if (target->kind == ControlKind::Radio) {
    std::vector<Control*> group = Group(*target);
    const int choice = GroupChoice(*target);
    if (choice >= 1 && choice <= static_cast<int>(group.size())) number = group[choice - 1]->number;
  }
  if (number == focus_) return;
  Leave();
  Enter(number);
}

void Window::Leave() {
  Control* old = FindControl(focus_);
  if (old != nullptr && old->kind == ControlKind::Field && editing_ && editor_.changed()) {
    StoreField(*old);
  }
  editing_ = false;
  const int oldNumber = focus_;
  focus_ = 0;
  if (old != nullptr) DrawControl(controls_.at(oldNumber));
}

void Window::Enter(int number) {
  focus_ = number;
  editing_ = false;
  if (Control* c = FindControl(number)) DrawControl(*c);
}

void Window::CommitField() {
  Control* c = FindControl(focus_);
  if (c == nullptr || c->kind != ControlKind::Field || !editing_ || !editor_.changed()) return;
  StoreField(*c);
  editing_ = false;
  DrawControl(*c);
}

int Window::HelpTopic() const {
  auto it = controls_.find(focus_);
  return it == controls_.end() ? 0 : it->second.helpTopic;
}

void Window::DrawOn(Screen& screen) const {
  if (!shown_) return;
  const int f = frame();
  if (f != 0) {
    const FrameChars& ch = border_ == 1 ? kSingle : kDouble;
    const int bottom = top_ + visibleRows_ - 1;
    const int right = left_ + visibleCols_ - 1;
    screen.Put(top_, left_, ch.topLeft, attr_);
    screen.Put(top_, right, ch.topRight, attr_);
    screen.Put(bottom, left_, ch.bottomLeft, attr_);
    screen.Put(bottom, right, ch.bottomRight, attr_);
    for (int c = left_ + 1; c < right; ++c) {
      screen.Put(top_, c, ch.horizontal, attr_);
      screen.Put(bottom, c, ch.horizontal, attr_);
    }
    for (int r = top_ + 1; r < bottom; ++r) {
      screen.Put(r, left_, ch.vertical, attr_);
      screen.Put(r, right, ch.vertical, attr_);
    }
  }
  for (int r = 1; r <= visibleRows_ - 2 * f; ++r) {
    for (int c = 1; c <= visibleCols_ - 2 * f; ++c) {
      const Cell& cell = At(r, c);
      screen.Put(top_ + f + r - 1, left_ + f + c - 1, cell.ch, cell.attr);
    }
  }
  if (shadow_ != 0) {
    auto darken = [&screen](int r, int c) {
      if (r < 1 || r > kScreenRows || c < 1 || c > kScreenColumns) return;
      screen.Put(r, c, screen.CharAt(r, c), kShadowAttr);
    };
    const int bottom = top_ + visibleRows_;
    const int right = left_ + visibleCols_;
    for (int r = top_ + 1; r <= bottom; ++r) {
      darken(r, right);
      darken(r, right + 1);
    }
    for (int c = left_ + 2; c < right; ++c) darken(bottom, c);
  }
}

bool Window::CursorPosition(int& row, int& col) const {
  auto it = controls_.find(focus_);
  if (it == controls_.end()) return false;
  const Control& c = it->second;
  int r = c.row, k = c.col;
  switch (c.kind) {
    case ControlKind::Field:
      if (editing_) {
        const int length = static_cast<int>(editor_.text().size());
        k = std::min(c.col + c.width - length + editor_.caret(), c.col + c.width - 1);
      } else {
        k = c.col + c.width - 1;
      }
      break;
    case ControlKind::Radio:
      k = c.col + 1;
      break;
    case ControlKind::Button:
      k = c.col + 1 + std::max(c.hotIndex, 0);
      break;
    case ControlKind::Text:
      k = c.col + std::min(c.editor.caret() - FirstShown(c), c.width - 1);
      break;
    case ControlKind::List:
      r = c.row + c.highlight - c.scroll;
      k = c.col + 1;
      break;
  }
  return ToScreen(r, k, row, col);
}

}  // namespace perfo::kit
