#pragma once
// Runs a program under a pseudo-terminal and watches its screen through
// libvterm, an exact in-process terminal emulator: for end-to-end tests of
// the interactive program. The session starts the child at 80 x 25 with
// TERM=xterm-256color and LANG=C.UTF-8, types keys and clicks the mouse as
// a terminal would send them, and reads the cells back (characters and
// colour indices). Every wait has a time-out; the destructor kills and reaps
// a child that is still running, so a failing test leaves nothing behind.
//
//   VtermSession s;
//   ASSERT_TRUE(s.Start({kProgram}));
//   ASSERT_TRUE(s.WaitForText("DataFile:"));
//   s.Alt('f');
//   s.TypeText("x");
//   EXPECT_EQ(s.WaitForExit(), 0);
//
// Rows and columns are 1-based, as in the kit.

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace perfo::test {

class VtermSession {
 public:
  explicit VtermSession(int rows = 25, int cols = 80);
  ~VtermSession();
  VtermSession(const VtermSession&) = delete;
  VtermSession& operator=(const VtermSession&) = delete;

  // Starts argv[0] (a path) with the caller's environment, in which TERM,
  // LANG and LC_* are replaced by TERM=xterm-256color and LANG=C.UTF-8,
  // leak checking of a sanitized child is off (curses keeps its tables to
  // the end), and then each "NAME=value" of `env` is set ("NAME=" with no
  // value removes NAME). `cwd` empty keeps the current directory. Returns
  // false when the pseudo-terminal cannot be made.
  bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
             const std::string& cwd = {});

  // Input, as the terminal sends it.
  void TypeText(std::string_view utf8);
  void PressKey(VTermKey key, VTermModifier mod = VTERM_MOD_NONE);
  void PressFunctionKey(int n, VTermModifier mod = VTERM_MOD_NONE);
  void Alt(char32_t ch);
  void Ctrl(char letter);
  // Press and release of a mouse button (1 left) on a cell.
  void Click(int row, int col, int button = 1);
  // Bytes straight into the program's input (answers a terminal would give).
  void SendBytes(std::string_view bytes);
  // Changes the window size (the program gets SIGWINCH).
  void Resize(int rows, int cols);
  void Signal(int sig);

  // Reads the program's output for `ms` milliseconds.
  void Pump(int ms);
  // Reads output until `done` holds (checked after each read) or the time
  // is up; returns whether it held. Once it holds, reads on until the output
  // pauses for 20 ms, so that a screen drawn in several writes is whole; a
  // program that redraws all the time (a progress window) never pauses, so
  // this settling ends after 100 ms at most.
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 5000);
  // Reads the program's output (so that it never blocks on a full terminal)
  // until `fd` is readable: a directory watch, a pipe. Returns at once, with
  // no settling, so that the caller can act on the program where it is;
  // false when the time is up or the program ended first.
  bool WaitForReadable(int fd, int timeoutMs);
  // Anywhere on the screen / at a place.
  bool WaitForText(std::string_view text, int timeoutMs = 5000);
  bool WaitForTextAt(int row, int col, std::string_view text, int timeoutMs = 5000);
  // Waits until the screen has not changed for `quietMs`.
  void WaitForQuiet(int quietMs = 100, int timeoutMs = 5000);

  // The screen as the emulator shows it.
  char32_t CellChar(int row, int col) const;
  int CellFg(int row, int col) const;  // palette index, -1 the default colour
  int CellBg(int row, int col) const;
  bool CellBold(int row, int col) const;
  bool CellReverse(int row, int col) const;
  bool CellUnderline(int row, int col) const;
  std::string RowText(int row) const;  // UTF-8, every column
  std::string ScreenText() const;      // rows joined by '\n'
  bool ScreenContains(std::string_view text) const;
  // Where a text first appears (row, column of its first character), or
  // {0, 0} when it is not on the screen.
  std::pair<int, int> FindText(std::string_view text) const;

  // State the program left in the terminal.
  bool CursorVisible() const { return cursorVisible_; }
  bool AltScreen() const { return altScreen_; }
  bool MouseReporting() const { return mouseMode_ != 0; }
  // The pseudo-terminal's modes (echo, canonical input), read on the master.
  termios Modes() const;
  // Every byte the program wrote.
  const std::string& Output() const { return output_; }
  // When the last of those bytes was read: after a wait that settles, the
  // moment the program finished writing the screen waited for.
  std::chrono::steady_clock::time_point LastOutputTime() const { return lastOutput_; }

  // Waits for the child to end; returns its exit code, 128 + the signal
  // that ended it, or -1 when it did not end in time (it is then killed).
  int WaitForExit(int timeoutMs = 5000);
  bool Running() const { return pid_ > 0 && !exited_; }
  pid_t Pid() const { return pid_; }

 private:
  static int OnTermProp(VTermProp prop, VTermValue* val, void* user);
  static void OnOutput(const char* bytes, size_t len, void* user);
  bool ReadOnce(int timeoutMs);
  void TrackMouseModes();
  bool Reap(bool block);
  VTermScreenCell Cell(int row, int col) const;

  int rows_;
  int cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  int master_ = -1;
  pid_t pid_ = -1;
  bool exited_ = false;
  int exitCode_ = -1;
  bool eof_ = false;
  bool cursorVisible_ = true;
  bool altScreen_ = false;
  int mouseMode_ = 0;
  std::string output_;
  std::chrono::steady_clock::time_point lastOutput_{};
  std::size_t scanned_ = 0;  // output_ is searched for mouse modes up to here
};

}  // namespace perfo::test
