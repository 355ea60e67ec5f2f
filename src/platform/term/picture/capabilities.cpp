#include "platform/term/picture/capabilities.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/kit/console.hpp"
#include "platform/sys/descriptor.hpp"

namespace perfo::term {

namespace {

// The numbers of a control sequence's parameters ("63;1;2;4").
std::vector<int> Parameters(std::string_view text) {
  std::vector<int> out;
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (value < 100000) value = value * 10 + (c - '0');
      any = true;
    } else if (c == ';') {
      out.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  out.push_back(any ? value : 0);
  return out;
}

long NowMs() {
  timespec t{};
  ::clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

}  // namespace

bool ParseTerminalAnswers(std::string_view s, TerminalCapabilities& caps) {
  bool attributes = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\x1b' || i + 1 >= s.size()) continue;
    if (s[i + 1] == '_') {
      // An application program command: ESC _ ... ESC backslash.
      const std::size_t end = s.find("\x1b\\", i + 2);
      const std::string_view body =
          s.substr(i + 2, end == std::string_view::npos ? end : end - i - 2);
      if (body.rfind("Gi=31", 0) == 0) {
        const std::size_t semi = body.find(';');
        if (semi != std::string_view::npos && body.substr(semi + 1).rfind("OK", 0) == 0)
          caps.kitty = true;
      }
      if (end == std::string_view::npos) break;
      i = end + 1;
      continue;
    }
    if (s[i + 1] != '[') continue;
    // A control sequence: parameters and intermediates, then a final byte.
    std::size_t j = i + 2;
    while (j < s.size() && static_cast<unsigned char>(s[j]) >= 0x20 &&
           static_cast<unsigned char>(s[j]) <= 0x3F)
      ++j;
    if (j >= s.size()) break;
    const std::string_view params = s.substr(i + 2, j - i - 2);
    const char final = s[j];
    if (final == 'c' && !params.empty() && params[0] == '?') {
      attributes = true;
      // The first number is the terminal's class; the attributes follow from
      // the VT220 class (62) on (a VT100's second number is something else).
      const std::vector<int> list = Parameters(params.substr(1));
      for (std::size_t k = 1; k < list.size() && list[0] >= 62; ++k)
        if (list[k] == 4) caps.sixel = true;
    } else if (final == 't') {
      const std::vector<int> list = Parameters(params);
      if (list.size() == 3 && list[0] == 6 && list[1] > 0 && list[2] > 0) {
        caps.cellHeight = list[1];
        caps.cellWidth = list[2];
      }
      if (list.size() == 3 && list[0] == 8 && list[1] > 0 && list[2] > 0) {
        caps.rows = list[1];
        caps.columns = list[2];
      }
    }
    i = j;
  }
  return attributes;
}

namespace {

// The window's size from the ioctl; whether it gave the size in cells.
bool SizeFromIoctl(int fd, TerminalCapabilities& caps) {
  winsize ws{};
  if (!::isatty(fd) || ::ioctl(fd, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0)
    return false;
  caps.columns = ws.ws_col;
  caps.rows = ws.ws_row;
  if (ws.ws_xpixel > 0 && ws.ws_ypixel > 0) {
    caps.cellWidth = ws.ws_xpixel / ws.ws_col;
    caps.cellHeight = ws.ws_ypixel / ws.ws_row;
  }
  return true;
}

}  // namespace

TerminalCapabilities DetectCapabilities(kit::Console& console, int sizeFd, int timeoutMs) {
  TerminalCapabilities caps;
  const bool haveSize = SizeFromIoctl(sizeFd, caps);
  std::string queries(kKittyQuery);
  if (caps.cellWidth == 0) queries += kCellSizeQuery;
  if (!haveSize) queries += kWindowSizeQuery;
  queries += kDeviceAttributesQuery;
  console.WriteRaw(queries);
  std::string answers;
  const long deadline = NowMs() + timeoutMs;
  TerminalCapabilities probe = caps;
  for (;;) {
    const long left = deadline - NowMs();
    if (left <= 0) break;
    const std::string got = console.ReadRaw(static_cast<int>(left));
    if (got.empty()) break;
    answers += got;
    if (ParseTerminalAnswers(answers, probe)) break;
  }
  ParseTerminalAnswers(answers, caps);
  return caps;
}

TerminalCapabilities DetectCapabilities(int ttyFd, int timeoutMs) {
  TerminalCapabilities caps;
  if (!::isatty(ttyFd)) return caps;
  SizeFromIoctl(ttyFd, caps);
  termios saved{};
  if (::tcgetattr(ttyFd, &saved) != 0) return caps;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(ttyFd, TCSANOW, &raw) != 0) return caps;

  std::string queries(kKittyQuery);
  if (caps.cellWidth == 0) queries += kCellSizeQuery;
  queries += kDeviceAttributesQuery;
  std::string answers;
  if (sys::WriteAllBytes(ttyFd, queries) == 0) {
    const long deadline = NowMs() + timeoutMs;
    TerminalCapabilities probe = caps;
    for (;;) {
      const long left = deadline - NowMs();
      if (left <= 0) break;
      pollfd p{ttyFd, POLLIN, 0};
      const int ready = ::poll(&p, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;
      char buffer[256];
      const ssize_t n = ::read(ttyFd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      answers.append(buffer, static_cast<std::size_t>(n));
      if (ParseTerminalAnswers(answers, probe)) break;
    }
  }
  ::tcsetattr(ttyFd, TCSANOW, &saved);
  ParseTerminalAnswers(answers, caps);
  return caps;
}

}  // namespace perfo::term
