/*
 * Runs a child on a pseudo-terminal and mirrors its screen in a libvterm emulator. Output takes
 * one path: ReadOnce reads the master, logs the bytes, feeds the emulator and follows the mouse
 * modes, and the waits are loops around it. Input goes the other way: libvterm turns keys and
 * clicks into bytes and hands them to OnOutput, which writes them to the master. No thread reads
 * in the background, so the screen advances only while a call that reads is running.
 */
#include "support/vterm_session.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/kit/screen.hpp"

extern char** environ;

namespace perfo::test {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSettleMs = 20;
constexpr int kSettleLimitMs = 100;

// Clamped at zero because poll takes a negative time-out as endless.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Besides the locale and terminal type, COLUMNS and LINES must go: curses would take them over the
// size of the pseudo-terminal.
bool Replaced(const std::string& name) {
  return name == "TERM" || name == "LANG" || name == "LANGUAGE" || name.rfind("LC_", 0) == 0 ||
         name == "COLUMNS" || name == "LINES" || name == "TMUX";
}

}  // namespace

VtermSession::VtermSession(int rows, int cols) : rows_(rows), cols_(cols) {
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  // The emulator's own replies to queries in the program's output leave through this callback too,
  // not just keys and clicks.
  vterm_output_set_callback(vt_, &VtermSession::OnOutput, this);
  screen_ = vterm_obtain_screen(vt_);
  // Static because libvterm keeps the pointer, not a copy. The one slot in use is the change of a
  // terminal property.
  static const VTermScreenCallbacks callbacks = {
      nullptr, nullptr, nullptr, &VtermSession::OnTermProp, nullptr, nullptr, nullptr, nullptr};
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  // Without this libvterm's screen refuses the alternate buffer, and altScreen_ would never become
  // true.
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
}

VtermSession::~VtermSession() {
  if (Running()) {
    kill(pid_, SIGKILL);
    Reap(true);
  }
  if (master_ >= 0) close(master_);
  vterm_free(vt_);
}

