// The program as Debian users install it: the package that CPack builds, its
// files unpacked into a scratch root (dpkg -x, nothing on the machine
// changes) and run from there; lintian's verdict on the package; the manual
// page against the program's own help; the bash completion.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reliability/child_process.hpp"
#include "support/temp_dir.hpp"
#include "support/vterm_session.hpp"

namespace perfo::test {
namespace {

namespace fs = std::filesystem;

const std::string kSource = PERFO_SOURCE_DIR;
const std::string kManualPage = kSource + "/data/perfograph.1";
const std::string kCompletion = kSource + "/data/perfograph.bash-completion";

// Runs a tool found on PATH.
ChildResult RunTool(std::vector<std::string> args, double timeoutSeconds = 600) {
  args.insert(args.begin(), "/usr/bin/env");
  ChildOptions options;
  options.timeoutSeconds = timeoutSeconds;
  return RunChild(args, options);
}

std::vector<std::string> TextLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// What `perfograph [COMMAND] --help` lists: the commands, the options
// (every name of each: "-o" and "--output") and the positional arguments.
struct Help {
  std::vector<std::string> commands;
  std::vector<std::string> options;
  std::vector<std::string> positionals;
};

Help ReadHelp(const std::string& program, const std::string& command) {
  std::vector<std::string> argv{program};
  if (!command.empty()) argv.push_back(command);
  argv.push_back("--help");
  const ChildResult r = RunChild(argv);
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  Help help;
  std::string section;
  const std::regex heading(R"(^ *([A-Za-z][A-Za-z ]*):$)");
  for (const std::string& line : TextLines(r.out)) {
    std::smatch m;
    if (std::regex_match(line, m, heading)) {
      section = m[1];
      continue;
    }
    if (line.rfind("  ", 0) != 0) continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first.empty()) continue;
    if (section == "Subcommands") {
      help.commands.push_back(first);
    } else if (section == "Options" && first[0] == '-') {
      std::istringstream names(first);
      for (std::string name; std::getline(names, name, ',');) help.options.push_back(name);
    } else if (section == "Positionals") {
      help.positionals.push_back(first);
    }
  }
  return help;
}

// The manual page's source as text: escapes of roff undone ("\-" a hyphen,
// font changes dropped), so that options read as the program writes them.
std::string PlainRoff(std::string text) {
  text = std::regex_replace(text, std::regex(R"(\\f[BIRP])"), "");
  text = std::regex_replace(text, std::regex(R"(\\-)"), "-");
  return text;
}

// The manual page's parts: the text of each ".SH" section, and of each
// ".SS" subsection under COMMANDS keyed by the command its title names.
struct ManualPage {
  std::map<std::string, std::string> sections;
  std::map<std::string, std::string> commands;
};

ManualPage ReadManualPage() {
  ManualPage page;
  std::string* into = nullptr;
  std::string section;
  for (const std::string& raw : TextLines(PlainRoff(ReadFile(kManualPage)))) {
    std::string line = raw;
    std::erase(line, '"');
    if (line.rfind(".SH ", 0) == 0) {
      section = line.substr(4);
      into = &page.sections[section];
      continue;
    }
    if (line.rfind(".SS ", 0) == 0 && section == "COMMANDS") {
      std::istringstream words(line.substr(4));
      std::string program, command;
      words >> program >> command;
      EXPECT_EQ(program, "perfograph") << line;
      into = &page.commands[command];
      *into += line.substr(4) + "\n";
      continue;
    }
    if (into != nullptr) *into += line + "\n";
  }
  return page;
}

bool Mentions(const std::string& text, const std::string& word) {
  // A whole word: not a part of a longer option or name.
  const std::regex whole("(^|[^A-Za-z0-9-])" +
                         std::regex_replace(word, std::regex(R"([.*+?])"), R"(\$&)") +
                         "($|[^A-Za-z0-9-])");
  return std::regex_search(text, whole);
}

TEST(ManualPage, NamesEveryCommandAndOptionOfTheHelp) {
  TempDir dir;
  ManualPage page = ReadManualPage();
  const Help top = ReadHelp(PERFO_PROGRAM, "");
  ASSERT_FALSE(top.commands.empty()) << "no commands in perfograph --help";
  for (const std::string& option : top.options) {
    SCOPED_TRACE(option);
    EXPECT_TRUE(Mentions(page.sections["OPTIONS"], option))
        << "data/perfograph.1 does not name " << option << " under OPTIONS";
  }
  for (const std::string& command : top.commands) {
    SCOPED_TRACE(command);
    const auto described = page.commands.find(command);
    if (described == page.commands.end()) {
      ADD_FAILURE() << "data/perfograph.1 has no block .SS \"perfograph " << command
                    << " ...\" under COMMANDS";
      continue;
    }
    const Help help = ReadHelp(PERFO_PROGRAM, command);
    for (const std::string& option : help.options) {
      if (option == "-h" || option == "--help") continue;  // once, under OPTIONS
      EXPECT_TRUE(Mentions(described->second, option))
          << "data/perfograph.1 does not name " << option << " under perfograph " << command;
    }
    for (const std::string& positional : help.positionals) {
      EXPECT_TRUE(Mentions(described->second, positional))
          << "data/perfograph.1 does not name " << positional << " under perfograph " << command;
    }
  }
  // Nothing described that the program does not have.
  for (const auto& [command, text] : page.commands) {
    EXPECT_TRUE(std::find(top.commands.begin(), top.commands.end(), command) != top.commands.end())
        << "the manual page describes " << command << ", which perfograph --help does not list";
  }
}

TEST(ManualPage, RendersWithoutWarningsInTheUsualSections) {
  if (!HaveProgram("man")) GTEST_SKIP() << "man (man-db) is not installed";
  TempDir dir;
  const ChildResult r = RunTool({"MANWIDTH=80", "man", "--warnings", "-l", kManualPage});
  ASSERT_EQ(r.exitCode, 0) << r.Describe();
  EXPECT_EQ(r.err, "") << "man's warnings";
  for (const char* heading : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "COMMANDS", "KEYS",
                              "FILES", "EXIT STATUS", "ENVIRONMENT", "EXAMPLES"}) {
    EXPECT_NE(r.out.find(std::string("\n") + heading + "\n"), std::string::npos) << heading;
  }
  for (const char* word : {"PERFOGRA.TMP", "TRDATA.TMP", "PATTERN.001", "PATTERN.003", "PFG.HLP",
                           "TERM", "LANG", "LPDEST", "F1", "PgDn"}) {
    EXPECT_NE(r.out.find(word), std::string::npos) << word;
  }
  for (const std::string& line : TextLines(r.out)) {
    EXPECT_LE(line.size(), 80u + 2) << line;  // hyphenation marks are wider in bytes
  }
}

