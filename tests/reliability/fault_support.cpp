/*
 * Supplies the reliability tests with commands that write files and with ways to make the writing
 * fail. WriteCommands lists each command with its starting files, AvailableWriteCommands drops
 * those the built program lacks, and PrepareFiles writes the files out. RunWithInjectedFault runs
 * a command twice under strace, first to find which call to hit and then to make that call fail.
 * Facts about the program and the system are found out once and kept for the life of the process.
 */
#include "reliability/fault_support.hpp"

#include <sched.h>
#include <sys/mount.h>
#include <sys/personality.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>
#include <utility>

#include "layout/geometry_record.hpp"
#include "platform/sys/text_channel.hpp"
#include "support/temp_dir.hpp"

namespace perfo::test {

std::string FaultWriterPath() { return PERFO_FAULT_WRITER; }
std::string ProgramPath() { return PERFO_PROGRAM; }

bool HaveBatchCommand(const std::string& name) {
  // Each name costs one run of the program. A run that failed or timed out is remembered as false
  // too.
  static std::map<std::string, bool> known;
  auto it = known.find(name);
  if (it != known.end()) return it->second;
  ChildOptions quick;
  quick.timeoutSeconds = 10;
  const ChildResult r = RunChild({ProgramPath(), name, "--help"}, quick);
  // Without the subcommand the parser shows the program's own help instead.
  const bool have = r.exitCode == 0 && r.out.find("perfograph " + name) != std::string::npos;
  known[name] = have;
  return have;
}

std::string ModestDesignText() { return DesignText(ModestDesign()); }

std::string LargeDesignText() { return DesignText(LargeDesign()); }

std::string SmallLayoutText() {
  sys::StringOutput out;
  layout::WriteRecord(out, layout::TubesheetRecord(10));
  layout::WriteRecord(out, layout::CenterLineRecord(0, -5.75, 0, 5.75));
  layout::WriteRecord(out, layout::CenterLineRecord(-5.75, 0, 5.75, 0));
  for (int row = -2; row <= 2; ++row) {
    // Five rows of five holes, 1.25 apart, with both coordinates running from -2.5 to 2.5. Column
    // 2 of row -1, for example, lies at (2.5, -1.25).
    for (int col = -2; col <= 2; ++col) {
      layout::WriteRecord(out, layout::TubeHoleRecord(col * 1.25, row * 1.25, 0.75f));
    }
  }
  layout::WriteRecord(out, layout::OtlRecord(7.5));
  return out.Text();
}

std::vector<std::string> WriteCommand::argv() const {
  std::vector<std::string> v{batch ? ProgramPath() : FaultWriterPath()};
  v.insert(v.end(), args.begin(), args.end());
  return v;
}

bool WriteCommand::Available(std::string* why) const {
  // Only batch commands are looked up, by their first argument, so their args must not be empty.
  // The reason is written only when the answer is false.
  if (!batch || HaveBatchCommand(args.front())) return true;
  *why = "the batch command `" + args.front() + "` is not built yet";
  return false;
}

// Each row holds a label, the arguments, whether the real program or the fault writer runs them,
// the file written, and the files that must exist beforehand. The file written is among those
// files in every row, so a test can tell old contents from new after a failure.
std::vector<WriteCommand> WriteCommands() {
  const std::string design = ModestDesignText();
  const std::string layoutText = SmallLayoutText();
  const std::string oldDesign = "old data file\r\n";
  return {
      {"Save (WriteDataFile)",
       {"save", "JOB.PFG"},
       false,
       "JOB.PFG",
       {{"JOB.PFG", oldDesign}},
       true},
      {"layout file writer",
       {"layout", "3000"},
       false,
       "PERFOGRA.TMP",
       {{"PERFOGRA.TMP", layoutText}},
       true},
      {"calc",
       {"calc", "JOB.PFG", "--yes"},
       true,
       "PERFOGRA.TMP",
       {{"JOB.PFG", design}, {"PERFOGRA.TMP", layoutText}},
       true},
      {"calc --save",
       {"calc", "JOB.PFG", "--yes", "--save"},
       true,
       "JOB.PFG",
       {{"JOB.PFG", design}, {"PERFOGRA.TMP", layoutText}},
       true},
      {"sort", {"sort"}, true, "PERFOGRA.TMP", {{"PERFOGRA.TMP", layoutText}}, false},
      {"dxf",
       {"dxf", "OUT.DXF", "--force"},
       true,
       "OUT.DXF",
       {{"PERFOGRA.TMP", layoutText}, {"OUT.DXF", "old drawing\r\n"}},
       false},
      {"xy",
       {"xy", "OUT.TXT", "--force"},
       true,
       "OUT.TXT",
       {{"PERFOGRA.TMP", layoutText}, {"OUT.TXT", "old listing\r\n"}},
       false},
      {"report",
       {"report", "JOB.PFG", "-o", "REPORT.TXT"},
       true,
       "REPORT.TXT",
       {{"JOB.PFG", design}, {"PERFOGRA.TMP", layoutText}, {"REPORT.TXT", "old report\r\n"}},
       false},
      {"view --png",
       {"view", "--png", "OUT.PNG", "JOB.PFG"},
       true,
       "OUT.PNG",
       {{"JOB.PFG", design}, {"PERFOGRA.TMP", layoutText}, {"OUT.PNG", "old picture"}},
       false},
  };
}

std::vector<WriteCommand> AvailableWriteCommands() {
  std::vector<WriteCommand> available;
  for (WriteCommand& c : WriteCommands()) {
    std::string why;
    if (c.Available(&why)) {
      // The loop runs over a temporary list, so its entries can be moved out instead of copied.
      available.push_back(std::move(c));
    } else {
      // Printed so that a run with fewer commands does not pass for a full one.
      std::printf("[ skipped  ] %s: %s\n", c.name.c_str(), why.c_str());
    }
  }
  return available;
}

void PrepareFiles(const WriteCommand& command) {
  for (const auto& [name, bytes] : command.files) WriteFile(name, bytes);
}

bool StraceWorks() {
  // Finding strace is not enough, since a system may forbid tracing; a trial run on /bin/true
  // settles it.
  static const bool works =
      HaveProgram("strace") &&
      RunChild({"/usr/bin/strace", "-qq", "-o", "/dev/null", "--", "/bin/true"}).exitCode == 0;
  return works;
}

// Builds a regular expression for a temporary file's name. OUT.DXF gives one that matches
// ".OUT.DXF.1A2B3C4D.tmp". Only dots are escaped, so the target must hold no other character with
// a meaning in a regular expression.
std::string TemporaryPattern(const std::string& target) {
  std::string escaped;
  for (char c : target) {
    if (c == '.')
      escaped += "\\.";
    else
      escaped += c;
  }
  return "\\." + escaped + "\\.[A-Z0-9]{8}\\.tmp";
}

ChildResult RunWithInjectedFault(const std::vector<std::string>& argv, const std::string& syscall,
                                 const std::string& pattern, const std::string& error, bool* found,
                                 const std::function<void()>& reset, const ChildOptions& options) {
  ChildOptions traced = options;
  // The leak check cannot work in a traced process and would fail the run by itself.
  traced.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
  *found = false;
  // The address sanitizer reads its memory map in pieces that follow the
  // address layout, so the number of reads before the aimed one changes from
  // run to run. With the layout fixed (where the system allows it; children
  // inherit it) the dry run and the injected run make the same calls.
  static const bool fixedLayout = [] {
    // This argument asks for the current personality without changing it. The flag is then added
    // to it and stays set for the whole test process.
    const int current = ::personality(0xffffffff);
    return current != -1 && ::personality(static_cast<unsigned long>(current) | ADDR_NO_RANDOMIZE) != -1;
  }();
  (void)fixedLayout;

  // mkstemp replaces the X's in place, so the name has to be a writable array.
  char logName[] = "/tmp/perfo-strace-XXXXXX";
  const int logFd = ::mkstemp(logName);
  if (logFd < 0) return {};
  ::close(logFd);
  // -f follows child processes, and -y prints the path beside each descriptor, so the pattern can
  // match a file name even in calls that take only a descriptor.
  std::vector<std::string> dry{"/usr/bin/strace",  "-f", "-qq", "-y", "-o", logName, "-e",
                               "trace=" + syscall, "--"};
  dry.insert(dry.end(), argv.begin(), argv.end());
  const ChildResult dryRun = RunChild(dry, traced);
  std::ifstream log(logName);
  const std::regex wanted(pattern);
  std::string line;
  int index = 0;
  int when = 0;
  while (std::getline(log, line)) {
    // With several processes strace may split one call into an unfinished and a resumed line.
    // Skipping the second keeps the count at one for each call.
    if (line.find("resumed>") != std::string::npos) continue;
    if (line.find(syscall + "(") == std::string::npos) continue;
    ++index;
    // The first match decides. If it is the third call logged, when becomes 3; if nothing matches
    // it stays 0.
    if (std::regex_search(line, wanted)) {
      when = index;
      break;
    }
  }
  ::unlink(logName);
  // The dry run did its work for real, so reset has to put the starting files back before the
  // second run. It is called even when nothing matched, so it must not be empty.
  reset();
  if (when == 0) return dryRun;
  *found = true;
  // For a write that is to fail as the third call with a full disk, the option reads
  // "inject=write:error=ENOSPC:when=3". The other calls go through as usual.
  std::vector<std::string> run{
      "/usr/bin/strace",
      "-f",
      "-qq",
      "-o",
      "/dev/null",
      "-e",
      "trace=" + syscall,
      "-e",
      "inject=" + syscall + ":error=" + error + ":when=" + std::to_string(when),
      "--"};
  run.insert(run.end(), argv.begin(), argv.end());
  return RunChild(run, traced);
}

bool EnterPrivateMountNamespace(std::string* why) {
  // Leaving the shared namespace lasts for the rest of the process, so it is tried once and later
  // calls repeat the first answer and reason.
  static int state = 0;  // 0 not tried, 1 in one, -1 impossible
  static std::string reason;
  if (state == 0) {
    if (::geteuid() != 0) {
      state = -1;
      reason = "not root";
    } else if (::unshare(CLONE_NEWNS) != 0) {
      state = -1;
      reason = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
    } else if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      state = -1;
      reason = std::string("making mounts private: ") + std::strerror(errno);
    } else {
      // Mounts are now private down the whole tree, so what a test mounts does not spread to the
      // rest of the system.
      state = 1;
    }
  }
  if (state < 0) *why = reason;
  return state > 0;
}

}  // namespace perfo::test
