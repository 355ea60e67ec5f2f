#include "platform/sys/printer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <system_error>
#include <optional>
#include <thread>
#include <vector>

#include "platform/sys/descriptor.hpp"

extern char** environ;

namespace perfo::sys {
namespace {

constexpr std::string_view kLpt1 = "LPT1";
constexpr std::string_view kLpt2 = "LPT2";

Unexpected DeviceFault() { return Unexpected(ErrorCode::DeviceFault); }

using Clock = std::chrono::steady_clock;

// The moment a helper started with a time limit must have finished by.
Clock::time_point DeadlineAfter(int limitMs) {
  return Clock::now() + std::chrono::milliseconds(limitMs);
}

// Milliseconds left until the deadline, for poll (0 when it has passed).
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return 0;
  return left.count() > 60000 ? 60000 : static_cast<int>(left.count());
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Keeps SIGPIPE from ending the program while it writes to a pipe or a
// device: the signal is blocked for the guard's life and, if a write raised
// it, taken off the pending set before the old mask returns. The write then
// fails with EPIPE, which the caller reports.
class SigpipeGuard {
 public:
  SigpipeGuard() {
    sigemptyset(&pipeOnly_);
    sigaddset(&pipeOnly_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeOnly_, &old_);
    sigset_t pending;
    sigpending(&pending);
    wasPending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~SigpipeGuard() {
    if (!wasPending_) {
      sigset_t pending;
      sigpending(&pending);
      if (sigismember(&pending, SIGPIPE) == 1) {
        const timespec now{};
        while (sigtimedwait(&pipeOnly_, nullptr, &now) < 0 && errno == EINTR) {
        }
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeGuard(const SigpipeGuard&) = delete;
  SigpipeGuard& operator=(const SigpipeGuard&) = delete;

 private:
  sigset_t pipeOnly_;
  sigset_t old_;
  bool wasPending_ = false;
};

// Writes all bytes, retrying after signals and short writes; false on any
// failure (EPIPE included, without a signal).
bool WriteAllGuarded(int fd, std::string_view bytes) {
  SigpipeGuard guard;
  return WriteAllBytes(fd, bytes) == 0;
}

// Writes all bytes into a pipe before the deadline; false on any failure
// or when the reader has not taken them by then.
bool WriteAllBefore(int fd, std::string_view bytes, Clock::time_point deadline) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  SigpipeGuard guard;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno != EAGAIN) return false;
    pollfd p{fd, POLLOUT, 0};
    const int ready = ::poll(&p, 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
  }
  return true;
}

// The environment of this process, for a child; `plainMessages` makes the
// child's messages the untranslated ones, so that they can be read.
std::vector<std::string> ChildEnvironment(bool plainMessages) {
  std::vector<std::string> env;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string_view entry(*e);
    // CUPS picks its message language from any of these, LC_ALL=C alone
    // does not keep it from LANG.
    if (plainMessages &&
        (entry.starts_with("LC_") || entry.starts_with("LANG=") || entry.starts_with("LANGUAGE=")))
      continue;
    env.emplace_back(entry);
  }
  if (plainMessages) {
    env.emplace_back("LC_ALL=C");
    env.emplace_back("LANG=C");
  }
  return env;
}

std::vector<char*> PointerList(std::vector<std::string>& texts) {
  std::vector<char*> list;
  list.reserve(texts.size() + 1);
  for (std::string& t : texts) list.push_back(t.data());
  list.push_back(nullptr);
  return list;
}

// Starts a program (looked up in PATH) with an argument vector, no shell.
// Its standard input and output are the given descriptors, or /dev/null for
// -1; its standard error is /dev/null, so that nothing it says reaches the
// program's screen. Signals the program ignores or blocks are reset for the
// child. Returns the child's id, or nothing when it could not be started.
std::optional<pid_t> Spawn(std::vector<std::string> args, std::vector<std::string> env, int inFd,
                           int outFd) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return std::nullopt;
  }
  bool ok = true;
  ok = ok &&
       (inFd >= 0 ? posix_spawn_file_actions_adddup2(&actions, inFd, 0)
                  : posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0)) == 0;
  ok = ok &&
       (outFd >= 0 ? posix_spawn_file_actions_adddup2(&actions, outFd, 1)
                   : posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0)) == 0;
  ok = ok && posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0;
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGCHLD, SIGTSTP, SIGXFSZ})
    sigaddset(&defaults, sig);
  ok = ok && posix_spawnattr_setsigmask(&attr, &none) == 0;
  ok = ok && posix_spawnattr_setsigdefault(&attr, &defaults) == 0;
  // A process group of its own, so that a helper past its time limit is
  // ended with whatever it started.
  ok = ok && posix_spawnattr_setpgroup(&attr, 0) == 0;
  ok = ok && posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                 POSIX_SPAWN_SETPGROUP) == 0;
  pid_t pid = -1;
  if (ok) {
    std::vector<char*> argv = PointerList(args);
    std::vector<char*> envp = PointerList(env);
    ok = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), envp.data()) == 0;
  }
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (!ok) return std::nullopt;
  return pid;
}

