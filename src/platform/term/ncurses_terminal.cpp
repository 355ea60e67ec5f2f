#include "platform/term/ncurses_terminal.hpp"

// Before curses: its term.h defines macros named like the capabilities
// (columns, lines) that would break these declarations.
#include "platform/term/picture/picture.hpp"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <optional>

#include "platform/sys/descriptor.hpp"
#include "platform/sys/interrupt_signals.hpp"
#include "platform/term/raw_input.hpp"
#include "platform/term/tty_guard.hpp"

namespace perfo::term {

using kit::InputEvent;
using kit::Key;

struct NcursesTerminal::Curses {
  SCREEN* screen = nullptr;
};

namespace {

constexpr auto kFlushInterval = std::chrono::milliseconds(16);
// Within an escape sequence the rest of its bytes come at once; a lone Esc
// is decided after this long.
constexpr int kEscapeDelayMs = 25;
constexpr int kSequenceGapMs = 100;

// The one open terminal, for the exit and terminate hooks.
NcursesTerminal* gActive = nullptr;

void CloseActive() {
  if (gActive != nullptr) gActive->CloseFrom(true);
}

// xterm's "meta sends Esc" (mode 1036): Alt+key then comes as Esc and the
// key, the form every terminal can send. The terminal's own setting is saved
// first (XTSAVE) and put back at the end (XTRESTORE); terminals without the
// mode pass over all three.
constexpr std::string_view kMetaSendsEscapeOn = "\x1b[?1036s\x1b[?1036h";
constexpr std::string_view kMetaSendsEscapeBack = "\x1b[?1036r";

KeyboardCharset LocaleCharset() {
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr) return KeyboardCharset::Ascii;
  if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)
    return KeyboardCharset::Utf8;
  if (std::strcmp(codeset, "ANSI_X3.4-1968") == 0 || std::strcmp(codeset, "ASCII") == 0 ||
      std::strcmp(codeset, "US-ASCII") == 0)
    return KeyboardCharset::Ascii;
  return KeyboardCharset::SingleByte;
}

}  // namespace

std::unique_ptr<NcursesTerminal> NcursesTerminal::Open(const TerminalOptions& options,
                                                       std::string& problem) {
  if (gActive != nullptr) {
    problem = "a terminal is already open";
    return nullptr;
  }
  std::unique_ptr<NcursesTerminal> terminal(new NcursesTerminal());
  if (!terminal->Start(options, problem)) return nullptr;
  return terminal;
}