bool VtermSession::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                         const std::string& cwd) {
  // pid_ stays set after the child has ended, so a session starts one child in its life.
  if (argv.empty() || pid_ > 0) return false;
  // Everything the child needs is made before the fork.
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    if (!Replaced(NameOf(entry)) && NameOf(entry) != "ASAN_OPTIONS") environment.push_back(entry);
  }
  environment.push_back("TERM=xterm-256color");
  environment.push_back("LANG=C.UTF-8");
  const char* asan = std::getenv("ASAN_OPTIONS");
  // Added to the caller's options rather than replacing them: "a=1" becomes "a=1:detect_leaks=0",
  // and an unset or empty value becomes "detect_leaks=0".
  environment.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                        (asan != nullptr && *asan != '\0' ? ":" : "") + "detect_leaks=0");
  for (const std::string& entry : env) {
    // Runs after the defaults, so an entry of `env` can replace even TERM or LANG. For "TERM=" the
    // size 5 is not above 4 + 1, so the name is erased and nothing is put back.
    const std::string name = NameOf(entry);
    std::erase_if(environment, [&](const std::string& e) { return NameOf(e) == name; });
    if (entry.size() > name.size() + 1) environment.push_back(entry);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  // forkpty makes the new terminal the child's controlling terminal and its standard streams, with
  // the size already set when the program first asks.
  const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    // _exit skips the exit handlers and buffered output copied from the test process. Start has
    // already returned true by then, so a bad folder or program shows up as exit code 126 or 127
    // from WaitForExit.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  pid_ = pid;
  // ReadOnce and OnOutput both rely on EAGAIN instead of blocking in read or write.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

void VtermSession::OnOutput(const char* bytes, size_t len, void* user) {
  auto* self = static_cast<VtermSession*>(user);
  std::size_t done = 0;
  // A write may take part of the bytes, so `done` advances by what was accepted; a full buffer is
  // waited on in slices of 50 ms. Before Start master_ is -1 and the bytes are dropped.
  while (done < len && self->master_ >= 0) {
    const ssize_t n = write(self->master_, bytes + done, len - done);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      pollfd p{self->master_, POLLOUT, 0};
      poll(&p, 1, 50);
      continue;
    }
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

int VtermSession::OnTermProp(VTermProp prop, VTermValue* val, void* user) {
  auto* self = static_cast<VtermSession*>(user);
  switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      self->cursorVisible_ = val->boolean != 0;
      break;
    case VTERM_PROP_ALTSCREEN:
      self->altScreen_ = val->boolean != 0;
      break;
    case VTERM_PROP_MOUSE:
      self->mouseMode_ = val->number;
      break;
    default:
      break;
  }
  return 1;
}

void VtermSession::TypeText(std::string_view utf8) {
  // Decoded here so that each character goes as the terminal would send it.
  for (std::size_t i = 0; i < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the length and the top bits; each following byte adds six more. For "é"
    // (C3 A9): 0xC3 & 0x1F is 3, then 3 << 6 | 0x29 is 0xE9.
    std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
    for (std::size_t k = 1; k < len && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
    vterm_keyboard_unichar(vt_, c, VTERM_MOD_NONE);
    i += len;
  }
}

void VtermSession::PressKey(VTermKey key, VTermModifier mod) { vterm_keyboard_key(vt_, key, mod); }

void VtermSession::PressFunctionKey(int n, VTermModifier mod) {
  vterm_keyboard_key(vt_, static_cast<VTermKey>(VTERM_KEY_FUNCTION(n)), mod);
}

void VtermSession::Alt(char32_t ch) { vterm_keyboard_unichar(vt_, ch, VTERM_MOD_ALT); }

void VtermSession::Ctrl(char letter) {
  vterm_keyboard_unichar(vt_, static_cast<uint32_t>(letter), VTERM_MOD_CTRL);
}

void VtermSession::Click(int row, int col, int button) {
  // libvterm reports a button at the last position of the mouse, so the move comes first; its
  // cells count from 0. Nothing is sent unless the program has turned mouse reports on.
  vterm_mouse_move(vt_, row - 1, col - 1, VTERM_MOD_NONE);
  vterm_mouse_button(vt_, button, true, VTERM_MOD_NONE);
  vterm_mouse_button(vt_, button, false, VTERM_MOD_NONE);
}

void VtermSession::SendBytes(std::string_view bytes) { OnOutput(bytes.data(), bytes.size(), this); }

void VtermSession::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  // The emulator changes first, so that the redraw set off by the new window size lands in a grid
  // of that size.
  vterm_set_size(vt_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);
}

void VtermSession::Signal(int sig) {
  // Once the child is reaped its process number may belong to another process, hence the check.
  if (Running()) kill(pid_, sig);
}

// True means that bytes arrived. False covers a time-out, an interruption and the end of output
// alike, so callers look at eof_ to tell the end apart.
bool VtermSession::ReadOnce(int timeoutMs) {
  if (master_ < 0 || eof_) return false;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char buf[8192];
  const ssize_t n = read(master_, buf, sizeof buf);
  if (n > 0) {
    lastOutput_ = Clock::now();
    output_.append(buf, static_cast<std::size_t>(n));
    // This may set mouseMode_ through OnTermProp; the scan comes after it, so a mode sequence
    // found there has the last word.
    vterm_input_write(vt_, buf, static_cast<std::size_t>(n));
    TrackMouseModes();
    return true;
  }
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
  eof_ = true;  // EIO: the child's side is closed
  return false;
}

// libvterm does not report mouse modes set together with others
// ("ESC [ ? 1006 ; 1000 h", as curses sends them), so they are followed here.
void VtermSession::TrackMouseModes() {
  for (;;) {
    const std::size_t start = output_.find("\x1b[?", scanned_);
    if (start == std::string::npos) {
      // The tail stays unscanned so that an "ESC [ ?" split between two reads is still found.
      scanned_ = output_.size() > 3 ? output_.size() - 3 : 0;
      return;
    }
    std::size_t i = start + 3;
    bool mouse = false;
    int value = 0;
    while (i < output_.size() &&
           (std::isdigit(static_cast<unsigned char>(output_[i])) || output_[i] == ';')) {
      if (output_[i] == ';') {
        // Each number is judged at the ';' that ends it; the last one has no ';' and is judged
        // after the loop. In "1006;1000h" it is that last test that finds 1000.
        mouse = mouse || value == 1000 || value == 1002 || value == 1003;
        value = 0;
      } else {
        value = value * 10 + (output_[i] - '0');
      }
      ++i;
    }
    if (i >= output_.size()) {
      scanned_ = start;  // the rest comes with the next read
      return;
    }
    mouse = mouse || value == 1000 || value == 1002 || value == 1003;
    // All three modes are stored as a click mode, since MouseReporting only asks for non-zero. A
    // final byte other than 'h' or 'l' changes nothing.
    if (mouse && output_[i] == 'h') mouseMode_ = VTERM_PROP_MOUSE_CLICK;
    if (mouse && output_[i] == 'l') mouseMode_ = VTERM_PROP_MOUSE_NONE;
    scanned_ = i;
  }
}

void VtermSession::Pump(int ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  while (Clock::now() < deadline) {
    // Silence does not end the loop; only the deadline or the end of output does.
    if (!ReadOnce(MsLeft(deadline)) && eof_) break;
  }
}

bool VtermSession::WaitUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Drains what is already waiting, so `done` judges the newest screen. With a time-out of 0
    // there is still one drain and one test.
    while (ReadOnce(0)) {
    }
    if (done()) {
      // A screen comes in several writes: let the rest of this one arrive.
      WaitForQuiet(kSettleMs, kSettleLimitMs);
      // `done` is not asked again after the settling, so the screen may have moved on from the
      // state that satisfied it.
      return true;
    }
    if (Clock::now() >= deadline) return false;
    if (eof_) {
      // Nothing more will come.
      return done();
    }
    // The slice of at most 50 ms gets `done` tested again even without output, for conditions that
    // depend on something else, such as a file.
    ReadOnce(std::min(MsLeft(deadline), 50));
  }
}

