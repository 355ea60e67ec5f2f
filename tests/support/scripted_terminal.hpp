#pragma once
// A terminal for tests: input comes from a queue the test fills beforehand
// (keys, characters, Alt+letters, clicks, idle ticks, and checks that look at
// the screen when the kit reaches them), and every screen the kit presents is
// kept. When the queue runs dry NextInput throws ScriptExhausted, so a test
// whose script is too short fails with a clear message instead of hanging.
// As a raw console it takes what is written and discards it, waits for a key
// from the same queue, and can show graphics.

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/kit/console.hpp"
#include "platform/kit/input.hpp"
#include "platform/kit/screen.hpp"
#include "platform/kit/terminal.hpp"

namespace perfo::kit {

class ScriptExhausted : public std::runtime_error {
 public:
  ScriptExhausted() : std::runtime_error("scripted terminal: the input script ran out") {}
};

class ScriptedTerminal : public Terminal, public Console {
 public:
  ScriptedTerminal& Press(Key key);
  // Each character of the UTF-8 text as one key.
  ScriptedTerminal& Type(std::string_view utf8);
  ScriptedTerminal& Alt(char32_t letter);
  ScriptedTerminal& Click(int row, int col);
  ScriptedTerminal& Idle();
  ScriptedTerminal& Push(const InputEvent& event);
  // Runs `check` on the presented screen when the kit asks for the next
  // input at this point of the script.
  ScriptedTerminal& Check(std::function<void(const Screen&)> check);

  // The latest presented screen, and how many were presented.
  const Screen& screen() const { return screen_; }
  int presentCount() const { return presents_; }
  // Inputs still queued.
  std::size_t pending() const { return queue_.size(); }
  // The time-out of the last NextInput call.
  int lastTimeoutMs() const { return lastTimeout_; }

  void Present(const Screen& screen) override;
  InputEvent NextInput(int timeoutMs) override;

  void Suspend() override {}
  void Resume() override {}
  void WriteRaw(std::string_view text) override { (void)text; }
  std::string ReadRaw(int timeoutMs) override {
    (void)timeoutMs;
    return {};
  }
  // Takes inputs up to the next key (an idle tick counts: no more input);
  // a queued Key::Resize ends the wait only with KeyWait::KeyOrResize.
  InputEvent WaitForKey(KeyWait wait = KeyWait::KeyOnly) override;
  bool CanShowGraphics() const override { return true; }

 private:
  struct Step {
    InputEvent event;
    std::function<void(const Screen&)> check;
  };
  std::deque<Step> queue_;
  Screen screen_;
  int presents_ = 0;
  int lastTimeout_ = 0;
};

}  // namespace perfo::kit