// Ends a helper past its time limit, with its process group, and reaps it.
void EndHelper(pid_t pid) {
  ::kill(-pid, SIGKILL);
  ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Waits for a child until the deadline; true when it exited with status 0.
// A child still running at the deadline is ended.
bool ExitedCleanly(pid_t pid, Clock::time_point deadline) {
  int status = 0;
  for (auto pause = std::chrono::milliseconds(1);;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return false;
    if (Clock::now() >= deadline) {
      EndHelper(pid);
      return false;
    }
    std::this_thread::sleep_for(pause);
    if (pause < std::chrono::milliseconds(20)) pause *= 2;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program to its end and returns what it wrote to its standard
// output; fails when it cannot start, does not exit with status 0, or is
// not done within the time limit.
Result<std::string> RunForOutput(std::vector<std::string> args, int limitMs) {
  const Clock::time_point deadline = DeadlineAfter(limitMs);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return DeviceFault();
  FileDescriptor readFd(fds[0]);
  FileDescriptor writeFd(fds[1]);
  const std::optional<pid_t> pid =
      Spawn(std::move(args), ChildEnvironment(true), -1, writeFd.Get());
  writeFd.Reset();
  if (!pid) return DeviceFault();
  std::string out;
  char buf[4096];
  for (;;) {
    pollfd p{readFd.Get(), POLLIN, 0};
    const int ready = ::poll(&p, 1, MsLeft(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      readFd.Reset();
      EndHelper(*pid);
      return DeviceFault();
    }
    const ssize_t n = ::read(readFd.Get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  readFd.Reset();
  if (!ExitedCleanly(*pid, deadline)) return DeviceFault();
  return out;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) lines.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// Whether CUPS has a default destination for this user.
bool HasDefaultDestination(const PrinterSetup& setup) {
  const Result<std::string> out = RunForOutput({setup.lpstatProgram, "-d"}, setup.helperTimeLimitMs);
  if (!out) return false;
  constexpr std::string_view kPrefix = "system default destination: ";
  for (const std::string& line : Lines(*out))
    if (line.starts_with(kPrefix) && line.size() > kPrefix.size()) return true;
  return false;
}

// The destination that stands for LPT2: the one named LPT2, else the second
// one listed.
Result<std::string> SecondDestination(const PrinterSetup& setup) {
  const Result<std::string> out = RunForOutput({setup.lpstatProgram, "-e"}, setup.helperTimeLimitMs);
  if (!out) return DeviceFault();
  const std::vector<std::string> names = Lines(*out);
  for (const std::string& name : names)
    if (SameNameIgnoringCase(name, kLpt2)) return name;
  if (names.size() >= 2) return names[1];
  return DeviceFault();
}

// A printer device written in place.
class DeviceOutput final : public OutputChannel {
 public:
  explicit DeviceOutput(int fd) : fd_(fd) {}
  ~DeviceOutput() override { AbandonIfOpen(); }

 protected:
  Status WriteBytes(std::string_view bytes) override {
    if (!WriteAllGuarded(fd_.Get(), bytes)) return DeviceFault();
    return {};
  }
  Status Finish() override {
    const int e = fd_.Close();
    if (e != 0 && e != EINTR) return DeviceFault();
    return {};
  }
  void Abandon() override { fd_.Reset(); }

 private:
  FileDescriptor fd_;
};

// A print job for a CUPS destination, handed to lp when closed.
class QueueOutput final : public OutputChannel {
 public:
  // An empty destination is the default one.
  QueueOutput(const PrinterSetup& setup, std::string destination)
      : lp_(setup.lpProgram),
        title_(setup.jobTitle),
        destination_(std::move(destination)),
        limitMs_(setup.helperTimeLimitMs) {}
  ~QueueOutput() override { AbandonIfOpen(); }

 protected:
  Status WriteBytes(std::string_view bytes) override {
    job_.append(bytes);
    return {};
  }
  Status Finish() override {
    // lp refuses an empty job; nothing written prints nothing, as on a port.
    if (job_.empty()) return {};
    std::vector<std::string> args = {lp_, "-s", "-t", title_};
    if (!destination_.empty()) {
      args.emplace_back("-d");
      args.push_back(destination_);
    }
    const Clock::time_point deadline = DeadlineAfter(limitMs_);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return DeviceFault();
    FileDescriptor readFd(fds[0]);
    FileDescriptor writeFd(fds[1]);
    const std::optional<pid_t> pid =
        Spawn(std::move(args), ChildEnvironment(false), readFd.Get(), -1);
    readFd.Reset();
    if (!pid) return DeviceFault();
    const bool written = WriteAllBefore(writeFd.Get(), job_, deadline);
    writeFd.Reset();
    if (!written && Clock::now() >= deadline) {
      EndHelper(*pid);
      job_.clear();
      return DeviceFault();
    }
    const bool accepted = ExitedCleanly(*pid, deadline);
    job_.clear();
    if (!written || !accepted) return DeviceFault();
    return {};
  }
  void Abandon() override { job_.clear(); }

 private:
  std::string lp_;
  std::string title_;
  std::string destination_;
  int limitMs_;
  std::string job_;
};

// Opens a printer device for writing if it exists and takes data; a device
// that would block at the open (a FIFO without a reader) counts as absent.
std::optional<int> OpenDevice(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const int fd = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return fd;
}

}  // namespace

int HelperTimeLimitMs() {
  constexpr int kDefaultMs = 30000;
  const char* text = std::getenv("PERFOGRAPH_PRINTER_TIMEOUT");
  if (text == nullptr || *text == 0) return kDefaultMs;
  const std::string_view value(text);
  double seconds = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
  // A day at most: beyond that a limit means nothing for a print job.
  if (ec != std::errc() || end != value.data() + value.size() || !std::isfinite(seconds) ||
      seconds <= 0 || seconds > 86400)
    return kDefaultMs;
  return std::max(1, static_cast<int>(std::lround(seconds * 1000)));
}

bool IsPrinterPort(std::string_view name) { return name == kLpt1 || name == kLpt2; }

Result<std::unique_ptr<OutputChannel>> OpenPrinter(std::string_view port) {
  return OpenPrinter(port, PrinterSetup{});
}

Result<std::unique_ptr<OutputChannel>> OpenPrinter(std::string_view port,
                                                   const PrinterSetup& setup) {
  if (!IsPrinterPort(port)) return Unexpected(ErrorCode::BadFileName);
  const bool first = port == kLpt1;
  if (const std::optional<int> fd = OpenDevice(first ? setup.lpt1Device : setup.lpt2Device))
    return std::unique_ptr<OutputChannel>(new DeviceOutput(*fd));
  if (first) {
    if (!HasDefaultDestination(setup)) return DeviceFault();
    return std::unique_ptr<OutputChannel>(new QueueOutput(setup, std::string()));
  }
  Result<std::string> destination = SecondDestination(setup);
  if (!destination) return DeviceFault();
  return std::unique_ptr<OutputChannel>(new QueueOutput(setup, std::move(destination.value())));
}

}  // namespace perfo::sys