bool VtermSession::WaitForReadable(int fd, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // poll ignores a descriptor of -1. After the end of output the master would otherwise report a
    // hang-up at once, every time.
    pollfd p[2] = {{fd, POLLIN, 0}, {eof_ ? -1 : master_, POLLIN, 0}};
    if (poll(p, 2, MsLeft(deadline)) < 0 && errno != EINTR) return false;
    // Tested before the master is read, so when both are ready the program's output is left for
    // the next call.
    if ((p[0].revents & POLLIN) != 0) return true;
    if ((p[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      while (ReadOnce(0)) {
      }
    }
    if (eof_ || Reap(false) || Clock::now() >= deadline) return false;
  }
}

bool VtermSession::WaitForText(std::string_view text, int timeoutMs) {
  return WaitUntil([&] { return ScreenContains(text); }, timeoutMs);
}

bool VtermSession::WaitForTextAt(int row, int col, std::string_view text, int timeoutMs) {
  return WaitUntil(
      [&] {
        const std::string line = RowText(row);
        // Columns count characters, not bytes.
        std::size_t pos = 0;
        // For column 3 of "éab" the loop steps over "é" (two bytes) and "a", leaving pos at 3, the
        // "b". pos stops at the line's size, which compare still accepts.
        for (int c = 1; c < col && pos < line.size(); ++c) {
          ++pos;
          while (pos < line.size() && (static_cast<unsigned char>(line[pos]) & 0xC0) == 0x80) ++pos;
        }
        return line.compare(pos, text.size(), text) == 0;
      },
      timeoutMs);
}

void VtermSession::WaitForQuiet(int quietMs, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  auto lastChange = Clock::now();
  while (Clock::now() < deadline && !eof_) {
    // Any bytes count as a change, even a redraw of the same content. A false result can come
    // before the time is up, so the elapsed time is measured rather than assumed.
    if (ReadOnce(std::min(quietMs, MsLeft(deadline)))) {
      lastChange = Clock::now();
    } else if (Clock::now() - lastChange >= std::chrono::milliseconds(quietMs)) {
      return;
    }
  }
}

VTermScreenCell VtermSession::Cell(int row, int col) const {
  // Zeroed first: libvterm leaves it untouched for a position off the screen, which CellChar then
  // shows as a space.
  VTermScreenCell cell{};
  VTermPos pos{row - 1, col - 1};
  vterm_screen_get_cell(screen_, pos, &cell);
  return cell;
}

char32_t VtermSession::CellChar(int row, int col) const {
  const VTermScreenCell cell = Cell(row, col);
  // Takes the first code point of the cell; combining marks stored after it are left out.
  return cell.chars[0] == 0 ? U' ' : static_cast<char32_t>(cell.chars[0]);
}

int VtermSession::CellFg(int row, int col) const {
  const VTermScreenCell cell = Cell(row, col);
  // A direct RGB colour has no palette index and gives -1 too.
  if (VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) || !VTERM_COLOR_IS_INDEXED(&cell.fg)) return -1;
  return cell.fg.indexed.idx;
}

