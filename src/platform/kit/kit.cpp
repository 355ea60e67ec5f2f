#include "platform/kit/kit.hpp"

#include <algorithm>

namespace perfo::kit {
namespace {

bool ValidWindow(int number) { return number >= 1 && number <= kHelpWindow; }
bool ValidControl(int number) { return number >= 0 && number <= kMaxControls; }

}  // namespace

Kit::Kit(Terminal& terminal) : terminal_(terminal) {}

Kit::~Kit() = default;

Window* Kit::FindWindow(int number) {
  return ValidWindow(number) ? windows_[static_cast<std::size_t>(number)].get() : nullptr;
}

Window* Kit::Current() { return FindWindow(current_); }

bool Kit::IsOpen(int number) const {
  return ValidWindow(number) && windows_[static_cast<std::size_t>(number)] != nullptr;
}

bool Kit::IsShown(int number) const {
  return IsOpen(number) && windows_[static_cast<std::size_t>(number)]->shown();
}

void Kit::Unlink(int number) {
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), number), zOrder_.end());
}

void Kit::Raise(int number) {
  Unlink(number);
  zOrder_.push_back(number);
}

void Kit::Touched(bool visible) {
  if (!visible) return;
  dirty_ = true;
  Update();
}

void Kit::ClearScreen(std::uint8_t attr) {
  backdrop_ = attr;
  for (int number : zOrder_) windows_[static_cast<std::size_t>(number)]->SetShown(false);
  zOrder_.clear();
  menu_.Close();
  menu_.SetDrawn(false);
  Touched(true);
}

void Kit::CreateWindow(int number, const WindowOptions& o) {
  if (!ValidWindow(number)) return;
  CloseWindow(number);
  windows_[static_cast<std::size_t>(number)] =
      std::make_unique<Window>(o.rows, o.cols, o.attr, o.border, o.shadow);
  current_ = number;
}

void Kit::ShowWindow(int number, int row, int col, int rows, int cols) {
  Window* w = FindWindow(number);
  if (w == nullptr) return;
  current_ = number;
  if (w->shown()) return;
  w->Place(row, col, rows, cols);
  w->SetShown(true);
  Raise(number);
  Touched(true);
}

void Kit::HideWindow(int number) {
  Window* w = FindWindow(number);
  if (w == nullptr || !w->shown()) return;
  w->SetShown(false);
  Unlink(number);
  Touched(true);
}

void Kit::CloseWindow(int number) {
  Window* w = FindWindow(number);
  if (w == nullptr) return;
  const bool wasShown = w->shown();
  Unlink(number);
  windows_[static_cast<std::size_t>(number)].reset();
  if (current_ == number) current_ = TopWindow();
  Touched(wasShown);
}

void Kit::BringToFront(int number) {
  Window* w = FindWindow(number);
  if (w == nullptr) return;
  if (!w->shown()) {
    if (!w->hasPlace()) w->Place(0, 0, 0, 0);
    w->SetShown(true);
  }
  Raise(number);
  current_ = number;
  Touched(true);
}

void Kit::RepaintWindow(int number) { Touched(IsShown(number)); }

void Kit::SelectWindow(int number) {
  if (IsOpen(number)) current_ = number;
}

void Kit::WriteText(int row, int col, std::string_view utf8, std::uint8_t attr) {
  Window* w = Current();
  if (w == nullptr) return;
  // Plain ASCII, the common case, is taken over without a decoder's allocation.
  std::u32string& text = scratch_;
  text.clear();
  for (char b : utf8) {
    if (static_cast<unsigned char>(b) >= 0x80) {
      text = DecodeUtf8(utf8);
      break;
    }
    text += static_cast<char32_t>(b);
  }
  w->Write(row, col, text, attr);
  if (!w->shown()) return;
  if (dirty_ || current_ != TopWindow()) {
    Touched(true);
    return;
  }
  // The top window's cells go straight onto the composed screen: a command
  // that writes a count after every hole must not recompose the screen each time.
  for (int i = 0; i < static_cast<int>(text.size()); ++i) {
    int r = 0, c = 0;
    if (!w->ToScreen(row, col + i, r, c)) continue;
    if (r == 1 && menu_.drawn()) continue;
    const Cell& cell = w->At(row, col + i);
    screen_.Put(r, c, cell.ch, cell.attr);
  }
  presented_ = false;
  Update();
}