// Runs the completion as bash would for the words typed (the last one being
// completed, "" for a fresh word) and returns what it offers, sorted.
std::vector<std::string> Complete(const std::vector<std::string>& words) {
  std::string script = "source '" + kCompletion + "'\nCOMP_WORDS=(";
  for (const std::string& w : words) script += " '" + w + "'";
  script += " )\nCOMP_CWORD=" + std::to_string(words.size() - 1) +
            "\n_perfograph '" PERFO_PROGRAM
            "' \"${COMP_WORDS[COMP_CWORD]}\" "
            "\"${COMP_WORDS[COMP_CWORD-1]}\"\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
  const ChildResult r = RunChild({"/bin/bash", "-c", script});
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  EXPECT_EQ(r.err, "");
  std::vector<std::string> offered;
  for (const std::string& line : TextLines(r.out))
    if (!line.empty()) offered.push_back(line);
  std::sort(offered.begin(), offered.end());
  return offered;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(BashCompletion, OffersTheCommandsAndTheOptionsOfEach) {
  TempDir dir;
  const Help top = ReadHelp(PERFO_PROGRAM, "");
  EXPECT_EQ(Complete({"perfograph", ""}), Sorted(top.commands));
  EXPECT_EQ(Complete({"perfograph", "--"}), (std::vector<std::string>{"--help", "--version"}));
  for (const std::string& command : top.commands) {
    SCOPED_TRACE(command);
    const std::set<std::string> options = [&] {
      const Help help = ReadHelp(PERFO_PROGRAM, command);
      return std::set<std::string>(help.options.begin(), help.options.end());
    }();
    const std::vector<std::string> offered = Complete({"perfograph", command, "-"});
    EXPECT_EQ(std::set<std::string>(offered.begin(), offered.end()), options);
  }
}

TEST(BashCompletion, OffersFilesOfTheRightKindAndTheChoicesOfAnOption) {
  TempDir dir;
  for (const char* name : {"A.PFG", "b.pfg", "C.DXF", "D.TXT", "E.PNG", "F.STEP"})
    WriteFile(name, "");
  fs::create_directory("SUB");
  struct Case {
    const char* name;
    std::vector<std::string> words;
    std::vector<std::string> offered;
  };
  const Case cases[] = {
      {"a design file", {"perfograph", "calc", ""}, {"A.PFG", "SUB", "b.pfg"}},
      {"a design file begun", {"perfograph", "report", "A"}, {"A.PFG"}},
      {"a drawing", {"perfograph", "dxf", ""}, {"C.DXF", "SUB"}},
      {"a report file: any",
       {"perfograph", "report", "A.PFG", "-o", ""},
       {"A.PFG", "C.DXF", "D.TXT", "E.PNG", "F.STEP", "SUB", "b.pfg"}},
      {"the printer ports", {"perfograph", "report", "A.PFG", "--printer", ""}, {"LPT1", "LPT2"}},
      {"a picture", {"perfograph", "view", "--png", ""}, {"E.PNG", "SUB"}},
      {"the graphics modes", {"perfograph", "view", "--mode", "e"}, {"ega"}},
      {"a STEP file", {"perfograph", "step", ""}, {"F.STEP", "SUB"}},
      {"the STEP file's design",
       {"perfograph", "step", "--thickness", "2", "F.STEP", ""},
       {"A.PFG", "SUB", "b.pfg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Complete(c.words), c.offered);
  }
}

// The README's quick start builds with scripts/run; `cmake --install
// build/release` then needs nothing more. In a build tree configured as
// scripts/run configures it, the targets it builds (the program copied from
// this build, to spare compiling it again) are all that the install takes.
TEST(ScriptsRun, BuildsWhatTheInstallTakes) {
  std::ifstream script(kSource + "/scripts/run");
  const std::string text((std::istreambuf_iterator<char>(script)),
                         std::istreambuf_iterator<char>());
  std::smatch m;
  ASSERT_TRUE(std::regex_search(text, m, std::regex("--target ([a-z_ ]+) >>"))) << text;
  std::vector<std::string> targets;
  std::istringstream names(m[1].str());
  for (std::string t; names >> t;) targets.push_back(t);
  ASSERT_NE(std::find(targets.begin(), targets.end(), "perfograph"), targets.end());
  TempDir dir;
  const std::string build = dir.path() + "build";
  const ChildResult configured =
      RunTool({"cmake", "-S", kSource, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
               "-DPERFO_BUILD_TESTS=OFF", "-DPERFO_BUILD_BENCH=OFF"});
  ASSERT_EQ(configured.exitCode, 0) << configured.Describe();
  for (const std::string& t : targets) {
    if (t == "perfograph") continue;
    const ChildResult built = RunTool({"cmake", "--build", build, "--target", t});
    ASSERT_EQ(built.exitCode, 0) << built.Describe();
  }
  fs::create_directories(build + "/src");
  fs::copy_file(PERFO_PROGRAM, build + "/src/perfograph");
  const std::string prefix = dir.path() + "prefix";
  const ChildResult installed = RunTool({"cmake", "--install", build, "--prefix", prefix});
  ASSERT_EQ(installed.exitCode, 0) << installed.Describe();
  for (const char* file :
       {"bin/perfograph", "share/perfograph/PFG.HLP", "share/man/man1/perfograph.1.gz",
        "share/bash-completion/completions/perfograph"})
    EXPECT_TRUE(fs::exists(prefix + "/" + file)) << file;
}

// The package, built from this build tree by CPack into a directory of the
// test's own.
class DebianPackage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveProgram("dpkg-shlibdeps") || !HaveProgram("file"))
      GTEST_SKIP() << "dpkg-shlibdeps (dpkg-dev) or file is not installed; CPack needs them for "
                      "the package's dependencies";
    ChildOptions slow;
    slow.timeoutSeconds = 1500;
    const ChildResult made = RunChild(
        {PERFO_CPACK, "-G", "DEB", "-B", dir_.path() + "out", "--config", PERFO_CPACK_CONFIG},
        slow);
    ASSERT_EQ(made.exitCode, 0) << made.Describe();
    for (const auto& e : fs::directory_iterator(dir_.path() + "out"))
      if (e.path().extension() == ".deb") deb_ = e.path().string();
    ASSERT_FALSE(deb_.empty()) << made.Describe();
  }

  // A control field, without the line end.
  std::string Field(const std::string& name) {
    const ChildResult r = RunTool({"dpkg-deb", "-f", deb_, name});
    EXPECT_EQ(r.exitCode, 0) << r.Describe();
    return r.out.empty() ? r.out : r.out.substr(0, r.out.size() - 1);
  }

  TempDir dir_;
  std::string deb_;
};