int VtermSession::CellBg(int row, int col) const {
  const VTermScreenCell cell = Cell(row, col);
  if (VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || !VTERM_COLOR_IS_INDEXED(&cell.bg)) return -1;
  return cell.bg.indexed.idx;
}

bool VtermSession::CellBold(int row, int col) const { return Cell(row, col).attrs.bold != 0; }
bool VtermSession::CellReverse(int row, int col) const { return Cell(row, col).attrs.reverse != 0; }
bool VtermSession::CellUnderline(int row, int col) const {
  return Cell(row, col).attrs.underline != 0;
}

std::string VtermSession::RowText(int row) const {
  std::string out;
  for (int col = 1; col <= cols_; ++col) kit::AppendUtf8(out, CellChar(row, col));
  return out;
}

std::string VtermSession::ScreenText() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) {
    if (row > 1) out += '\n';
    out += RowText(row);
  }
  return out;
}

bool VtermSession::ScreenContains(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row)
    if (RowText(row).find(text) != std::string::npos) return true;
  return false;
}

std::pair<int, int> VtermSession::FindText(std::string_view text) const {
  for (int row = 1; row <= rows_; ++row) {
    const std::string line = RowText(row);
    const std::size_t at = line.find(text);
    if (at == std::string::npos) continue;
    int col = 1;  // count characters, not bytes
    for (std::size_t i = 0; i < at; ++i)
      if ((static_cast<unsigned char>(line[i]) & 0xC0) != 0x80) ++col;
    return {row, col};
  }
  return {0, 0};
}

termios VtermSession::Modes() const {
  // Before Start the result is all zero, so every mode reads as off.
  termios modes{};
  if (master_ >= 0) tcgetattr(master_, &modes);
  return modes;
}

bool VtermSession::Reap(bool block) {
  // waitpid can collect a child once only, so exited_ answers later calls.
  if (pid_ <= 0 || exited_) return exited_;
  int status = 0;
  const pid_t r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  if (r != pid_) return false;
  exited_ = true;
  // A child ended by SIGKILL (9) gives 137.
  if (WIFEXITED(status))
    exitCode_ = WEXITSTATUS(status);
  else if (WIFSIGNALED(status))
    exitCode_ = 128 + WTERMSIG(status);
  return true;
}

int VtermSession::WaitForExit(int timeoutMs) {
  if (pid_ <= 0) return -1;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Reap(false)) {
    if (Clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      // Collects the killed child so that no zombie stays; exitCode_ is set here as well, so a
      // later call returns that code instead of -1.
      Reap(true);
      return -1;
    }
    // Reading while waiting keeps the child from blocking on a full terminal. After the end of
    // output ReadOnce returns at once, and the empty poll sleeps 5 ms to avoid a busy loop.
    if (!ReadOnce(std::min(MsLeft(deadline), 20)) && eof_) {
      pollfd none{};
      poll(&none, 0, 5);
    }
  }
  // What the child wrote last, up to the closing of its side.
  while (!eof_ && ReadOnce(100)) {
  }
  return exitCode_;
}

}  // namespace perfo::test