void Kit::WriteCentred(int row, std::string_view utf8, std::uint8_t attr) {
  Window* w = Current();
  if (w == nullptr) return;
  const int length = static_cast<int>(DecodeUtf8(utf8).size());
  WriteText(row, w->cols() / 2 - length / 2, utf8, attr);
}

void Kit::CreateField(int number, const FieldOptions& o) {
  Window* w = Current();
  if (w == nullptr || !ValidControl(number)) return;
  Control c;
  c.kind = ControlKind::Field;
  c.number = number;
  c.row = o.row;
  c.col = o.col;
  c.width = std::max(o.width, 1);
  c.decimals = std::max(o.decimals, 0);
  c.attr = o.attr;
  c.focusAttr = o.focusAttr;
  c.helpTopic = o.helpTopic;
  c.type = o.type;
  w->AddControl(std::move(c));
}

void Kit::CreateRadio(int number, const RadioOptions& o) {
  Window* w = Current();
  if (w == nullptr || !ValidControl(number)) return;
  Control c;
  c.kind = ControlKind::Radio;
  c.number = number;
  c.row = o.row;
  c.col = o.col;
  c.focusAttr = o.hotAttr;
  c.helpTopic = o.helpTopic;
  c.group = o.group;
  w->AddControl(std::move(c));
}

void Kit::CreateButton(int number, const ButtonOptions& o) {
  Window* w = Current();
  if (w == nullptr || !ValidControl(number)) return;
  Control c;
  c.kind = ControlKind::Button;
  c.number = number;
  c.row = o.row;
  c.col = o.col;
  c.attr = o.attr;
  c.focusAttr = o.hotAttr;
  c.label = std::string(o.label);
  c.hotLetter = o.hotLetter;
  c.helpTopic = o.helpTopic;
  c.group = o.group;
  w->AddControl(std::move(c));
}

void Kit::CreateTextField(int number, const TextFieldOptions& o) {
  Window* w = Current();
  if (w == nullptr || !ValidControl(number)) return;
  Control c;
  c.kind = ControlKind::Text;
  c.number = number;
  c.row = o.row;
  c.col = o.col;
  c.width = std::max(o.width, 1);
  c.limit = std::max(o.limit, 0);
  c.attr = o.attr;
  c.focusAttr = o.focusAttr;
  c.helpTopic = o.helpTopic;
  c.editor.Start({}, c.limit, &TextFieldAccepts);
  w->AddControl(std::move(c));
}

void Kit::CreateList(int number, const ListOptions& o) {
  Window* w = Current();
  if (w == nullptr || !ValidControl(number)) return;
  Control c;
  c.kind = ControlKind::List;
  c.number = number;
  c.row = o.row;
  c.col = o.col;
  c.width = std::max(o.width, 1);
  c.height = std::max(o.lines, 1);
  c.attr = o.attr;
  c.highlightAttr = o.highlightAttr;
  c.focusAttr = o.focusAttr;
  c.helpTopic = o.helpTopic;
  w->AddControl(std::move(c));
}

void Kit::BindControls(const std::vector<Slot>& slots) {
  if (Window* w = Current()) w->BindControls(slots);
}

void Kit::DrawControls() {
  Window* w = Current();
  if (w == nullptr) return;
  w->DrawControls();
  Touched(w->shown());
}

void Kit::SetFocus(int control) {
  Window* w = Current();
  if (w == nullptr) return;
  w->SetFocus(control);
  Touched(w->shown());
}

