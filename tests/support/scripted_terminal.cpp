/*
 * Plays back a prepared script of input to code that reads a terminal. The builder calls append
 * steps to one queue, and NextInput takes them from the front, running any check it meets against
 * the screen last given to Present. WaitForKey filters the same queue.
 */
#include "support/scripted_terminal.hpp"

#include <utility>

namespace perfo::kit {

ScriptedTerminal& ScriptedTerminal::Push(const InputEvent& event) {
  queue_.push_back(Step{event, nullptr});
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Press(Key key) { return Push(InputEvent::KeyPress(key)); }

ScriptedTerminal& ScriptedTerminal::Type(std::string_view utf8) {
  for (char32_t c : DecodeUtf8(utf8)) Push(InputEvent::Character(c));
  return *this;
}

ScriptedTerminal& ScriptedTerminal::Alt(char32_t letter) {
  return Push(InputEvent::Character(letter, true));
}

ScriptedTerminal& ScriptedTerminal::Click(int row, int col) {
  return Push(InputEvent::Click(row, col));
}

ScriptedTerminal& ScriptedTerminal::Idle() { return Push(InputEvent::Idle()); }

ScriptedTerminal& ScriptedTerminal::Check(std::function<void(const Screen&)> check) {
  // NextInput tells a check from an input by whether the function is set, so an empty `check`
  // would deliver the blank event as input.
  queue_.push_back(Step{InputEvent{}, std::move(check)});
  return *this;
}

void ScriptedTerminal::Present(const Screen& screen) {
  screen_ = screen;
  ++presents_;
}

InputEvent ScriptedTerminal::NextInput(int timeoutMs) {
  lastTimeout_ = timeoutMs;
  for (;;) {
    if (queue_.empty()) throw ScriptExhausted();
    // The step leaves the queue before its check runs, so pending() inside a check no longer
    // counts it.
    Step step = std::move(queue_.front());
    queue_.pop_front();
    if (!step.check) return step.event;
    step.check(screen_);
  }
}

InputEvent ScriptedTerminal::WaitForKey(KeyWait wait) {
  for (;;) {
    const InputEvent e = NextInput(-1);
    if (e.kind == InputEvent::Kind::Timeout) return e;
    if (e.kind != InputEvent::Kind::Key) continue;
    if (e.key != Key::Resize || wait == KeyWait::KeyOrResize) return e;
  }
}

}  // namespace perfo::kit
