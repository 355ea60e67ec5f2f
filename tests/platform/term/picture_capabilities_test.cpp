/*
 * Checks how the abilities and sizes of a terminal are found out, from parsing its answers up to
 * the whole dialogue. The parser is given fixed texts and random fragments. Detection then runs
 * against a pseudo-terminal answered by a thread, and against a console object that returns canned
 * text. In each dialogue the device-attributes answer matters most, since it tells the parser that
 * the answers are complete. The recorded queries are compared too, because what is asked, and in
 * which order, depends on earlier answers.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>

#include "platform/kit/console.hpp"
#include "platform/term/picture/capabilities.hpp"

namespace perfo::term {
namespace {

TEST(ParseTerminalAnswers, WhatTerminalsAnswer) {
  struct Case {
    const char* name;
    std::string answers;
    bool complete, sixel, kitty;
    int cellWidth, cellHeight;
  };
  // Size reports give the height first: "6;20;10t" means cells 10 wide and 20 high. A 4 among the
  // attributes means sixel, except after a leading 1, where it is the VT100's graphics option.
  // Completeness depends on the attributes answer with its final c, so a text cut off before it
  // yields nothing.
  const Case cases[] = {
      {"xterm as a VT340", "\x1b[?63;1;2;4;6;9;15;16;22;28c", true, true, false, 0, 0},
      {"kitty", "\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[?62;c", true, false, true, 10, 20},
      {"tmux", "\x1b[?1;2c", true, false, false, 0, 0},
      {"a VT100 with its graphics option is no sixel terminal", "\x1b[?1;4c", true, false, false, 0,
       0},
      {"kitty protocol refused", "\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;22c", true, false,
       false, 0, 0},
      {"foot", "\x1b[?62;4;22c", true, true, false, 0, 0},
      {"answer not yet complete", "\x1b[?63;1;2;4", false, false, false, 0, 0},
      {"keys typed among the answers", "ab\x1b[A\x1b[?65;4;6c", true, true, false, 0, 0},
      {"no answer", "", false, false, false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TerminalCapabilities caps;
    EXPECT_EQ(ParseTerminalAnswers(c.answers, caps), c.complete);
    EXPECT_EQ(caps.sixel, c.sixel);
    EXPECT_EQ(caps.kitty, c.kitty);
    EXPECT_EQ(caps.cellWidth, c.cellWidth);
    EXPECT_EQ(caps.cellHeight, c.cellHeight);
  }
}

TEST(ParseTerminalAnswers, AnyBytesAreSafe) {
  // Fragments of answers in random order and cut anywhere: the parser reads
  // within the text (the sanitizer build checks) and finds only whole answers.
  const std::string pieces[] = {"\x1b", "[", "?",  "_", "G", "i=31", ";", "OK",
                                "\\",   "4", "62", "6", "8", "c",    "t", "x"};
  // The fixed seed gives the same 5000 texts on each run with this generator, so a failure can be
  // repeated.
  std::mt19937 rng(31);
  for (int n = 0; n < 5000; ++n) {
    std::string text;
    const int count = static_cast<int>(rng() % 12);
    for (int k = 0; k < count; ++k) text += pieces[rng() % std::size(pieces)];
    TerminalCapabilities caps;
    const bool complete = ParseTerminalAnswers(text, caps);
    // Both checks are implications: a result may be reported only if the text holds the start of
    // the answer it needs. The converse is not demanded, as fragments may be broken in other ways.
    EXPECT_TRUE(!complete || text.find("\x1b[?") != std::string::npos) << text;
    EXPECT_TRUE(!caps.kitty || text.find("\x1b_Gi=31;OK") != std::string::npos) << text;
    EXPECT_GE(caps.cellWidth, 0);
  }
}

// A terminal on the far side of a pseudo-terminal: reads the queries and
// answers each device-attributes request, the first with the whole canned
// answer and any later one with its device-attributes part.
class FakeTerminal {
 public:
  FakeTerminal(std::string answer, unsigned short xpixel, unsigned short ypixel) {
    winsize ws{};
    ws.ws_row = 30;
    ws.ws_col = 100;
    ws.ws_xpixel = xpixel;
    ws.ws_ypixel = ypixel;
    // The window size is set when the pair is opened, so it is there for the first ioctl. Pixel
    // sizes of 0 stand for a terminal that does not report them.
    ok_ = ::openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0;
    if (!ok_) return;
    thread_ = std::thread([this, answer] {
      char buffer[256];
      for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        // Reading the master side fails once the last slave descriptor is closed. This is how Join
        // ends the thread.
        if (n <= 0) return;
        queries_.append(buffer, static_cast<std::size_t>(n));
        // One read may bring several requests or only part of one. seen_ moves past whole requests
        // alone, so one split over two reads is found when its rest arrives.
        while (queries_.find(kDeviceAttributesQuery, seen_) != std::string::npos) {
          seen_ = queries_.find(kDeviceAttributesQuery, seen_) + kDeviceAttributesQuery.size();
          // For an answer without attributes rfind gives npos. The minimum turns that into the
          // length, so substr yields an empty text instead of throwing.
          const std::size_t attributes = std::min(answer.rfind("\x1b[?"), answer.size());
          const std::string reply = answered_++ == 0 ? answer : answer.substr(attributes);
          if (!reply.empty() && ::write(master_, reply.data(), reply.size()) < 0) return;
        }
      }
    });
  }
  ~FakeTerminal() {
    if (!ok_) return;
    // The thread must have ended before the master it reads from is closed.
    Join();
    ::close(master_);
  }
  bool ok() const { return ok_; }
  int tty() const { return slave_; }
  // The thread appends to this text without a lock, so read it only after Join.
  const std::string& queries() const { return queries_; }
  // Hangs up (the program's side is done with the terminal) and waits for
  // the answering side to see it.
  void Join() {
    // The -1 marks the descriptor as closed, so the destructor can call Join again after a test
    // has done so.
    if (slave_ >= 0) ::close(slave_);
    slave_ = -1;
    if (thread_.joinable()) thread_.join();
  }

 private:
  bool ok_ = false;
  int master_ = -1, slave_ = -1;
  std::thread thread_;
  std::string queries_;
  std::size_t seen_ = 0;
  int answered_ = 0;
};

TEST(DetectCapabilities, AsksThroughTheTerminal) {
  struct Case {
    const char* name;
    std::string answer;
    unsigned short xpixel, ypixel;
    bool sixel, kitty;
    int cellWidth, cellHeight;
    bool asksCellSize;
    bool asksKitty;
  };
  // In the first case the ioctl suffices: 800 / 100 columns and 480 / 30 rows give cells of 8 x
  // 16, and no size is asked for. Terminals that call themselves a VT100 or VT102 must not be sent
  // the kitty query.
  const Case cases[] = {
      {"sixel xterm, size from the ioctl", "\x1b[?63;1;2;4;6c", 800, 480, true, false, 8, 16,
       false, true},
      {"kitty, size from its report", "\x1b[6;18;9t\x1b[?62;c\x1b_Gi=31;OK\x1b\\\x1b[?62;c", 0, 0,
       false, true, 9, 18, true, true},
      {"tmux, a VT100", "\x1b[?1;2c", 0, 0, false, false, 0, 0, true, false},
      {"the Linux console, a VT102", "\x1b[?6c", 0, 0, false, false, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTerminal terminal(c.answer, c.xpixel, c.ypixel);
    ASSERT_TRUE(terminal.ok());
    const TerminalCapabilities caps = DetectCapabilities(terminal.tty(), 5000);
    EXPECT_EQ(caps.sixel, c.sixel);
    EXPECT_EQ(caps.kitty, c.kitty);
    EXPECT_EQ(caps.columns, 100);
    EXPECT_EQ(caps.rows, 30);
    EXPECT_EQ(caps.cellWidth, c.cellWidth);
    EXPECT_EQ(caps.cellHeight, c.cellHeight);
    // Hanging up first makes sure that the thread has taken in all queries before they are
    // examined.
    terminal.Join();
    // Where the query was not sent, find gives npos, the largest value, so the check of the order
    // below holds in that case too.
    EXPECT_EQ(terminal.queries().find(kKittyQuery) != std::string::npos, c.asksKitty);
    // The device attributes are asked before anything else is sent.
    EXPECT_LT(terminal.queries().find(kDeviceAttributesQuery), terminal.queries().find(kKittyQuery));
    EXPECT_EQ(terminal.queries().find(kCellSizeQuery) != std::string::npos, c.asksCellSize);
    // The device-attributes request goes last.
    EXPECT_EQ(terminal.queries().rfind(kDeviceAttributesQuery),
              terminal.queries().size() - kDeviceAttributesQuery.size());
  }
}

TEST(DetectCapabilities, SilentTerminalAndNoTerminalGetBraille) {
  FakeTerminal silent("", 0, 0);
  ASSERT_TRUE(silent.ok());
  // With no answer coming, the time limit has to end the call, so it is kept short here.
  TerminalCapabilities caps = DetectCapabilities(silent.tty(), 50);
  EXPECT_FALSE(caps.sixel);
  EXPECT_FALSE(caps.kitty);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  // A pipe has no window size and no terminal settings. The call must still return, with the
  // default of 80 columns.
  caps = DetectCapabilities(pipeFds[1], 50);
  EXPECT_FALSE(caps.sixel);
  EXPECT_FALSE(caps.kitty);
  EXPECT_EQ(caps.columns, 80);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

TEST(DetectCapabilities, RestoresTheTerminalSettings) {
  FakeTerminal terminal("\x1b[?62;4c", 0, 0);
  ASSERT_TRUE(terminal.ok());
  termios before{};
  ASSERT_EQ(::tcgetattr(terminal.tty(), &before), 0);
  (void)DetectCapabilities(terminal.tty(), 5000);
  termios after{};
  ASSERT_EQ(::tcgetattr(terminal.tty(), &after), 0);
  // Local flags such as echo and line mode, and the minimum count for a read, must be the same as
  // before, or the program's later input would behave differently.
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
}

// The kit's terminal, suspended: records what is written and answers the
// device-attributes request with a canned text.
class AnsweringTerminal final : public kit::Console {
 public:
  explicit AnsweringTerminal(std::string answer) : answer_(std::move(answer)) {}
  void Suspend() override {}
  void Resume() override {}
  kit::InputEvent WaitForKey(kit::KeyWait) override { return kit::InputEvent::Idle(); }
  bool CanShowGraphics() const override { return true; }
  void WriteRaw(std::string_view text) override { written += text; }
  std::string ReadRaw(int) override {
    if (written.find(kDeviceAttributesQuery) == std::string::npos) return {};
    std::string out;
    // Swapping hands the answer out once. Later reads get an empty text, as from a terminal that
    // has nothing more to say.
    out.swap(answer_);
    return out;
  }
  std::string written;

 private:
  std::string answer_;
};

TEST(DetectCapabilities, ThroughTheKitTerminal) {
  // No tty for the ioctl: the sizes are asked for as well.
  AnsweringTerminal kitty("\x1b_Gi=31;OK\x1b\\\x1b[6;20;10t\x1b[8;40;120t\x1b[?62;22c");
  TerminalCapabilities caps = DetectCapabilities(kitty, -1, 5000);
  EXPECT_TRUE(caps.kitty);
  EXPECT_FALSE(caps.sixel);
  EXPECT_EQ(caps.columns, 120);
  EXPECT_EQ(caps.rows, 40);
  EXPECT_EQ(caps.cellWidth, 10);
  EXPECT_EQ(caps.cellHeight, 20);
  // The attributes request closes both rounds, so its answer marks the end of each. The kitty
  // query belongs to the second round because the first decides whether it may be sent.
  EXPECT_EQ(kitty.written, std::string(kCellSizeQuery) + std::string(kWindowSizeQuery) +
                               std::string(kDeviceAttributesQuery) + std::string(kKittyQuery) +
                               std::string(kDeviceAttributesQuery));
  // A later picture: only the sizes are asked again, the abilities stay.
  AnsweringTerminal resized("\x1b[6;20;10t\x1b[8;30;90t\x1b[?62;22c");
  // caps is updated in place. The new answers say nothing about kitty, so its flag can only come
  // from the earlier detection.
  MeasureWindow(resized, -1, caps, 5000);
  EXPECT_TRUE(caps.kitty);
  EXPECT_EQ(caps.columns, 90);
  EXPECT_EQ(caps.rows, 30);
  EXPECT_EQ(resized.written, std::string(kCellSizeQuery) + std::string(kWindowSizeQuery) +
                                 std::string(kDeviceAttributesQuery));
  AnsweringTerminal silent("");
  caps = DetectCapabilities(silent, -1, 50);
  EXPECT_FALSE(caps.kitty || caps.sixel);
  EXPECT_EQ(caps.columns, 80);
}

}  // namespace
}  // namespace perfo::term