void Kit::AddMenuEntry(int menu, int entry, bool selectable, char32_t hotLetter,
                       std::string_view label) {
  menu_.AddEntry(menu, entry, selectable, hotLetter, label);
  Touched(menu_.drawn());
}

void Kit::SetMenuColours(const MenuColours& colours) {
  menu_.SetColours(colours);
  Touched(menu_.drawn());
}

void Kit::SetMenuBehaviour(const MenuBehaviour& behaviour) { menu_.SetBehaviour(behaviour); }

void Kit::DrawMenuBar() {
  menu_.SetDrawn(true);
  Touched(true);
}

int Kit::HelpTopic() const {
  if (lastEvent_ == kEventHelp) return detail_;
  if (menu_.open()) return 0;
  const int top = zOrder_.empty() ? 0 : zOrder_.back();
  return top == 0 ? 0 : windows_[static_cast<std::size_t>(top)]->HelpTopic();
}

void Kit::Compose() {
  screen_.Fill(1, 1, kScreenRows, kScreenColumns, U' ', backdrop_);
  for (int number : zOrder_) windows_[static_cast<std::size_t>(number)]->DrawOn(screen_);
  menu_.DrawOn(screen_);
  int row = 0, col = 0;
  Window* top = FindWindow(TopWindow());
  if (menu_.open() || top == nullptr || !top->CursorPosition(row, col) ||
      (row == 1 && menu_.drawn())) {
    row = col = 0;
  }
  screen_.SetCursor(row, col);
}

void Kit::Update() {
  if (dirty_) {
    Compose();
    dirty_ = false;
    presented_ = false;
  }
  if (!presented_) {
    terminal_.Present(screen_);
    presented_ = true;
  }
}

void Kit::Redraw() {
  dirty_ = true;
  Update();
}

const Screen& Kit::screen() {
  if (dirty_) {
    Compose();
    dirty_ = false;
    presented_ = false;
  }
  return screen_;
}

InputEvent Kit::ReadInput() {
  Update();
  return terminal_.NextInput(kIdleTickMs);
}

int Kit::Finish(int event, int detail) {
  lastEvent_ = event;
  detail_ = detail;
  return event;
}

int Kit::RunMenu(int menu, bool pickBare) {
  if (Window* top = FindWindow(TopWindow())) top->CommitField();
  MenuResult result = menu_.Open(menu, pickBare);
  for (;;) {
    Touched(true);
    switch (result.kind) {
      case MenuResult::Kind::Picked:
        return Finish(kEventMenu, result.code);
      case MenuResult::Kind::Closed:
        return 0;
      case MenuResult::Kind::Help:
        return Finish(kEventHelp, 0);
      case MenuResult::Kind::Open:
        break;
    }
    const InputEvent in = ReadInput();
    if (in.kind == InputEvent::Kind::Key) {
      result = menu_.HandleKey(in);
    } else if (in.kind == InputEvent::Kind::Mouse && in.button == 1) {
      result = menu_.HandleClick(in.row, in.col);
    }
  }
}

Event Kit::WaitForEvent(EventScope scope, const KeyFilter& filter) {
  const int kind = NextEvent(scope, filter);
  return {static_cast<EventKind>(kind), detail_};
}

// The event of a mouse click, or 0 when it gives none: a menu title opens
// its menu; in a window (in the main loop any window, brought to the front;
// in a dialog the top one) a control takes it.
int Kit::ClickEvent(const InputEvent& in, bool main) {
  if (in.button != 1) return 0;
  if (menu_.drawn() && in.row == 1) {
    const int m = main ? menu_.TitleAt(in.col) : 0;
    return m != 0 ? RunMenu(m, true) : 0;
  }
  // The topmost window under the click; in the main loop a click on a
  // window below the top one brings it to the front.
  int hit = 0;
  for (auto it = zOrder_.rbegin(); it != zOrder_.rend(); ++it) {
    const Window& w = *windows_[static_cast<std::size_t>(*it)];
    if (in.row >= w.top() && in.row < w.top() + w.visibleRows() && in.col >= w.left() &&
        in.col < w.left() + w.visibleCols()) {
      hit = *it;
      break;
    }
  }
  if (hit == 0 || (hit != TopWindow() && !main)) return 0;
  if (hit != TopWindow()) BringToFront(hit);
  Window& w = *windows_[static_cast<std::size_t>(hit)];
  const ControlResult result =
      w.HandleClick(in.row - w.top() - w.frame() + 1, in.col - w.left() - w.frame() + 1);
  Touched(true);
  if (result.kind == ControlResult::Kind::Chosen) return Finish(kEventButton, result.control);
  if (result.kind == ControlResult::Kind::Moved) return Finish(kEventHighlight, result.control);
  return 0;
}

