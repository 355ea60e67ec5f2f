// The keys and clicks a window's controls take: the focus moved by Tab and
// the arrows, typing into fields, radio groups and push buttons chosen,
// lists moved and opened.
#include <algorithm>

#include "platform/kit/window.hpp"

namespace perfo::kit {
namespace {

std::u32string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return DecodeUtf8(std::string_view(text).substr(first));
}

int LabelLength(const Control& button) { return static_cast<int>(DecodeUtf8(button.label).size()); }

// The first character a text field shows: the field keeps the caret in view.
int FirstShown(const Control& text) { return std::max(0, text.editor.caret() - (text.width - 1)); }

// -1 for Up and Left, +1 for Down and Right, else 0.
int ArrowStep(const InputEvent& event) {
  if (event.key == Key::Up || event.key == Key::Left) return -1;
  if (event.key == Key::Down || event.key == Key::Right) return +1;
  return 0;
}

// The rows a control covers, from its own row down.
int Height(const Control& control) {
  return control.kind == ControlKind::List ? control.height : 1;
}

}  // namespace

void Window::MoveFocus(int step) {
  const std::vector<int> stops = Stops();
  if (stops.empty()) return;
  const int count = static_cast<int>(stops.size());
  int index = StopOf(focus_);
  if (index < 0) index = step > 0 ? -1 : 0;
  const int next = ((index + step) % count + count) % count;
  SetFocus(stops[static_cast<std::size_t>(next)]);
}

void Window::Choose(Control& radio) {
  int position = 0;
  for (Control* member : Group(radio)) {
    ++position;
    if (member->number == radio.number) break;
  }
  SetGroupChoice(radio, static_cast<std::int16_t>(position));
  if (focus_ != radio.number) {
    Leave();
    focus_ = radio.number;
  }
  for (Control* member : Group(radio)) DrawControl(*member);
}

ControlResult Window::ChooseButton(Control& button) {
  SetFocus(button.number);
  return {ControlResult::Kind::Chosen, button.number};
}

ControlResult Window::HandleKey(const InputEvent& event, EnterKey enterKey) {
  using Kind = ControlResult::Kind;
  if (event.kind != InputEvent::Kind::Key) return {};
  if (FindControl(focus_) == nullptr) {
    const std::vector<int> stops = Stops();
    if (stops.empty()) return {};
    SetFocus(stops.front());
  }
  Control& c = controls_.at(focus_);
  if (event.key == Key::Tab) {
    MoveFocus(+1);
    return {Kind::Handled, 0};
  }
  if (event.key == Key::BackTab) {
    MoveFocus(-1);
    return {Kind::Handled, 0};
  }
  switch (c.kind) {
    case ControlKind::Field:
      return FieldKey(c, event, enterKey);
    case ControlKind::Radio:
      return RadioKey(c, event, enterKey);
    case ControlKind::Button:
      return ButtonKey(c, event);
    case ControlKind::Text:
      return TextKey(c, event, enterKey);
    case ControlKind::List:
      return ListKey(c, event);
  }
  return {};
}

ControlResult Window::EnterIn(EnterKey enterKey) {
  if (enterKey == EnterKey::NextControl) {
    MoveFocus(+1);
    return {ControlResult::Kind::Handled, 0};
  }
  return {ControlResult::Kind::Enter, 0};
}

Control& Window::GroupNeighbour(Control& member, int step) {
  std::vector<Control*> group = Group(member);
  const int count = static_cast<int>(group.size());
  int index = 0;
  while (index < count && group[static_cast<std::size_t>(index)]->number != member.number) ++index;
  return *group[static_cast<std::size_t>(((index + step) % count + count) % count)];
}

ControlResult Window::FieldKey(Control& c, const InputEvent& event, EnterKey enterKey) {
  using Kind = ControlResult::Kind;
  if (!editing_) {
    editor_.Start(Trimmed(FormatFieldText(FieldValue(c), c.width, c.decimals)), c.width,
                  &NumericFieldAccepts);
    editing_ = true;
  }
  if (event.key == Key::Enter) {
    if (enterKey == EnterKey::Report) CommitField();
    return EnterIn(enterKey);
  }
  if (event.key == Key::Up || event.key == Key::Down) {
    MoveFocus(event.key == Key::Up ? -1 : +1);
    return {Kind::Handled, 0};
  }
  if (editor_.HandleKey(event)) {
    DrawControl(c);
    return {Kind::Handled, 0};
  }
  // Inside a field a plain character is typing, refused or not: it
  // never picks a button by its hot letter (that needs Alt here).
  if (event.key == Key::Char && !event.alt) return {Kind::Handled, 0};
  return {};
}

