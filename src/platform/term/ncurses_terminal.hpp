#pragma once
// The kit's terminal on a real text terminal, through ncursesw: the screen
// output lives here, the decoding of keys in curses_keyboard and
// raw_input, and the restore of the tty on every way out in tty_guard. It
// draws the cell screen with the exact text-mode colours where the terminal
// allows it, delivers keys and mouse clicks as kit input events, and
// coalesces output: the terminal is brought up to date at most every 16 ms
// and always before the program waits for input, and only changed cells are
// sent. It reads the keyboard in raw mode (Ctrl+C is an ordinary key) and
// always gives the terminal back usable: on destruction, at exit, on
// SIGTERM, SIGHUP and SIGINT from outside, and when an exception escapes.
// As the raw console it leaves the window screen to the screen listing and
// the pictures. Only one instance may be open at a time.
//
// Why a flusher thread: a screen presented within 16 ms of the last one is
// held back, and the program often goes on working without presenting again
// or waiting for input (a progress window shown right after the one before,
// then a sort or a file written for seconds). Only a second thread can put
// that held-back screen on the terminal while the program's own thread is
// busy; it draws nothing else, and every curses call is under one lock.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/kit/console.hpp"
#include "platform/kit/terminal.hpp"
#include "platform/term/curses_keyboard.hpp"
#include "platform/term/cell_style.hpp"

namespace perfo::term {

struct TerminalOptions {
  // The terminal's files; by default standard input and output.
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  // The terminal type; by default $TERM.
  std::string type;
  // Whether to install the signal handlers, the exit hook and the terminate
  // handler that give the terminal back (off for several terminals in one
  // process, as in benchmarks).
  bool installGuards = true;
};

class NcursesTerminal final : public kit::Terminal, public kit::Console {
 public:
  // Opens the terminal. Returns null and sets `problem` to a sentence for
  // the user when there is no usable terminal (input or output not a tty,
  // TERM unset, or a terminal curses cannot drive).
  static std::unique_ptr<NcursesTerminal> Open(const TerminalOptions& options,
                                               std::string& problem);
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void Present(const kit::Screen& screen) override;
  kit::InputEvent NextInput(int timeoutMs) override;
  void Suspend() override;
  void Resume() override;
  void WriteRaw(std::string_view text) override;
  std::string ReadRaw(int timeoutMs) override;
  kit::InputEvent WaitForKey(kit::KeyWait wait = kit::KeyWait::KeyOnly) override;
  bool CanShowGraphics() const override;

  // Sends the latest presented screen to the terminal now.
  void Flush();
  // Gives the terminal back now (as the destructor does); afterwards input
  // is always idle and nothing is drawn.
  void Close();
  // The same from the exit and terminate hooks, which may run while this
  // thread is inside the terminal.
  void CloseFrom(bool lastResort);
  bool Utf8() const { return utf8_; }
  ColourDepth Depth() const { return depth_; }

 private:
  NcursesTerminal() = default;
  bool Start(const TerminalOptions& options, std::string& problem);
  bool FitsScreen() const;
  void FlushLocked();
  void FlushLoop();
  kit::InputEvent NextInputLocked(int timeoutMs);
  void DrawCell(int row, int col, const kit::Cell& cell);
  void DrawTooSmall();
  void RedrawAll();
  void OnResize();
  kit::InputEvent ReadSuspended(int timeoutMs, bool reportResize);
  bool TerminalGone() const;
  // Reads what is there into rawPending_, waiting at most `timeoutMs` for the
  // first byte: the bytes read, 0 when none came, -1 when the terminal is
  // gone, -2 when a signal came first and `stopOnSignal` is set.
  int ReadByte(int timeoutMs, bool stopOnSignal = false);
  // Whether the window's size differs from the one last seen while the
  // window screen is away (and remembers the new one).
  bool RawSizeChanged();
  void WriteAll(std::string_view bytes) const;

  // Every curses call and the screens are under `mutex_`: the flusher thread
  // draws a deferred screen when the program presents nothing more for a
  // while. Recursive, so that the exit hooks can close from inside a call.
  std::recursive_mutex mutex_;
  std::condition_variable_any wake_;
  std::thread flusher_;
  bool stopping_ = false;
  struct Curses;
  std::unique_ptr<Curses> curses_;
  int inFd_ = -1;
  int outFd_ = -1;
  bool utf8_ = false;
  ColourDepth depth_ = ColourDepth::None;
  std::array<short, 128> pairOf_{};  // colour pair by CellLook key; 0 none yet
  int nextPair_ = 1;
  bool guards_ = false;
  bool suspended_ = false;
  bool dirty_ = false;       // latest_ differs from what the terminal shows
  int cursorVisibility_ = 0;  // what curs_set was last given
  bool shownValid_ = false;  // shown_ mirrors the terminal
  bool tooSmall_ = false;
  std::unique_ptr<kit::Screen> latest_;
  std::unique_ptr<kit::Screen> shown_;
  std::chrono::steady_clock::time_point lastFlush_{};
  std::string rawPending_;  // undecoded bytes read while suspended
  int rawRows_ = 0;         // the window's size last seen while suspended
  int rawColumns_ = 0;
  CursesKeyboard keyboard_;
};

}  // namespace perfo::term
