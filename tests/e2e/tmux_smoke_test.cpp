// The interactive program in tmux, the terminal most users run it in: it
// starts, shows its first screen and ends through Files / Exit. Each test
// has a tmux server of its own (its socket in the test's temporary
// directory, so that no other run can meet it), killed at the end.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"

namespace {

constexpr const char* kProgram = PERFO_PROGRAM;

std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Runs a command; returns its standard output, or nothing when it failed.
bool RunCommand(const std::string& command, std::string* output = nullptr) {
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  std::string text;
  char buf[4096];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) text += buf;
  const bool ok = pclose(pipe) == 0;
  if (output != nullptr) *output = text;
  return ok;
}

class TmuxSession {
 public:
  explicit TmuxSession(const perfo::test::TempDir& dir) : socket_(dir / "tmux.sock") {}
  ~TmuxSession() { RunCommand(Tmux("kill-server")); }

  std::string Tmux(const std::string& args) const {
    return "tmux -S " + Quote(socket_) + " -f /dev/null " + args;
  }
  // Runs the program in a shell that writes its exit status to `statusFile`.
  bool Start(const std::string& program, const std::string& statusFile) {
    const std::string command = "env TERM=tmux-256color LANG=C.UTF-8 ASAN_OPTIONS=detect_leaks=0 " +
                                Quote(program) + "; echo $? >" + Quote(statusFile);
    return RunCommand(Tmux("new-session -d -s smoke -x 80 -y 25 " +
                           Quote("sh -c " + Quote(command)) +
                           " \\; set-option -t smoke remain-on-exit on"));
  }
  std::string Capture() const {
    std::string text;
    RunCommand(Tmux("capture-pane -p -t smoke"), &text);
    return text;
  }
  bool WaitFor(const std::function<bool()>& done, int timeoutMs = 10000) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
  }
  bool WaitForText(const std::string& text) const {
    return WaitFor([&] { return Capture().find(text) != std::string::npos; });
  }
  void Keys(const std::string& keys) const { RunCommand(Tmux("send-keys -t smoke " + keys)); }

 private:
  std::string socket_;
};

TEST(TmuxSmoke, StartsShowsTheFirstScreenAndExits) {
  if (!RunCommand("tmux -V")) GTEST_SKIP() << "tmux is not installed (scripts/setup installs it)";
  perfo::test::TempDir dir;
  const std::string statusFile = dir / "status";
  TmuxSession tmux(dir);
  ASSERT_TRUE(tmux.Start(kProgram, statusFile));
  ASSERT_TRUE(tmux.WaitForText("*NoName*")) << tmux.Capture();
  const std::string screen = tmux.Capture();
  EXPECT_NE(screen.find("Files"), std::string::npos) << screen;
  EXPECT_NE(screen.find("DataFile:"), std::string::npos) << screen;
  EXPECT_NE(screen.find("═"), std::string::npos) << screen;
  tmux.Keys("M-f");
  ASSERT_TRUE(tmux.WaitForText("Exit")) << tmux.Capture();
  tmux.Keys("x");
  std::string status;
  EXPECT_TRUE(tmux.WaitFor([&] {
    status = std::filesystem::exists(statusFile) ? perfo::test::ReadFile(statusFile) : "";
    return !status.empty();
  })) << tmux.Capture();
  EXPECT_EQ(status, "0\n");
}

}  // namespace