ControlResult Window::RadioKey(Control& c, const InputEvent& event, EnterKey enterKey) {
  using Kind = ControlResult::Kind;
  if (event.key == Key::Enter) return EnterIn(enterKey);
  const int step = ArrowStep(event);
  if (step == 0) return {};
  Control& next = GroupNeighbour(c, step);
  Choose(next);
  return {Kind::Chosen, next.number};
}

ControlResult Window::ButtonKey(Control& c, const InputEvent& event) {
  using Kind = ControlResult::Kind;
  if (event.key == Key::Enter || (event.key == Key::Char && event.ch == U' ' && !event.alt)) {
    return ChooseButton(c);
  }
  const int step = ArrowStep(event);
  if (step == 0) return {};
  if (c.group == 0) {
    MoveFocus(step);
    return {Kind::Handled, 0};
  }
  SetFocus(GroupNeighbour(c, step).number);
  return {Kind::Handled, 0};
}

ControlResult Window::TextKey(Control& c, const InputEvent& event, EnterKey enterKey) {
  using Kind = ControlResult::Kind;
  if (event.key == Key::Enter) return EnterIn(enterKey);
  if (event.key == Key::Up || event.key == Key::Down) {
    MoveFocus(event.key == Key::Up ? -1 : +1);
    return {Kind::Handled, 0};
  }
  if (c.editor.HandleKey(event)) {
    DrawControl(c);
    return {Kind::Handled, 0};
  }
  return {};
}

ControlResult Window::ListKey(Control& c, const InputEvent& event) {
  using Kind = ControlResult::Kind;
  // Enter opens the highlighted line; a move key at the list's end is
  // reported too, as a move that stays.
  if (event.key == Key::Enter) return {Kind::Chosen, c.number};
  const int page = c.height - 1;
  int line = 0;
  switch (event.key) {
    case Key::Up:
      line = c.highlight - 1;
      break;
    case Key::Down:
      line = c.highlight + 1;
      break;
    case Key::PageUp:
      line = c.highlight - page;
      break;
    case Key::PageDown:
      line = c.highlight + page;
      break;
    case Key::Home:
      line = 0;
      break;
    case Key::End:
      line = static_cast<int>(c.lines.size()) - 1;
      break;
    default:
      return {};
  }
  MoveHighlight(c, line);
  return {Kind::Moved, c.number};
}

ControlResult Window::HandleClick(int row, int col) {
  using Kind = ControlResult::Kind;
  for (auto& [number, c] : controls_) {
    if (row < c.row || row >= c.row + Height(c)) continue;
    switch (c.kind) {
      case ControlKind::Field:
        if (col >= c.col && col < c.col + c.width) {
          // A field that receives the focus by the click is replaced by what is
          // typed next, as after Tab; in the field being edited the click
          // places the caret.
          if (number != focus_ || !editing_) {
            SetFocus(number);
            return {Kind::Handled, 0};
          }
          const int start = c.col + c.width - static_cast<int>(editor_.text().size());
          if (col >= start) editor_.PlaceCaret(col - start);
          DrawControl(c);
          return {Kind::Handled, 0};
        }
        break;
      case ControlKind::Radio:
        if (col >= c.col && col < c.col + 3) {
          Choose(c);
          return {Kind::Chosen, number};
        }
        break;
      case ControlKind::Button:
        if (col >= c.col && col < c.col + LabelLength(c) + 2) return ChooseButton(c);
        break;
      case ControlKind::Text:
        if (col >= c.col && col < c.col + c.width) {
          // Coming from elsewhere the click gives the focus as Tab does; inside
          // the field it places the caret.
          if (number != focus_) {
            SetFocus(number);
          } else {
            c.editor.PlaceCaret(FirstShown(c) + col - c.col);
            DrawControl(c);
          }
          return {Kind::Handled, 0};
        }
        break;
      case ControlKind::List: {
        const int line = c.scroll + row - c.row;
        if (col < c.col || col >= c.col + c.width || line >= static_cast<int>(c.lines.size())) {
          break;
        }
        // A second click on the highlighted line opens it.
        SetFocus(number);
        if (line == c.clicked && line == c.highlight) return {Kind::Chosen, number};
        c.clicked = line;
        MoveHighlight(c, line);
        return {Kind::Moved, number};
      }
    }
  }
  return {};
}

ControlResult Window::ChooseByHotLetter(char32_t letter) {
  for (auto& [number, c] : controls_) {
    if (c.kind == ControlKind::Button && c.hotLetter != 0 && SameLetter(c.hotLetter, letter)) {
      return ChooseButton(c);
    }
  }
  return {};
}

}  // namespace perfo::kit