TEST_F(DebianPackage, NamesItselfAndItsDependencies) {
  EXPECT_EQ(fs::path(deb_).filename().string(),
            "perfograph_" PERFO_VERSION "_" + Field("Architecture") + ".deb");
  EXPECT_EQ(Field("Package"), "perfograph");
  EXPECT_EQ(Field("Version"), PERFO_VERSION);
  const ChildResult arch = RunTool({"dpkg", "--print-architecture"});
  EXPECT_EQ(Field("Architecture") + "\n", arch.out);
  // Its bash completion is read by bash-completion, which nothing else
  // pulls in.
  EXPECT_EQ(Field("Recommends"), "bash-completion");
  const std::string depends = Field("Depends");
  for (const char* library : {"libc6", "libncursesw6", "libpng16-16", "libstdc++6", "libcairo2"})
    EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
  const std::vector<std::string> description = TextLines(Field("Description"));
  ASSERT_GT(description.size(), 3u);
  EXPECT_EQ(description[0], "tubesheet layout for shell-and-tube heat exchangers");
  for (const std::string& line : description) EXPECT_LE(line.size(), 80u) << line;
}

TEST_F(DebianPackage, HoldsTheProgramItsDataManualAndCompletionAndNothingElse) {
  const ChildResult listing = RunTool({"dpkg-deb", "-c", deb_});
  ASSERT_EQ(listing.exitCode, 0) << listing.Describe();
  std::set<std::string> files;
  for (const std::string& line : TextLines(listing.out)) {
    if (line.empty() || line[0] == 'd') continue;  // directories
    files.insert(line.substr(line.rfind(' ') + 1));
  }
  const std::set<std::string> expected = {
      "./usr/bin/perfograph",
      "./usr/lib/perfograph/perfograph-step.so",
      "./usr/share/perfograph/PFG.HLP",
      "./usr/share/perfograph/PFGSHELL.TXT",
      "./usr/share/perfograph/PFGDRILL.TXT",
      "./usr/share/perfograph/PFGBAFFL.TXT",
      "./usr/share/man/man1/perfograph.1.gz",
      "./usr/share/bash-completion/completions/perfograph",
      "./usr/share/doc/perfograph/copyright",
      "./usr/share/doc/perfograph/changelog.gz",
  };
  EXPECT_EQ(files, expected);
}