bool NcursesTerminal::Start(const TerminalOptions& options, std::string& problem) {
  std::FILE* in = options.in != nullptr ? options.in : stdin;
  std::FILE* out = options.out != nullptr ? options.out : stdout;
  inFd_ = fileno(in);
  outFd_ = fileno(out);
  if (inFd_ < 0 || outFd_ < 0 || isatty(inFd_) == 0 || isatty(outFd_) == 0) {
    problem = "standard input and output are not a terminal";
    return false;
  }
  std::string type = options.type;
  if (type.empty()) {
    const char* env = std::getenv("TERM");
    if (env == nullptr || *env == '\0') {
      problem = "TERM is not set";
      return false;
    }
    type = env;
  }
  std::setlocale(LC_ALL, "");
  const KeyboardCharset charset = LocaleCharset();
  utf8_ = charset == KeyboardCharset::Utf8;
  keyboard_ = CursesKeyboard(charset);

  termios saved{};
  const bool haveSaved = tcgetattr(inFd_, &saved) == 0;
  fflush(out);
  // The program's own handlers first: curses puts handlers of its own on
  // SIGINT and SIGTERM only where it finds the default action, and those
  // would end the program with exit status 1 instead of by the signal.
  if (options.installGuards) sys::InstallInterruptHandlers();
  SCREEN* screen = newterm(type.c_str(), out, in);
  if (screen == nullptr) {
    problem = "curses cannot drive the terminal type \"" + type + "\"";
    return false;
  }
  curses_ = std::make_unique<Curses>();
  curses_->screen = screen;
  set_term(screen);
  if (tigetstr(const_cast<char*>("cup")) == nullptr ||
      tigetstr(const_cast<char*>("cup")) == reinterpret_cast<char*>(-1)) {
    endwin();
    delscreen(screen);
    curses_.reset();
    problem = "the terminal type \"" + type + "\" cannot place the cursor";
    return false;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  curs_set(0);
  set_escdelay(kEscapeDelayMs);
  leaveok(stdscr, TRUE);

  depth_ = ColourDepth::None;
  if (has_colors() && start_color() == OK && COLOR_PAIRS > 1) {
    // Colour pairs are given out as combinations come into use: the program
    // needs a few dozen, and many terminals offer only 64.
    if (COLORS >= 16)
      depth_ = ColourDepth::Sixteen;
    else if (COLORS >= 8)
      depth_ = ColourDepth::Eight;
    if (depth_ == ColourDepth::Sixteen && can_change_color()) {
      for (short c = 0; c < 16; ++c) {
        const Rgb1000 rgb = DosPaletteEntry(c);
        init_color(c, rgb.r, rgb.g, rgb.b);
      }
    }
  }
  const mmask_t wanted = BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED;
  const bool mouse = mousemask(wanted, nullptr) != 0;
  mouseinterval(0);

  latest_ = std::make_unique<kit::Screen>();
  shown_ = std::make_unique<kit::Screen>();
  gActive = this;
  guards_ = options.installGuards;
  if (guards_) {
    std::string undo(kMetaSendsEscapeBack);
    if (mouse) undo += "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
    ArmTtyGuard(outFd_, haveSaved ? &saved : nullptr, undo, &CloseActive);
  }
  WriteAll(kMetaSendsEscapeOn);
  tooSmall_ = !FitsScreen();
  if (tooSmall_) DrawTooSmall();
  // Signals go to the program's own thread, not to the flusher.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  flusher_ = std::thread([this] { FlushLoop(); });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return true;
}

NcursesTerminal::~NcursesTerminal() { Close(); }

void NcursesTerminal::Close() { CloseFrom(false); }

void NcursesTerminal::CloseFrom(bool lastResort) {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
  }
  if (flusher_.joinable()) {
    // At exit or in terminate the caller may still hold the lock further up
    // its stack: the flusher then sees `stopping_` and ends by itself.
    if (lastResort)
      flusher_.detach();
    else
      flusher_.join();
  }
  std::lock_guard lock(mutex_);
  if (!curses_) return;
  set_term(curses_->screen);
  // Leave a blank screen behind, then hand the terminal back.
  werase(stdscr);
  wnoutrefresh(stdscr);
  doupdate();
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  WriteAll(kMetaSendsEscapeBack);
  delscreen(curses_->screen);
  curses_.reset();
  if (guards_) DisarmTtyGuard();
  if (gActive == this) gActive = nullptr;
}

bool NcursesTerminal::FitsScreen() const {
  return LINES >= kit::kScreenRows && COLS >= kit::kScreenColumns;
}

void NcursesTerminal::Present(const kit::Screen& screen) {
  std::lock_guard lock(mutex_);
  *latest_ = screen;
  const bool wasDirty = dirty_;
  dirty_ = true;
  if (std::chrono::steady_clock::now() - lastFlush_ >= kFlushInterval) {
    FlushLocked();
  } else if (!wasDirty) {
    wake_.notify_one();  // the flusher draws it when the interval is over
  }
}

void NcursesTerminal::Flush() {
  std::lock_guard lock(mutex_);
  FlushLocked();
}

// Draws a screen that was presented within the interval and then left
// alone, so that a command that shows a text and then works for a while
// without presenting again still has its text on the terminal.
void NcursesTerminal::FlushLoop() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!dirty_ || suspended_ || tooSmall_ || !curses_) {
      wake_.wait(lock);
      continue;
    }
    const auto due = lastFlush_ + kFlushInterval;
    if (std::chrono::steady_clock::now() < due) {
      wake_.wait_until(lock, due);
      continue;
    }
    FlushLocked();
  }
}

void NcursesTerminal::FlushLocked() {
  if (!curses_ || suspended_ || tooSmall_ || stopping_) return;
  if (!dirty_ && shownValid_) return;
  if (!shownValid_) {
    werase(stdscr);
    clearok(curscr, TRUE);
  }
  for (int row = 1; row <= kit::kScreenRows; ++row) {
    const kit::Cell* now = &latest_->At(row, 1);
    const kit::Cell* before = &shown_->At(row, 1);
    if (shownValid_ && std::equal(now, now + kit::kScreenColumns, before)) continue;
    for (int col = 1; col <= kit::kScreenColumns; ++col) {
      if (shownValid_ && now[col - 1] == before[col - 1]) continue;
      DrawCell(row, col, now[col - 1]);
    }
  }
  // The caret of the field being edited, where the screen shows one.
  const int visibility = latest_->CursorVisible() ? 1 : 0;
  if (visibility) wmove(stdscr, latest_->CursorRow() - 1, latest_->CursorCol() - 1);
  if (visibility != cursorVisibility_) {
    leaveok(stdscr, visibility ? FALSE : TRUE);
    curs_set(visibility);
    cursorVisibility_ = visibility;
  }
  wnoutrefresh(stdscr);
  doupdate();
  *shown_ = *latest_;
  shownValid_ = true;
  dirty_ = false;
  lastFlush_ = std::chrono::steady_clock::now();
}

