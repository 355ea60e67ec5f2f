// Hostile files under the names the batch commands use: write-protected
// files, links and pipes planted under the fixed work-file names, devices
// and endless inputs, layout files that hold no layout, designs beyond the
// single range, unreadable design values and file names with control
// characters. Each command ends in a clear error (or its correct result),
// promptly, and leaves every file it was not asked to write as it was.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/sys/files.hpp"
#include "reliability/fault_support.hpp"
#include "support/temp_dir.hpp"

namespace perfo::test {
namespace {

std::vector<std::string> Argv(const std::vector<std::string>& args) {
  std::vector<std::string> argv{ProgramPath()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

struct Identity {
  ino_t inode = 0;
  nlink_t links = 0;
  mode_t mode = 0;
  bool operator==(const Identity&) const = default;
};
Identity IdentityOf(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {st.st_ino, st.st_nlink, st.st_mode};
}

// Every file of the directory, by name: its bytes (regular files only) and
// what stands under the name.
struct Snapshot {
  std::vector<std::string> names;
  std::vector<std::string> bytes;
  std::vector<Identity> identities;
  bool operator==(const Snapshot&) const = default;
};
Snapshot Take(const std::vector<std::string>& except) {
  Snapshot s;
  for (const std::string& n : DirectoryNames(".")) {
    if (std::find(except.begin(), except.end(), n) != except.end()) continue;
    s.names.push_back(n);
    s.identities.push_back(IdentityOf(n));
    s.bytes.push_back(sys::RegularFileExists(n) ? ReadFile(n) : std::string());
  }
  return s;
}

void Link(const char* from, const char* to) { ASSERT_EQ(::link(from, to), 0) << to; }
void Fifo(const char* name) { ASSERT_EQ(::mkfifo(name, 0600), 0) << name; }
void Symlink(const char* target, const char* name) {
  ASSERT_EQ(::symlink(target, name), 0) << name;
}

struct Case {
  const char* name;
  std::function<void()> plant;          // after JOB.PFG, PERFOGRA.TMP and KEEP are written
  std::vector<std::string> args;        // after the program
  int exitCode;
  const char* message;                  // a part of standard error
  std::vector<std::string> written;     // the files the command may change
};

// The names a command may write, besides the layout a calculation writes.
void RunCase(const Case& c) {
  SCOPED_TRACE(c.name);
  TempDir dir;
  WriteFile("JOB.PFG", ModestDesignText());
  WriteFile("PERFOGRA.TMP", SmallLayoutText());
  WriteFile("KEEP", "precious\n");
  c.plant();
  const Snapshot before = Take(c.written);
  ChildOptions options;
  options.timeoutSeconds = 20;
  const ChildResult r = RunChild(Argv(c.args), options);
  EXPECT_FALSE(r.timedOut) << r.Describe();
  EXPECT_EQ(r.exitCode, c.exitCode) << r.Describe();
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.Describe();
  EXPECT_TRUE(Take(c.written) == before) << "nothing else changed, nothing left: " << r.Describe();
  EXPECT_EQ(ReadFile("KEEP"), "precious\n");
}

const std::vector<std::string> kLayoutCommands[] = {
    {"dxf", "OUT.DXF"}, {"xy", "OUT.TXT"}, {"sort"}, {"view", "--png", "OUT.PNG"},
    {"report", "JOB.PFG", "-o", "OUT.RPT"}, {"drill", "OUT.NGC"}, {"estimate"},
    {"csv", "OUT.CSV"}, {"svg", "OUT.SVG"}, {"passes"}};

// A link or pipe planted under a fixed work-file name is never written
// through, opened or removed.
TEST(HostileFiles, PlantedLinksAndPipesUnderTheWorkFileNames) {
  if (!HaveBatchCommand("sort")) GTEST_SKIP() << "the batch commands are not built yet";
  const std::vector<std::string> calc = {"calc", "JOB.PFG", "--no"};
  std::vector<Case> cases = {
      {"hard link under TRDATA.TMP", [] { Link("KEEP", "TRDATA.TMP"); }, calc, 1, "TRDATA.TMP", {}},
      {"FIFO under TRDATA.TMP", [] { Fifo("TRDATA.TMP"); }, calc, 1, "TRDATA.TMP", {}},
      {"link to a device under TRDATA.TMP", [] { Symlink("/dev/zero", "TRDATA.TMP"); }, calc, 1,
       "TRDATA.TMP", {}},
  };
  for (const char* name : {"PATTERN.001", "PATTERN.002", "PATTERN.003"}) {
    cases.push_back({"hard link under a sort file", [name] { Link("KEEP", name); }, {"sort"}, 1,
                     name, {}});
    cases.push_back({"FIFO under a sort file", [name] { Fifo(name); }, {"sort"}, 1, name, {}});
  }
  for (const Case& c : cases) RunCase(c);
}

// A device, a pipe or an endless item in place of a design or a layout is
// refused with its error number.
TEST(HostileFiles, DevicesPipesAndEndlessInputs) {
  if (!HaveBatchCommand("sort")) GTEST_SKIP() << "the batch commands are not built yet";
  const auto replace = [](const char* name, std::function<void()> plant) {
    return [name, plant] {
      ::unlink(name);
      plant();
    };
  };
  const std::string endlessNumber(100000, '9');
  const std::string endlessKeyword(100000, 'K');
  std::vector<Case> cases = {
      {"design linked to /dev/zero", replace("JOB.PFG", [] { Symlink("/dev/zero", "JOB.PFG"); }),
       {"calc", "JOB.PFG", "--no"}, 1, "ERROR (75): Path/File Access Error", {}},
      {"design a FIFO", replace("JOB.PFG", [] { Fifo("JOB.PFG"); }), {"calc", "JOB.PFG", "--no"},
       1, "ERROR (75): Path/File Access Error", {}},
      {"design one endless item",
       replace("JOB.PFG", [&] { WriteFile("JOB.PFG", endlessNumber); }),
       {"calc", "JOB.PFG", "--no"}, 1,
       "ERROR (23): Line Buffer Overflow (design value 1 of 21, TemaClass)", {}},
  };
  for (const std::vector<std::string>& command : kLayoutCommands) {
    cases.push_back({"layout linked to /dev/zero",
                     replace("PERFOGRA.TMP", [] { Symlink("/dev/zero", "PERFOGRA.TMP"); }), command,
                     1, "ERROR (75): Path/File Access Error", {}});
    cases.push_back({"layout a FIFO", replace("PERFOGRA.TMP", [] { Fifo("PERFOGRA.TMP"); }),
                     command, 1, "ERROR (75): Path/File Access Error", {}});
    cases.push_back({"layout one endless keyword",
                     replace("PERFOGRA.TMP", [&] { WriteFile("PERFOGRA.TMP", endlessKeyword); }),
                     command, 1, "ERROR (23): Line Buffer Overflow", {}});
    cases.push_back({"layout of 200,000 commas",
                     replace("PERFOGRA.TMP",
                             [] { WriteFile("PERFOGRA.TMP", std::string(200000, ',')); }),
                     command, 1, "PERFOGRA.TMP: the layout file holds no layout", {}});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.front());
    RunCase(c);
  }
}

// A write-protected file is not replaced behind its protection, by any
// command: Permission Denied, the file as it was. Run as a user without
// root's rights (root may replace anything).
TEST(HostileFiles, WriteProtectedFilesStay) {
  if (!HaveBatchCommand("sort")) GTEST_SKIP() << "the batch commands are not built yet";
  ChildOptions user;
  if (::geteuid() == 0) {
    user.asUser = true;
    if (RunChild({"/bin/true"}, user).exitCode != 0)
      GTEST_SKIP() << "cannot switch to the user nobody here";
    const ChildResult started = RunChild({ProgramPath(), "--version"}, user);
    if (started.exitCode != 0)
      GTEST_SKIP() << "the user nobody cannot start " << ProgramPath()
                   << " (a directory on its path is closed to other users?): "
                   << started.Describe();
  }
  struct Protected {
    const char* file;
    std::vector<std::string> args;
  };
  const Protected cases[] = {
      {"JOB.PFG", {"calc", "JOB.PFG", "--no", "--save"}},
      {"PERFOGRA.TMP", {"calc", "JOB.PFG", "--no"}},
      {"PERFOGRA.TMP", {"sort"}},
      {"OUT.DXF", {"dxf", "OUT.DXF", "--force"}},
      {"OUT.TXT", {"xy", "OUT.TXT", "--force"}},
      {"OUT.RPT", {"report", "JOB.PFG", "-o", "OUT.RPT"}},
      {"OUT.PNG", {"view", "--png", "OUT.PNG"}},
  };
  for (const Protected& c : cases) {
    SCOPED_TRACE(std::string(c.args.front()) + " with " + c.file + " at mode 0444");
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    // The design itself is written only by calc --save, which writes a
    // layout first: that one may be made.
    const bool layoutMayChange = std::string(c.file) == "JOB.PFG";
    WriteFile("JOB.PFG", ModestDesignText());
    if (!layoutMayChange) WriteFile("PERFOGRA.TMP", SmallLayoutText());
    if (!sys::NameExists(c.file)) WriteFile(c.file, "protected\n");
    for (const std::string& n : DirectoryNames(".")) ::chmod(n.c_str(), 0444);
    const Snapshot before = Take(layoutMayChange ? std::vector<std::string>{"PERFOGRA.TMP"}
                                                 : std::vector<std::string>{});
    const ChildResult r = RunChild(Argv(c.args), user);
    EXPECT_EQ(r.exitCode, 1) << r.Describe();
    EXPECT_NE(r.err.find("ERROR (70): Permission Denied"), std::string::npos) << r.Describe();
    EXPECT_NE(r.err.find(c.file), std::string::npos) << r.Describe();
    EXPECT_TRUE(Take(layoutMayChange ? std::vector<std::string>{"PERFOGRA.TMP"}
                                     : std::vector<std::string>{}) == before)
        << "the protected file and its mode stay, no temporary file is left";
  }
}

// The smaller faults: a tubesheet or bolt circle beyond the single range,
// a design value that cannot be read, a file name with control characters.
TEST(HostileFiles, DesignsThatNoReaderCouldTake) {
  if (!HaveBatchCommand("calc")) GTEST_SKIP() << "the batch commands are not built yet";
  const auto design = [](void (*change)(design::DesignData&)) {
    return [change] {
      design::DesignData d = ModestDesign();
      change(d);
      WriteFile("JOB.PFG", DesignText(d));
    };
  };
  const std::vector<std::string> calc = {"calc", "JOB.PFG", "--no"};
  const std::string shortDesign = [] {
    const std::string full = ModestDesignText();
    return full.substr(0, full.rfind(" 0 \r\n"));  // the last value cut off
  }();
  const Case cases[] = {
      {"tubesheet 1E39", design([](design::DesignData& d) { d.TubesheetOD = 1e39; }), calc, 2,
       "ERROR (6): Overflow", {}},
      {"bolt circle 1E39", design([](design::DesignData& d) { d.BoltCircleDia = 1e39; }), calc, 2,
       "ERROR (6): Overflow", {}},
      {"the last value missing", [&] { WriteFile("JOB.PFG", shortDesign); }, calc, 1,
       "ERROR (62): Input Past End (design value 21 of 21, VerticalLane)", {}},
      {"a bolt-hole count beyond an integer",
       [] {
         std::string text = ModestDesignText();
         const std::size_t third = text.find("\r\n", text.find("\r\n", text.find("\r\n") + 2) + 2);
         text.replace(third + 2, text.find("\r\n", third + 2) - third - 2, " 40000 ");
         WriteFile("JOB.PFG", text);
       },
       calc, 1, "ERROR (6): Overflow (design value 4 of 21, BoltHoleCount)", {}},
  };
  for (const Case& c : cases) RunCase(c);

  // The report shows the data file's name as the messages do.
  TempDir dir;
  const std::string name = "A\r\nTEMA CLASS: C.PFG";
  WriteFile(name, ModestDesignText());
  const ChildResult r = RunChild(Argv({"report", name, "-o", "OUT.RPT"}));
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  const std::vector<std::string> lines = Lines(ReadFile("OUT.RPT"));
  ASSERT_GT(lines.size(), 5u);
  EXPECT_EQ(lines[4], "FileName: A\\x0d\\x0aTEMA CLASS: C.PFG");
}

}  // namespace
}  // namespace perfo::test
