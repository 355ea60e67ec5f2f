#pragma once
// The interactive program on the scripted terminal, in a fresh current
// directory: a test queues keys and clicks, runs the event loop or a command,
// and reads the screen as text and attributes.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/scripted_terminal.hpp"
#include "platform/sys/text_channel.hpp"
#include "shell/program.hpp"
#include "support/temp_dir.hpp"

namespace perfo::shell::test {

// A scripted terminal that also keeps what a full-screen output wrote while
// the window screen was away.
class RecordingTerminal : public kit::ScriptedTerminal {
 public:
  void Suspend() override {
    ++suspends;
    suspended = true;
  }
  void Resume() override {
    ++resumes;
    suspended = false;
  }
  void WriteRaw(std::string_view text) override { raw.append(text); }
  kit::InputEvent WaitForKey(kit::KeyWait wait = kit::KeyWait::KeyOnly) override {
    ++keyWaits;
    rawAtKeyWait.push_back(raw);
    return kit::ScriptedTerminal::WaitForKey(wait);
  }
  bool CanShowGraphics() const override { return adapter != 0; }
  // Texts looked for on every presented screen (windows that come and go
  // without waiting for input), and the screens they were seen on.
  void Present(const kit::Screen& screen) override {
    kit::ScriptedTerminal::Present(screen);
    for (const std::string& text : watch) {
      if (screen.Text(1, 1, kit::kScreenRows, kit::kScreenColumns).find(text) !=
          std::string::npos) {
        seen.emplace_back(text, screen);
      }
    }
  }
  std::vector<std::string> watch;
  std::vector<std::pair<std::string, kit::Screen>> seen;
  int adapter = 4;
  int suspends = 0;
  int resumes = 0;
  int keyWaits = 0;
  bool suspended = false;
  std::string raw;
  std::vector<std::string> rawAtKeyWait;
};

// A printer that keeps what was printed.
class CapturedPrinter final : public sys::OutputChannel {
 public:
  explicit CapturedPrinter(std::string& sink) : sink_(sink) {}
  ~CapturedPrinter() override { AbandonIfOpen(); }

 protected:
  sys::Status WriteBytes(std::string_view bytes) override {
    sink_.append(bytes);
    return {};
  }

 private:
  std::string& sink_;
};

struct ShellFixture {
  ShellFixture() {
    shell.helpDirectories.clear();
    shell.openPrinter =
        [this](const std::string& port) -> sys::Result<std::unique_ptr<sys::OutputChannel>> {
      if (!printerWorks) return sys::Unexpected(sys::ErrorCode::DeviceFault);
      printedTo.push_back(port);
      return std::unique_ptr<sys::OutputChannel>(std::make_unique<CapturedPrinter>(printed));
    };
    StartUp(shell);
  }

  // Runs the loop over everything queued, then Files / Exit.
  void RunToExit() {
    terminal.Alt(U'f').Type("x");
    EXPECT_EQ(RunEventLoop(shell), 0);
  }
  // Runs one menu command through the loop's dispatch.
  void Command(MenuCode code) { RunMenuCommand(shell, code); }

  const kit::Screen& Screen() { return shell.kit.screen(); }
  // Text inside a window's frame at (row, col) of a window placed with its
  // frame's corner at (top, left).
  std::string PageText(int row, int col, int length) {
    return Screen().RowText(row + 2, col + 1, length);
  }
  std::uint8_t PageAttr(int row, int col) { return Screen().AttributeAt(row + 2, col + 1); }
  std::string DialogText(int row, int col, int length) {
    return Screen().RowText(row + 5, col + 15, length);
  }
  std::uint8_t DialogAttr(int row, int col) { return Screen().AttributeAt(row + 5, col + 15); }

  perfo::test::TempDir dir;
  RecordingTerminal terminal;
  Shell shell{terminal, terminal};
  bool printerWorks = true;
  std::vector<std::string> printedTo;
  std::string printed;
};

// The text of a row inside a dialog window (rows and columns inside the
// frame, the frame's corner at screen row 5, column 15).
inline std::string DialogRow(const kit::Screen& s, int row, int col = 1, int length = 48) {
  return s.RowText(row + 5, col + 15, length);
}

// Trims blanks at both ends.
inline std::string Trim(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace perfo::shell::test