void NcursesTerminal::DrawCell(int row, int col, const kit::Cell& cell) {
  wchar_t text[2] = {L' ', L'\0'};
  char32_t ch = cell.ch;
  if (!utf8_) {
    ch = static_cast<char32_t>(AsciiFallback(ch));
  } else if (ch >= 0x80 && wcwidth(static_cast<wchar_t>(ch)) != 1) {
    ch = 0xFFFD;  // keep every character one cell wide
  }
  text[0] = static_cast<wchar_t>(ch);
  const CellLook look = LookOf(cell.attr, depth_);
  attr_t attrs = A_NORMAL;
  if (look.bold) attrs |= A_BOLD;
  if (look.reverse) attrs |= A_REVERSE;
  // Blanks and line-drawing characters stay without the underline, or every
  // window filled in such a colour would be ruled with lines.
  const bool lettering = cell.ch != U' ' && !(cell.ch >= 0x2500 && cell.ch <= 0x259F);
  if (look.underline && lettering) attrs |= A_UNDERLINE;
  cchar_t cc;
  short pair = 0;
  if (look.key >= 0) {
    pair = pairOf_[static_cast<std::size_t>(look.key)];
    if (pair == 0 && nextPair_ < COLOR_PAIRS && nextPair_ < 0x7FFF) {
      init_pair(static_cast<short>(nextPair_), look.fg, look.bg);
      pair = static_cast<short>(nextPair_++);
      pairOf_[static_cast<std::size_t>(look.key)] = pair;
    }
  }
  setcchar(&cc, text, attrs, pair, nullptr);
  mvwadd_wch(stdscr, row - 1, col - 1, &cc);
}

void NcursesTerminal::DrawTooSmall() {
  werase(stdscr);
  const std::array<std::string, 3> request = LargerWindowRequest(COLS, LINES);
  const int top = LINES / 2 - 1;
  for (int i = 0; i < 3; ++i) {
    const std::string& line = request[static_cast<std::size_t>(i)];
    const int len = static_cast<int>(line.size());
    const int col = len < COLS ? (COLS - len) / 2 : 0;
    mvwaddnstr(stdscr, top + i < 0 ? 0 : top + i, col, line.c_str(), COLS);
  }
  wnoutrefresh(stdscr);
  doupdate();
  shownValid_ = false;
}

void NcursesTerminal::OnResize() {
  tooSmall_ = !FitsScreen();
  shownValid_ = false;
  if (tooSmall_) {
    DrawTooSmall();
  } else {
    dirty_ = true;
    FlushLocked();
  }
}

InputEvent NcursesTerminal::NextInput(int timeoutMs) {
  std::lock_guard lock(mutex_);
  return NextInputLocked(timeoutMs);
}

InputEvent NcursesTerminal::NextInputLocked(int timeoutMs) {
  if (!curses_) return InputEvent::Idle();
  if (suspended_) return ReadSuspended(timeoutMs, false);
  FlushLocked();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      wait = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    const CursesRead read = keyboard_.Read(wait);
    switch (read.kind) {
      case CursesRead::Kind::TimedOut:
        if (timeoutMs >= 0 && std::chrono::steady_clock::now() >= deadline)
          return InputEvent::Idle();
        // The user is gone: give back and end as on a hang-up.
        if (TerminalGone()) sys::EndAsInterrupted(SIGHUP);
        continue;
      case CursesRead::Kind::Resize:
        OnResize();
        continue;
      case CursesRead::Kind::Nothing:
        continue;
      case CursesRead::Kind::Event:
        if (tooSmall_) continue;
        return read.event;
    }
  }
}