int Kit::NextEvent(EventScope scope, const KeyFilter& filter) {
  lastEvent_ = 0;
  const bool main = scope == EventScope::MainLoop;
  for (;;) {
    const InputEvent in = ReadInput();
    if (in.kind == InputEvent::Kind::Timeout) return Finish(kEventIdle, 0);
    if (in.kind == InputEvent::Kind::Mouse) {
      if (const int event = ClickEvent(in, main)) return event;
      continue;
    }
    if (in.kind != InputEvent::Kind::Key) continue;
    if (in.key == Key::Resize) {
      presented_ = false;
      continue;
    }
    if (filter) {
      if (const std::optional<Event> taken = filter(in)) {
        Touched(true);
        if (taken->kind == EventKind::None) continue;
        return Finish(static_cast<int>(taken->kind), taken->detail);
      }
    }
    if (main && in.key == Key::F10) {
      if (const int event = RunMenu(menu_.FirstMenu(), false)) return event;
      continue;
    }
    if (main && in.alt && in.key == Key::Char) {
      if (const int m = menu_.TitleWithHotLetter(in.ch)) {
        if (const int event = RunMenu(m, true)) return event;
        continue;
      }
    }
    Window* top = FindWindow(TopWindow());
    if (top != nullptr && !in.alt) {
      const ControlResult result = top->HandleKey(in, enterKey_);
      switch (result.kind) {
        case ControlResult::Kind::Handled:
          Touched(true);
          continue;
        case ControlResult::Kind::Chosen:
          Touched(true);
          return Finish(kEventButton, result.control);
        case ControlResult::Kind::Enter:
          Touched(true);
          return Finish(kEventEnter, 0);
        case ControlResult::Kind::Moved:
          Touched(true);
          return Finish(kEventHighlight, result.control);
        case ControlResult::Kind::Ignored:
          break;
      }
    }
    if (top != nullptr && in.key == Key::Char) {
      const ControlResult result = top->ChooseByHotLetter(in.ch);
      if (result.kind == ControlResult::Kind::Chosen) {
        Touched(true);
        return Finish(kEventButton, result.control);
      }
      continue;
    }
    switch (in.key) {
      case Key::Escape:
        return Finish(kEventEscape, 0);
      case Key::Enter:
        if (enterKey_ == EnterKey::Report) return Finish(kEventEnter, 0);
        break;
      case Key::F1:
        if (main) return Finish(kEventHelp, HelpTopic());
        break;
      case Key::PageUp:
      case Key::PageDown:
        if (!main) break;
        if (top != nullptr) {
          top->CommitField();
          Touched(true);
        }
        return Finish(in.key == Key::PageUp ? kEventPageUp : kEventPageDown, 0);
      default:
        break;
    }
  }
}

int Kit::WaitForButton(bool escapeCancels) {
  for (;;) {
    const int event = NextEvent(EventScope::Dialog, {});
    if (event == kEventButton) return detail_;
    if (event == kEventEscape && escapeCancels) return 0;
  }
}

InputEvent Kit::WaitForKey() {
  for (;;) {
    const InputEvent in = ReadInput();
    if (in.kind == InputEvent::Kind::Key && in.key != Key::Resize) return in;
  }
}

}  // namespace perfo::kit
