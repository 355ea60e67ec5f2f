/*
 * Runs a program in a forked child and collects its output through two pipes. RunningChild owns
 * the process and the read ends; its waiting methods all read through Pump, which adds to the
 * stored result and sets a descriptor to -1 once its pipe ends. Nothing is read between those
 * calls, so a child that fills a pipe blocks until the next one. Wait reaps the child and fixes
 * the result, which later calls return again. RunChild is the constructor followed by Wait.
 */
#include "reliability/child_process.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace perfo::test {
namespace {

// A steady clock keeps time-outs right when the system time is changed.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Starts argv[0], which must be a path because execve does not search PATH. Failures after the
// fork can only show as exit codes: 126 for a failed set-up step, 127 when the program could not
// be started.
pid_t Spawn(const std::vector<std::string>& argv, const ChildOptions& options, int& outFd,
            int& errFd) {
  int out[2], err[2];
  // Close-on-exec drops the pipes' own descriptors in the new program, while the dup2 copies stay
  // open. A write end leaked into another child would keep the reader from seeing the end of
  // output.
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe");
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  for (const std::string& e : options.environment) env.push_back(e);
  // These lists point into the strings of argv and env, so env must be complete before its
  // pointers are taken.
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    if (options.standardOutput.empty()) {
      ::dup2(out[1], 1);
    } else {
      // Without O_CREAT the file must already exist. The pipe then has no writer left, so the
      // result's out stays empty.
      const int fd = ::open(options.standardOutput.c_str(), O_WRONLY);
      if (fd < 0) _exit(126);
      ::dup2(fd, 1);
    }
    ::dup2(err[1], 2);
    // A program that reads standard input gets end of file at once instead of waiting on the test
    // runner's terminal.
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::setpgid(0, 0);
    // Signals the test runner may ignore come back to their defaults.
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXFSZ}) ::signal(sig, SIG_DFL);
    // A blocked signal stays blocked across execve, so the mask is emptied as well.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // This must follow the loop that restores the defaults. Ignoring survives execve, so a write
    // beyond the limit fails with EFBIG instead of ending the program.
    if (options.ignoreFileSizeSignal) ::signal(SIGXFSZ, SIG_IGN);
    if (options.fileSizeLimit != RLIM_INFINITY) {
      const struct rlimit lim = {options.fileSizeLimit, options.fileSizeLimit};
      ::setrlimit(RLIMIT_FSIZE, &lim);
    }
    if (options.asUser) {
      // The order matters: once setuid has given up root, the groups could no longer be changed.
      if (::setgroups(0, nullptr) != 0 || ::setgid(options.gid) != 0 || ::setuid(options.uid) != 0)
        _exit(126);
    }
    ::execve(args[0], args.data(), envp.data());
    // Reached only when execve failed. _exit skips the exit handlers and buffered output copied
    // from the test runner.
    _exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  outFd = out[0];
  errFd = err[0];
  return pid;
}

}  // namespace

std::string ChildResult::Describe() const {
  // The time-out is tested first because a child killed for it also carries a signal number.
  std::string s = timedOut      ? "timed out"
                  : signal != 0 ? "signal " + std::to_string(signal)
                                : "exit " + std::to_string(exitCode);
  return s + "; stdout: " + out.substr(0, 400) + "; stderr: " + err.substr(0, 800);
}

RunningChild::RunningChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  started_ = Now();
  pid_ = Spawn(argv, options, outFd_, errFd_);
}

RunningChild::~RunningChild() {
  // A child nobody waited for is killed and reaped here. The negative pid reaches its whole
  // process group, and the plain one covers a child that has not yet made its group.
  if (!done_ && pid_ > 0) {
    ::kill(-pid_, SIGKILL);
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (outFd_ >= 0) ::close(outFd_);
  if (errFd_ >= 0) ::close(errFd_);
}

void RunningChild::Pump(int timeoutMs) {
  // poll skips a descriptor of -1, so a closed pipe needs no special case. With both closed the
  // call merely sleeps for the time-out.
  struct pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (::poll(fds, 2, timeoutMs) <= 0) return;
  char buf[65536];
  for (int i = 0; i < 2; ++i) {
    // A hang-up without data also counts; the read then returns 0 and the pipe is closed.
    if (fds[i].revents == 0) continue;
    int& fd = i == 0 ? outFd_ : errFd_;
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      (i == 0 ? result_.out : result_.err).append(buf, static_cast<std::size_t>(n));
    } else if (n == 0 || (n < 0 && errno != EINTR)) {
      ::close(fd);
      fd = -1;
    }
  }
}

bool RunningChild::WaitForOutput(const std::string& text, double timeoutSeconds) {
  const double end = Now() + timeoutSeconds;
  // The whole output so far is searched, so text that came before this call counts, as does text
  // in the last read before the pipe ended.
  while (result_.out.find(text) == std::string::npos) {
    if (outFd_ < 0 || Now() > end) return false;
    Pump(50);
  }
  return true;
}

bool RunningChild::WaitForError(const std::string& text, double timeoutSeconds) {
  const double end = Now() + timeoutSeconds;
  while (result_.err.find(text) == std::string::npos) {
    if (errFd_ < 0 || Now() > end) return false;
    Pump(50);
  }
  return true;
}

// Reaches the child alone, not its group as the kill after a time-out does.
void RunningChild::Signal(int sig) { ::kill(pid_, sig); }

ChildResult RunningChild::Wait(double timeoutSeconds) {
  if (done_) return result_;
  const double end = Now() + timeoutSeconds;
  int status = 0;
  for (;;) {
    if (outFd_ >= 0 || errFd_ >= 0) {
      Pump(20);
    } else {
      ::usleep(10000);
    }
    if (::waitpid(pid_, &status, WNOHANG) == pid_) break;
    if (Now() > end) {
      result_.timedOut = true;
      ::kill(-pid_, SIGKILL);
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
  }
  // What is left in the pipes (a grandchild may hold them a little longer).
  const double drainEnd = Now() + 2;
  while ((outFd_ >= 0 || errFd_ >= 0) && Now() < drainEnd) Pump(20);
  // From here the destructor leaves the pid alone; once reaped, it may belong to another process.
  done_ = true;
  result_.seconds = Now() - started_;
  if (WIFEXITED(status)) result_.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result_.signal = WTERMSIG(status);
  return result_;
}

ChildResult RunChild(const std::vector<std::string>& argv, const ChildOptions& options) {
  RunningChild child(argv, options);
  return child.Wait(options.timeoutSeconds);
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  // A directory that cannot be opened gives the same empty list as an empty one.
  if (d == nullptr) return names;
  while (const struct dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string p = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= p.size()) {
    const std::size_t colon = p.find(':', start);
    const std::string dir =
        p.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
    // Empty PATH entries are skipped. With "/usr/bin::/bin" the directories tried are /usr/bin and
    // /bin.
    if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    if (colon == std::string::npos) break;
    start = colon + 1;
  }
  return false;
}

}  // namespace perfo::test