bool NcursesTerminal::TerminalGone() const {
  pollfd p{inFd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return false;
  return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

void NcursesTerminal::Suspend() {
  std::lock_guard lock(mutex_);
  if (!curses_ || suspended_) return;
  suspended_ = true;
  rawPending_.clear();
  (void)RawSizeChanged();  // the size the window screen leaves at
  fflush(stdout);
  // Clear behind curses' back; Resume repaints everything.
  char* clearScreen = tigetstr(const_cast<char*>("clear"));
  if (clearScreen != nullptr && clearScreen != reinterpret_cast<char*>(-1)) WriteAll(clearScreen);
}

void NcursesTerminal::Resume() {
  std::lock_guard lock(mutex_);
  if (!curses_ || !suspended_) return;
  suspended_ = false;
  rawPending_.clear();
  shownValid_ = false;
  dirty_ = true;
  tooSmall_ = !FitsScreen();
  if (tooSmall_) {
    DrawTooSmall();
    return;
  }
  FlushLocked();
}

void NcursesTerminal::WriteRaw(std::string_view text) {
  std::lock_guard lock(mutex_);
  if (!curses_ || !suspended_) return;
  // The tty may not turn line feeds into new lines in raw mode.
  std::string bytes;
  bytes.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bytes += '\r';
    bytes += text[i];
  }
  WriteAll(bytes);
}

void NcursesTerminal::WriteAll(std::string_view bytes) const {
  // A terminal that is gone has nothing to be told.
  (void)sys::WriteAllBytes(outFd_, bytes);
}

int NcursesTerminal::ReadByte(int timeoutMs, bool stopOnSignal) {
  pollfd p{inFd_, POLLIN, 0};
  for (;;) {
    const int ready = poll(&p, 1, timeoutMs);
    if (ready < 0 && errno == EINTR) {
      if (stopOnSignal) return -2;
      continue;
    }
    if (ready <= 0) return 0;
    char buf[256];
    const ssize_t n = read(inFd_, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    rawPending_.append(buf, static_cast<std::size_t>(n));
    return static_cast<int>(n);
  }
}

std::string NcursesTerminal::ReadRaw(int timeoutMs) {
  std::lock_guard lock(mutex_);
  if (!curses_) return {};
  if (rawPending_.empty()) ReadByte(timeoutMs);
  while (ReadByte(0) > 0) {
  }
  std::string bytes;
  bytes.swap(rawPending_);
  return bytes;
}

bool NcursesTerminal::RawSizeChanged() {
  winsize ws{};
  if (ioctl(outFd_, TIOCGWINSZ, &ws) != 0) return false;
  const bool changed = ws.ws_row != rawRows_ || ws.ws_col != rawColumns_;
  rawRows_ = ws.ws_row;
  rawColumns_ = ws.ws_col;
  return changed;
}

InputEvent NcursesTerminal::ReadSuspended(int timeoutMs, bool reportResize) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // A resize interrupts the wait with SIGWINCH; it is also looked for
    // before each wait, should it have come while the program was busy.
    if (reportResize && RawSizeChanged()) return InputEvent::KeyPress(Key::Resize);
    RawDecoded d = DecodeRawInput(rawPending_, false);
    if (d.kind == RawDecoded::Kind::Incomplete && !rawPending_.empty()) {
      const int gap = rawPending_ == "\x1b" ? kEscapeDelayMs : kSequenceGapMs;
      if (ReadByte(gap) <= 0)
        d = DecodeRawInput(rawPending_, true);
      else
        continue;
    }
    if (d.kind != RawDecoded::Kind::Incomplete) {
      rawPending_.erase(0, d.used);
      if (d.kind == RawDecoded::Kind::Key) return d.key;
      continue;
    }
    int wait = -1;
    if (timeoutMs >= 0) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return InputEvent::Idle();
      wait = static_cast<int>(left.count());
    }
    if (ReadByte(wait, reportResize) == -1) return InputEvent::Idle();  // the terminal is gone
  }
}

InputEvent NcursesTerminal::WaitForKey(kit::KeyWait wait) {
  std::lock_guard lock(mutex_);
  const bool resizes = wait == kit::KeyWait::KeyOrResize;
  while (curses_) {
    const InputEvent e =
        suspended_ ? ReadSuspended(-1, resizes) : NextInputLocked(-1);
    if (e.kind == InputEvent::Kind::Key && (e.key != Key::Resize || (resizes && suspended_)))
      return e;
    if (e.kind == InputEvent::Kind::Timeout && suspended_) return e;  // input closed
  }
  return InputEvent::Idle();
}

bool NcursesTerminal::CanShowGraphics() const { return depth_ != ColourDepth::None; }

}  // namespace perfo::term
