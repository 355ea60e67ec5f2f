// A small program on the ncurses terminal for the end-to-end tests of the
// backend: it draws a fixed pattern of colours and line characters, shows
// the last input event it received as text, and on a few letters exercises
// the backend's other paths (leaving the screen for a listing, waiting for a
// key, a burst of presents, the ways a run can end).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/kit/screen.hpp"
#include "platform/term/ncurses_terminal.hpp"

namespace {

using perfo::kit::InputEvent;
using perfo::kit::Key;
using perfo::kit::Screen;

const char* KeyName(Key k) {
  static const char* const names[] = {
      "None", "Char", "Enter", "Escape", "Tab",   "BackTab", "Backspace", "Delete",
      "Home", "End",  "Up",    "Down",   "Left",  "Right",   "PageUp",    "PageDown",
      "F1",   "F2",   "F3",    "F4",     "F5",    "F6",      "F7",        "F8",
      "F9",   "F10",  "F11",   "F12",    "Resize"};
  return names[static_cast<int>(k)];
}

std::string Describe(const InputEvent& e) {
  if (e.kind == InputEvent::Kind::Mouse) {
    std::string text = "click ";
    for (int n : {e.row, e.col, e.button}) {
      text += std::to_string(n);
      text += ' ';
    }
    text.pop_back();
    return text;
  }
  if (e.key == Key::Char) {
    std::string text = "char ";
    perfo::kit::AppendUtf8(text, e.ch);
    if (e.alt) text += " alt";
    return text;
  }
  return std::string("key ") + KeyName(e.key);
}

void DrawPattern(Screen& s, int adapter) {
  s.Fill(1, 1, 25, 80, U' ', 7);
  for (int fg = 0; fg < 16; ++fg)
    s.Put(1, 1 + fg, static_cast<char32_t>('A' + fg), static_cast<std::uint8_t>(fg));
  for (int bg = 0; bg < 8; ++bg)
    s.Put(1, 21 + bg, static_cast<char32_t>('0' + bg), static_cast<std::uint8_t>(bg * 16 + 15));
  const unsigned char box[] = {0xC9, 0xCD, 0xCB, 0xBB, 0xBA, 0xC4,
                               0xB3, 0xC2, 0xC1, 0xC8, 0xBC, 0x07};
  for (int i = 0; i < 12; ++i) s.Put(2, 1 + i, perfo::kit::Cp437ToUnicode(box[i]), 31);
  s.PutText(3, 1, "Probe ready", 27);
  // The backdrop's colour (bright blue on blue): a blank, a frame and a letter.
  s.Put(4, 1, U' ', 25);
  s.Put(4, 2, perfo::kit::Cp437ToUnicode(0xCD), 25);
  s.Put(4, 3, U'x', 25);
  std::string line = "adapter ";
  line += std::to_string(adapter);
  s.PutText(8, 1, line, 7);
  s.Put(25, 80, U'Z', 112);
}

}  // namespace

int main() {
  std::string problem;
  auto terminal = perfo::term::NcursesTerminal::Open({}, problem);
  if (!terminal) {
    std::fprintf(stderr, "term_probe: %s\n", problem.c_str());
    return 2;
  }
  Screen screen;
  // The adapter code the pattern viewer once asked for: 4 with colours.
  DrawPattern(screen, terminal->CanShowGraphics() ? 4 : 0);
  int count = 0;
  auto show = [&](const std::string& text) {
    screen.Fill(5, 1, 1, 80, U' ', 7);
    std::string line = "#";
    line += std::to_string(++count);
    line += ' ';
    line += text;
    screen.PutText(5, 1, line, 7);
    terminal->Present(screen);
  };
  terminal->Present(screen);
  for (;;) {
    const InputEvent e = terminal->NextInput(-1);
    if (e.kind == InputEvent::Kind::Timeout) continue;
    if (e.kind == InputEvent::Kind::Key && e.key == Key::Char && !e.alt) {
      switch (e.ch) {
        case 'q':
          return 0;
        case 'Q':
          std::exit(3);
        case 'x':
          throw std::runtime_error("probe failure");
        case 'l':
          terminal->Suspend();
          terminal->WriteRaw("listing line 1\nlisting line 2\r\n");
          terminal->WaitForKey();
          terminal->Resume();
          show("resumed");
          continue;
        case 'p': {
          // A picture's wait: every resize is reported until a key.
          terminal->Suspend();
          terminal->WriteRaw("picture\n");
          int resizes = 0;
          while (terminal->WaitForKey(perfo::kit::KeyWait::KeyOrResize).key == Key::Resize) {
            std::string line = "resized ";
            line += std::to_string(++resizes);
            line += '\n';
            terminal->WriteRaw(line);
          }
          terminal->Resume();
          show("pictured " + std::to_string(resizes));
          continue;
        }
        case 'w':
          show("waiting");
          terminal->WaitForKey();
          show("waited");
          continue;
        case 's':
          // A text presented right after another and then left alone while
          // the program works: it must reach the terminal during the work.
          show("step");
          show("working");
          std::this_thread::sleep_for(std::chrono::milliseconds(1500));
          show("worked");
          continue;
        case 'm':
          for (int i = 1; i <= 100000; ++i) {
            std::string burst = "m ";
            burst += std::to_string(i);
            screen.PutText(7, 1, burst, 7);
            terminal->Present(screen);
          }
          show("burst");
          continue;
        default:
          break;
      }
    }
    show(Describe(e));
  }
}