TEST_F(DebianPackage, InstalledProgramRunsAndFindsItsHelp) {
  const std::string root = dir_.path() + "root";
  const ChildResult unpacked = RunTool({"dpkg", "-x", deb_, root});
  ASSERT_EQ(unpacked.exitCode, 0) << unpacked.Describe();
  const std::string program = root + "/usr/bin/perfograph";

  const ChildResult version = RunChild({program, "--version"});
  EXPECT_EQ(version.exitCode, 0) << version.Describe();
  EXPECT_EQ(version.out, "perfograph " PERFO_VERSION "\n");

  // A calculation in a directory of its own gives the layout the build's
  // program gives.
  fs::create_directory(dir_.path() + "work");
  fs::current_path(dir_.path() + "work");
  fs::copy_file(kSource + "/examples/TRIANGLE.PFG", "TRIANGLE.PFG");
  const ChildResult calc = RunChild({program, "calc", "TRIANGLE.PFG"});
  ASSERT_EQ(calc.exitCode, 0) << calc.Describe();
  const std::string installedLayout = ReadFile("PERFOGRA.TMP");
  fs::remove("PERFOGRA.TMP");
  const ChildResult built = RunChild({PERFO_PROGRAM, "calc", "TRIANGLE.PFG"});
  ASSERT_EQ(built.exitCode, 0) << built.Describe();
  EXPECT_EQ(calc.out, built.out);
  EXPECT_TRUE(installedLayout == ReadFile("PERFOGRA.TMP")) << "the same layout";
  fs::remove("PERFOGRA.TMP");

  // F1 shows a topic of the installed help file: a line added to every topic
  // of that copy shows that it is the one found.
  const std::string help = root + "/usr/share/perfograph/PFG.HLP";
  std::string marked;
  for (const std::string& line : TextLines(ReadFile(help))) {
    marked += line + "\n";
    if (line.rfind("@title", 0) == 0) marked += "From the installed help file.\n";
  }
  WriteFile(help, marked);
  VtermSession s;
  ASSERT_TRUE(s.Start({program}));
  ASSERT_TRUE(s.WaitForText("*NoName*")) << s.ScreenText();
  s.PressFunctionKey(1);
  EXPECT_TRUE(s.WaitForText("From the installed help file.")) << s.ScreenText();
  s.PressKey(VTERM_KEY_ESCAPE);
  ASSERT_TRUE(s.WaitUntil([&] { return !s.ScreenContains("installed help"); })) << s.ScreenText();
  s.Alt('f');
  ASSERT_TRUE(s.WaitForText("Exit")) << s.ScreenText();
  s.TypeText("x");
  EXPECT_EQ(s.WaitForExit(), 0);
  fs::current_path(dir_.path());
}

TEST_F(DebianPackage, LintianFindsNoErrors) {
  if (!HaveProgram("lintian")) GTEST_SKIP() << "lintian is not installed";
  const ChildResult r = RunTool({"lintian", "--fail-on", "error", deb_}, 1500);
  EXPECT_EQ(r.exitCode, 0) << r.Describe();
  for (const std::string& line : TextLines(r.out)) EXPECT_NE(line.rfind("E:", 0), 0u) << line;
}

}  // namespace
}  // namespace perfo::test
