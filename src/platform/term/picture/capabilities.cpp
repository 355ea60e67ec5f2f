#include "platform/term/picture/capabilities.hpp"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/kit/console.hpp"
#include "platform/sys/descriptor.hpp"

namespace perfo::term {

namespace {

constexpr int kVt220Class = 62;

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
      caps.deviceClass = list[0];
      for (std::size_t k = 1; k < list.size() && list[0] >= kVt220Class; ++k)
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

namespace {

// How the queries reach the terminal and its answers come back.
struct Channel {
  std::function<bool(std::string_view)> write;
  // What came within `timeoutMs`; empty when nothing came or the terminal is gone.
  std::function<std::string(int)> read;
  long deadline = 0;
};

// One round: writes `queries` (ending with the device-attributes request)
// and collects the answers until that request's answer is complete or the
// time is up.
std::string AskRound(Channel& channel, const std::string& queries) {
  std::string answers;
  if (!channel.write(queries)) return answers;
  for (;;) {
    const long left = channel.deadline - NowMs();
    if (left <= 0) break;
    const std::string got = channel.read(static_cast<int>(left));
    if (got.empty()) break;
    answers += got;
    TerminalCapabilities probe;
    if (ParseTerminalAnswers(answers, probe)) break;
  }
  return answers;
}

// The sizes the ioctl left unknown, asked in a round of their own or
// in front of the device-attributes request of `extra`.
std::string SizeQueries(const TerminalCapabilities& caps, bool haveSize) {
  std::string queries;
  if (caps.cellWidth == 0) queries += kCellSizeQuery;
  if (!haveSize) queries += kWindowSizeQuery;
  return queries;
}

TerminalCapabilities Detect(Channel& channel, int sizeFd) {
  TerminalCapabilities caps;
  const bool haveSize = SizeFromIoctl(sizeFd, caps);
  ParseTerminalAnswers(
      AskRound(channel, SizeQueries(caps, haveSize) + std::string(kDeviceAttributesQuery)), caps);
  // Only a terminal of the VT220 class or later may speak the kitty
  // protocol; a VT100-class one would show the query as text.
  if (caps.deviceClass >= kVt220Class) {
    ParseTerminalAnswers(
        AskRound(channel, std::string(kKittyQuery) + std::string(kDeviceAttributesQuery)), caps);
  }
  return caps;
}

Channel ConsoleChannel(kit::Console& console, int timeoutMs) {
  Channel channel;
  channel.write = [&console](std::string_view bytes) {
    console.WriteRaw(bytes);
    return true;
  };
  channel.read = [&console](int waitMs) { return console.ReadRaw(waitMs); };
  channel.deadline = NowMs() + timeoutMs;
  return channel;
}

}  // namespace

TerminalCapabilities DetectCapabilities(kit::Console& console, int sizeFd, int timeoutMs) {
  Channel channel = ConsoleChannel(console, timeoutMs);
  return Detect(channel, sizeFd);
}

void MeasureWindow(kit::Console& console, int sizeFd, TerminalCapabilities& caps, int timeoutMs) {
  TerminalCapabilities fresh;
  const bool haveSize = SizeFromIoctl(sizeFd, fresh);
  const std::string queries = SizeQueries(fresh, haveSize);
  if (!queries.empty()) {
    Channel channel = ConsoleChannel(console, timeoutMs);
    TerminalCapabilities answered = fresh;
    ParseTerminalAnswers(AskRound(channel, queries + std::string(kDeviceAttributesQuery)),
                         answered);
    fresh.columns = answered.columns;
    fresh.rows = answered.rows;
    fresh.cellWidth = answered.cellWidth;
    fresh.cellHeight = answered.cellHeight;
  }
  caps.columns = fresh.columns;
  caps.rows = fresh.rows;
  caps.cellWidth = fresh.cellWidth;
  caps.cellHeight = fresh.cellHeight;
}

TerminalCapabilities DetectCapabilities(int ttyFd, int timeoutMs) {
  TerminalCapabilities caps;
  if (!::isatty(ttyFd)) return caps;
  termios saved{};
  if (::tcgetattr(ttyFd, &saved) != 0) return caps;
  termios raw = saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(ttyFd, TCSANOW, &raw) != 0) {
    SizeFromIoctl(ttyFd, caps);
    return caps;
  }
  Channel channel;
  channel.write = [ttyFd](std::string_view bytes) { return sys::WriteAllBytes(ttyFd, bytes) == 0; };
  channel.read = [ttyFd](int waitMs) {
    pollfd p{ttyFd, POLLIN, 0};
    for (;;) {
      const int ready = ::poll(&p, 1, waitMs);
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) return std::string();
      char buffer[256];
      const ssize_t n = ::read(ttyFd, buffer, sizeof buffer);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return std::string();
      return std::string(buffer, static_cast<std::size_t>(n));
    }
  };
  channel.deadline = NowMs() + timeoutMs;
  caps = Detect(channel, ttyFd);
  ::tcsetattr(ttyFd, TCSANOW, &saved);
  return caps;
}

}  // namespace perfo::term
