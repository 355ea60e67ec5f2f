/*
 * Checks the way of a print job from a port name to its destination. OpenPrinter turns LPT1 or
 * LPT2 into an output channel on a device file or a CUPS queue, Put hands over the text, and Close
 * reports whether the job went through. The PrinterQueues tests send jobs through a private CUPS
 * daemon and compare what it captured. The PrinterDevice tests use files, a FIFO and small shell
 * scripts for lp and lpstat instead. Several tests change environment variables, which belong to
 * the whole process and so reach later tests unless they are put back.
 */
#include "platform/sys/printer.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/private_cups.hpp"
#include "support/temp_dir.hpp"

namespace perfo::sys {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::RunTool;
using test::TempDir;
using test::WriteFile;
using Clock = std::chrono::steady_clock;

// A design-data report as the printer gets it: CR LF lines, empty lines,
// the underline and inch marks, no form feed at the end.
std::string ReportText() {
  std::string text;
  for (const char* line :
       {"                     Perfograph Tubesheet Design Data", "",
        "Date: 12-22-2026                                               Time: 14:05:09", "",
        "FileName: /home/u/JOB.PFG",
        "____________________________________________________________________________", "",
        "TEMA CLASS: R", "", "TubeSheet OutSide Diameter:  32.5 \"", "",
        "( 16 ) .75 \" Diameter Bolt Holes on a  30 \"Diameter Bolt Circle", "",
        "Pattern IS NOT offset", "", "Tube Pattern Started ON C/L"}) {
    text += line;
    text += "\r\n";
  }
  return text;
}

// A coordinate listing long enough to pass the channel's buffer and a pipe's
// capacity several times over.
std::string ListingText() {
  std::string text;
  // A line takes 18 to 20 bytes, so the 4000 make 72,000 to 80,000 bytes. The two numbers repeat
  // as a pair only after 37 * 23 = 851 lines, so lost or swapped neighbours show up in a
  // comparison.
  for (int i = 0; i < 4000; ++i) {
    text += ' ';
    text += std::to_string(i % 37);
    text += ".0625 ,-";
    text += std::to_string(i % 23);
    text += ".125 \r\n";
  }
  return text;
}

// Counts line feeds, so a last line without one is not counted.
std::size_t Lines(const std::string& text) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The status of Close is the only result the tests get from a job, so a fault met while the text
// is written has to be reported there.
Status Print(OutputChannel& out, const std::string& text) {
  out.Put(text);
  return out.Close();
}

// A stand-in for a CUPS program.
void WriteScript(const std::string& path, const std::string& body) {
  // The first line lets the file be started by its path alone, once it has the execute permission.
  // The body brings its own line ends.
  WriteFile(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
}

// Printing through queues of a private CUPS daemon.
class PrinterQueues : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, so a machine without a usable CUPS daemon
  // reports these tests as skipped and not as failed.
  void SetUp() override {
    if (!cups_.ready()) GTEST_SKIP() << cups_.reason();
  }
  // A failing ASSERT leaves only this helper. The test is marked as failed, but its body goes on.
  void AddCaptureQueue(const std::string& name) {
    ASSERT_TRUE(cups_.AddCaptureQueue(name)) << name;
  }
  void MakeDefault(const std::string& name) { ASSERT_TRUE(cups_.MakeDefault(name)) << name; }
  std::optional<std::string> WaitForJob(const std::string& queue) {
    return cups_.WaitForJob(queue);
  }

  TempDir dir_;
  test::PrivateCups cups_;
  // No parallel-port devices, whatever the machine has.
  PrinterSetup setup_{.lpt1Device = "", .lpt2Device = ""};
};

TEST_F(PrinterQueues, PortsReachTheirQueuesByteForByte) {
  // alpha catches a wrong choice: it is neither the default nor named LPT2, so no job may arrive
  // there.
  AddCaptureQueue("alpha");
  AddCaptureQueue("LPT2");
  AddCaptureQueue("zulu");
  MakeDefault("zulu");
  struct Case {
    const char* port;
    std::string text;
    const char* queue;
  };
  const Case cases[] = {
      {"LPT1", ReportText(), "zulu"},
      {"LPT2", ListingText(), "LPT2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    auto out = OpenPrinter(c.port, setup_);
    ASSERT_TRUE(out.has_value()) << ErrorText(out.error());
    ASSERT_TRUE(Print(**out, c.text).has_value());
    const std::optional<std::string> arrived = WaitForJob(c.queue);
    ASSERT_TRUE(arrived.has_value()) << "no job arrived at " << c.queue;
    EXPECT_EQ(*arrived, c.text);
    // Neither text holds a form feed, so one found here was added on the way.
    EXPECT_EQ(arrived->find('\f'), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(cups_.Captured("alpha")));
}

TEST_F(PrinterQueues, Lpt2IsSecondListedUntilADestinationIsNamedLpt2) {
  AddCaptureQueue("alpha");
  AddCaptureQueue("bravo");
  AddCaptureQueue("charlie");
  // The default is the third queue, so a job in bravo shows that LPT2 goes by the place in the
  // list and not by the default.
  MakeDefault("charlie");
  auto second = OpenPrinter("LPT2", setup_);
  ASSERT_TRUE(second.has_value()) << ErrorText(second.error());
  ASSERT_TRUE(Print(**second, ReportText()).has_value());
  EXPECT_EQ(WaitForJob("bravo"), ReportText());

  // A class named LPT2 holding the queue of one's choice takes LPT2 there.
  ASSERT_EQ(RunTool({"lpadmin", "-p", "alpha", "-c", "LPT2"}), 0);
  // A class passes jobs on only while it is enabled, and takes them only while it accepts. Both
  // are set here so that the job can get through to alpha.
  ASSERT_EQ(RunTool({"cupsenable", "LPT2"}), 0);
  ASSERT_EQ(RunTool({"cupsaccept", "LPT2"}), 0);
  // The same setup_ now has to lead to another queue, so the destination must be looked up at each
  // open and not remembered from the first one.
  auto chosen = OpenPrinter("LPT2", setup_);
  ASSERT_TRUE(chosen.has_value()) << ErrorText(chosen.error());
  ASSERT_TRUE(Print(**chosen, ListingText()).has_value());
  EXPECT_EQ(WaitForJob("alpha"), ListingText());
}

// LPDEST is the user's own choice of destination for the CUPS programs and ranks above the default
// of the server. The job must therefore reach bravo although alpha is the server's default.
TEST_F(PrinterQueues, Lpt1FollowsTheUsersDefault) {
  AddCaptureQueue("alpha");
  AddCaptureQueue("bravo");
  MakeDefault("alpha");
  ::setenv("LPDEST", "bravo", 1);
  auto out = OpenPrinter("LPT1", setup_);
  ASSERT_TRUE(out.has_value()) << ErrorText(out.error());
  // The status is checked only after LPDEST is unset, so a failed print does not leave the
  // variable behind.
  const Status printed = Print(**out, ReportText());
  ::unsetenv("LPDEST");
  ASSERT_TRUE(printed.has_value());
  EXPECT_EQ(WaitForJob("bravo"), ReportText());
  EXPECT_FALSE(fs::exists(cups_.Captured("alpha")));
}

TEST_F(PrinterQueues, PortsLeadingNowhereAreDeviceFaults) {
  // No destination at all.
  for (const char* port : {"LPT1", "LPT2"}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(OpenPrinter(port, setup_).error(), ErrorCode::DeviceFault);
  }
  // One destination, not the default: no LPT1, no second one for LPT2.
  AddCaptureQueue("alpha");
  for (const char* port : {"LPT1", "LPT2"}) {
    SCOPED_TRACE(port);
    EXPECT_EQ(OpenPrinter(port, setup_).error(), ErrorCode::DeviceFault);
  }
  // With alpha as the default LPT1 could be opened. The next two checks each take away one thing
  // it needs: first the lpstat program, then the scheduler.
  MakeDefault("alpha");
  const PrinterSetup noLpstat{.lpt1Device = "", .lpstatProgram = "/nonexistent/lpstat"};
  EXPECT_EQ(OpenPrinter("LPT1", noLpstat).error(), ErrorCode::DeviceFault);
  ::setenv("CUPS_SERVER", (dir_ / "none.sock").c_str(), 1);
  // CUPS_SERVER now names a socket that does not exist, so lpstat can be started but gets no
  // answer from a scheduler.
  EXPECT_EQ(OpenPrinter("LPT1", setup_).error(), ErrorCode::DeviceFault);
  ::setenv("CUPS_SERVER", cups_.socket().c_str(), 1);
  // With the scheduler in reach again, the default queue is LPT1.
  EXPECT_TRUE(OpenPrinter("LPT1", setup_).has_value());
  // An unknown port name is a bad file name. DeviceFault is kept for known ports that lead
  // nowhere.
  EXPECT_EQ(OpenPrinter("LPT3", setup_).error(), ErrorCode::BadFileName);
}

TEST_F(PrinterQueues, DefaultQueueFoundWhateverTheLanguage) {
  AddCaptureQueue("alpha");
  MakeDefault("alpha");
  // CUPS translates its messages ("systemvoreingestelltes Ziel: alpha").
  const char* lang = std::getenv("LANG");
  // The value is copied because the pointer from getenv may not stay valid once setenv changes the
  // variable.
  const std::optional<std::string> oldLang = lang ? std::optional<std::string>(lang) : std::nullopt;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) ::setenv(name, "de_DE.UTF-8", 1);
  ::setenv("LANGUAGE", "de", 1);
  auto out = OpenPrinter("LPT1", setup_);
  // Only the open runs with the German settings. They are removed before the first ASSERT, since a
  // failing one would leave the body and skip the clean-up.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}) ::unsetenv(name);
  if (oldLang) {
    ::setenv("LANG", oldLang->c_str(), 1);
  } else {
    ::unsetenv("LANG");
  }
  ASSERT_TRUE(out.has_value()) << ErrorText(out.error());
  ASSERT_TRUE(Print(**out, ReportText()).has_value());
  EXPECT_EQ(WaitForJob("alpha"), ReportText());
}

TEST_F(PrinterQueues, RefusedJobFailsTheClose) {
  AddCaptureQueue("alpha");
  MakeDefault("alpha");
  struct Case {
    const char* name;
    PrinterSetup setup;
    const char* command;
  };
  const Case cases[] = {
      {"queue not accepting jobs", setup_, "cupsreject"},
      {"lp missing", {.lpt1Device = "", .lpProgram = "/nonexistent/lp"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue is closed for the first case only and accepts again after it. The second case thus
    // meets a working queue, and its fault can come only from the missing lp.
    if (c.command != nullptr) {
      ASSERT_EQ(RunTool({c.command, "alpha"}), 0);
    }
    // Opening succeeds in both cases, as a refusal shows only when the job is handed over.
    auto out = OpenPrinter("LPT1", c.setup);
    ASSERT_TRUE(out.has_value()) << ErrorText(out.error());
    EXPECT_EQ(Print(**out, ReportText()).error(), ErrorCode::DeviceFault);
    if (c.command != nullptr) {
      ASSERT_EQ(RunTool({"cupsaccept", "alpha"}), 0);
    }
  }
  EXPECT_FALSE(fs::exists(cups_.Captured("alpha")));
}

TEST_F(PrinterQueues, AbandonedOrEmptyJobPrintsNothing) {
  AddCaptureQueue("alpha");
  MakeDefault("alpha");
  {
    // Leaving this block destroys the channel without a Close. The whole listing was put by then,
    // and still none of it may be printed.
    auto out = OpenPrinter("LPT1", setup_);
    ASSERT_TRUE(out.has_value());
    (*out)->Put(ListingText());
  }
  auto failed = OpenPrinter("LPT1", setup_);
  ASSERT_TRUE(failed.has_value());
  (*failed)->Put(ReportText());
  (*failed)->Fail(ErrorCode::InputPastEnd);
  // Close returns the very error given to Fail, not a general device fault, so the caller learns
  // why the job was dropped.
  EXPECT_EQ((*failed)->Close().error(), ErrorCode::InputPastEnd);
  // An empty listing prints nothing and is no fault.
  auto empty = OpenPrinter("LPT1", setup_);
  ASSERT_TRUE(empty.has_value());
  EXPECT_TRUE((*empty)->Close().has_value());
  // A job printed afterwards is the only one that arrives.
  auto last = OpenPrinter("LPT1", setup_);
  ASSERT_TRUE(last.has_value());
  ASSERT_TRUE(Print(**last, "last\r\n").has_value());
  EXPECT_EQ(WaitForJob("alpha"), "last\r\n");
  // One line stands for the last job alone. A job wrongly sent by one of the three channels before
  // would have been queued ahead of it and raised the count.
  EXPECT_EQ(Lines(ReadFile(cups_.Captured("alpha") + ".jobs")), 1);
}

TEST_F(PrinterQueues, CupsPdfQueueMakesAPdf) {
  ASSERT_TRUE(cups_.AddPdfQueue("PDF")) << "cups-pdf (printer-driver-cups-pdf) missing?";
  MakeDefault("PDF");
  const std::string pdfDir = cups_.PdfFolder();
  auto out = OpenPrinter("LPT1", setup_);
  ASSERT_TRUE(out.has_value()) << ErrorText(out.error());
  ASSERT_TRUE(Print(**out, ReportText()).has_value());
  // The job is done once a whole PDF, up to its end marker, is there.
  std::string pdf;
  std::string bytes;
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    std::error_code ec;
    // The folder may not exist yet. With the error code the iterator then starts at its end
    // instead of throwing, and the loop tries again 50 ms later.
    for (const auto& e : fs::recursive_directory_iterator(pdfDir, ec)) {
      if (e.path().extension() == ".pdf") pdf = e.path().string();
    }
    if (!pdf.empty()) {
      bytes = ReadFile(pdf);
      // Only the last 16 bytes are searched: a file of 1000 bytes is read from 984 on. A file of
      // 16 bytes or fewer is searched from 0, because the unsigned subtraction would wrap below
      // zero.
      if (bytes.find("%%EOF", bytes.size() > 16 ? bytes.size() - 16 : 0) != std::string::npos)
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(pdf.empty()) << "no PDF arrived in " << pdfDir;
  EXPECT_TRUE(bytes.starts_with("%PDF-")) << bytes.substr(0, 16);
  EXPECT_GT(bytes.size(), 1000u);
}

// The device paths need neither root nor a scheduler.
TEST(PrinterDevice, PresentDeviceIsWrittenInPlace) {
  TempDir dir;
  // A plain file can take the place of the device. It only has to exist for LPT1 to be written
  // there.
  WriteFile(dir / "lp0", "");
  const PrinterSetup setup{.lpt1Device = dir / "lp0", .lpt2Device = dir / "lp1"};
  auto out = OpenPrinter("LPT1", setup);
  ASSERT_TRUE(out.has_value()) << ErrorText(out.error());
  ASSERT_TRUE(Print(**out, ListingText()).has_value());
  EXPECT_EQ(ReadFile(dir / "lp0"), ListingText());
}

TEST(PrinterDevice, ClosedPipeIsDeviceFaultNotSignal) {
  TempDir dir;
  // A device whose reader goes away: the write meets a closed pipe.
  ASSERT_EQ(::mkfifo((dir / "lp0").c_str(), 0600), 0);
  // A reader has to be there when the FIFO is opened for writing, or that open would wait or fail.
  // O_NONBLOCK lets this open return at once although there is no writer yet.
  const int reader = ::open((dir / "lp0").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  auto device = OpenPrinter("LPT1", {.lpt1Device = dir / "lp0"});
  ::close(reader);
  ASSERT_TRUE(device.has_value()) << ErrorText(device.error());
  EXPECT_EQ(Print(**device, ReportText()).error(), ErrorCode::DeviceFault);

  // An lp that goes away without reading its input, or dies.
  WriteScript(dir / "lpstat", "echo alpha; echo bravo\n");
  // This lp reports success, so the fault has to come from the unread input. The listing is larger
  // than the 64 KiB a Linux pipe holds by default, so it cannot all disappear into the pipe
  // unnoticed.
  WriteScript(dir / "lp-exits", "exit 0\n");
  // This one reads the whole job first, so every write succeeds and only the way the process ended
  // tells of the fault.
  WriteScript(dir / "lp-dies", "cat >/dev/null; kill -9 $$\n");
  for (const char* lp : {"lp-exits", "lp-dies"}) {
    SCOPED_TRACE(lp);
    const PrinterSetup setup{
        .lpt2Device = "", .lpProgram = dir / lp, .lpstatProgram = dir / "lpstat"};
    auto queue = OpenPrinter("LPT2", setup);
    ASSERT_TRUE(queue.has_value()) << ErrorText(queue.error());
    EXPECT_EQ(Print(**queue, ListingText()).error(), ErrorCode::DeviceFault);
  }
  sigset_t pending;
  // Getting here shows that no SIGPIPE ended the process. The pending set shows that none was
  // merely blocked and left to strike later.
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(PrinterDevice, LpGetsTheJobOnItsInputWithTheDestination) {
  TempDir dir;
  WriteScript(dir / "lpstat", "echo alpha; echo bravo; echo charlie\n");
  // The quoted "$@" puts each argument on a line of its own, so a title with a space stays one
  // line. The names are appended to path() directly, so it has to end in a slash.
  WriteScript(dir / "lp", "printf '%s\\n' \"$@\" > \"" + dir.path() + "args\"; cat > \"" +
                              dir.path() + "job\"\n");
  // The device file does not exist, which sends LPT2 on to the second destination that lpstat
  // lists, bravo.
  const PrinterSetup setup{.lpt2Device = dir / "absent",
                           .lpProgram = dir / "lp",
                           .lpstatProgram = dir / "lpstat",
                           .jobTitle = "Job title"};
  auto out = OpenPrinter("LPT2", setup);
  ASSERT_TRUE(out.has_value()) << ErrorText(out.error());
  ASSERT_TRUE(Print(**out, ListingText()).has_value());
  EXPECT_EQ(ReadFile(dir / "job"), ListingText());
  // The comparison is exact, so the order of the options counts too: -s keeps lp quiet, -t gives
  // the title and -d the destination.
  EXPECT_EQ(ReadFile(dir / "args"), "-s\n-t\nJob title\n-d\nbravo\n");
}

// Whether the process whose id a stand-in wrote to a file is gone (a
// stand-in ended before it wrote its id is gone too).
bool Ended(const std::string& pidFile) {
  const std::string text = ReadFile(pidFile);
  if (text.empty()) return true;
  const pid_t pid = static_cast<pid_t>(std::stol(text));
  // Signal 0 only asks whether the process exists. An ended child that nobody has waited for still
  // exists, so this also demands that the helper was reaped.
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

// A CUPS program that never finishes makes the job a device fault once its
// time limit has passed, and it is ended with what it started.
TEST(PrinterDevice, HungHelperIsADeviceFaultAndIsEnded) {
  TempDir dir;
  const std::string pid = dir / "pid";
  // The stand-ins start a child that would keep them alive (and a pipe
  // open) for ever.
  const std::string hang = "echo $$ > \"" + pid + "\"; sleep 600 & wait\n";
  WriteScript(dir / "lpstat-hangs", hang);
  WriteScript(dir / "lpstat", "echo alpha; echo bravo\n");
  WriteScript(dir / "lp-reads-nothing", hang);
  WriteScript(dir / "lp-reads-then-hangs", "cat >/dev/null; " + hang);
  struct Case {
    const char* name;
    const char* port;
    const char* lpstat;
    const char* lp;
  };
  // No script named lp is written for the two lpstat cases, as the lookup hangs before an lp is
  // needed.
  const Case cases[] = {
      {"lpstat for the default destination", "LPT1", "lpstat-hangs", "lp"},
      {"lpstat for the second destination", "LPT2", "lpstat-hangs", "lp"},
      {"lp that reads nothing", "LPT2", "lpstat", "lp-reads-nothing"},
      {"lp that reads the job and hangs", "LPT2", "lpstat", "lp-reads-then-hangs"},
  };
  for (const Case& c : cases) {
    // The id of the case before is removed first. It would belong to a process already gone and
    // make Ended true without a look at the new helper.
    SCOPED_TRACE(c.name);
    ::unlink(pid.c_str());
    // A limit of 300 ms keeps the cases short, while the sleep of 600 seconds is far longer than
    // the test would wait.
    const PrinterSetup setup{.lpt1Device = "",
                             .lpt2Device = "",
                             .lpProgram = dir / c.lp,
                             .lpstatProgram = dir / c.lpstat,
                             .helperTimeLimitMs = 300};
    auto out = OpenPrinter(c.port, setup);
    // The fault may come from the open or from the close, so both are brought into one status.
    const Status printed = out ? Print(**out, ListingText()) : Status(Unexpected(out.error()));
    EXPECT_EQ(printed.error(), ErrorCode::DeviceFault);
    EXPECT_TRUE(Ended(pid)) << "the helper is ended";
  }
}

TEST(HelperTimeLimitMs, FromTheEnvironment) {
  struct Case {
    const char* value;  // nullptr: unset
    int ms;
  };
  // The value is in seconds and may have a fraction: "0.25" gives 250 ms. Zero, negative, empty or
  // partly numeric text such as "5s" gives the default of 30000.
  const Case cases[] = {{nullptr, 30000}, {"5", 5000},  {"0.25", 250}, {"", 30000},
                        {"0", 30000},     {"-3", 30000}, {"ten", 30000}, {"5s", 30000}};
  const char* const kName = "PERFOGRAPH_PRINTER_TIMEOUT";
  const char* saved = std::getenv(kName);
  const std::string before = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value != nullptr ? c.value : "unset");
    if (c.value != nullptr) {
      ::setenv(kName, c.value, 1);
    } else {
      ::unsetenv(kName);
    }
    // The variable changes from case to case within one process, so its value must be read at each
    // call.
    EXPECT_EQ(HelperTimeLimitMs(), c.ms);
  }
  if (saved != nullptr) {
    ::setenv(kName, before.c_str(), 1);
  } else {
    ::unsetenv(kName);
  }
}

}  // namespace
}  // namespace perfo::sys
