#include "cli/cli.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/printable.hpp"

namespace perfo::cli {

// The line is put together first and written with one call. Only the name goes through Printable;
// the command and the reason are written as given.
void PrintFailure(std::string_view command, std::string_view name, std::string_view reason) {
  std::string line = "perfograph ";
  line += command;
  line += ": ";
  line += sys::Printable(name);
  line += ": ";
  line += reason;
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

void PrintNotices(std::string_view command, const jobs::JobResult& result) {
  for (const jobs::Notice& n : result.notices) PrintFailure(command, n.path, n.text);
}

int PrintLines(std::string_view command, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  if (std::fputs(text.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    PrintFailure(command, "standard output", std::strerror(errno));
    return kExitFileError;
  }
  return kExitDone;
}

int ReportResult(std::string_view command, const jobs::JobResult& r) {
  PrintNotices(command, r);
  if (r) return kExitDone;
  const std::string verb = r.step == design::FailedStep::Read ? "cannot read " : "cannot write ";
  PrintFailure(command, verb + (r.path.empty() ? std::string("the output") : r.path),
               sys::ErrorText(r.error));
  return kExitFileError;
}

bool MayReplace(std::string_view command, const std::string& path, bool force) {
  if (force || !sys::NameExists(path)) return true;
  std::string line = "perfograph ";
  line += command;
  line += ": ";
  line += sys::Printable(path);
  line += " exists; not replaced (use --force to replace it)\n";
  std::fputs(line.c_str(), stderr);
  return false;
}

std::optional<jobs::WorkFiles> ClaimWorkFiles(std::string_view command, bool noWait) {
  sys::SleepingWaiter waiter;
  // A null waiter makes the claim fail at once instead of waiting, so the failure line below can
  // speak of --no-wait.
  jobs::WorkFilesClaim claim = jobs::ClaimWorkFiles(noWait ? nullptr : &waiter);
  if (claim.outcome == jobs::ClaimOutcome::Claimed) return std::move(claim.files);
  PrintFailure(command, layout::kLayoutFileName,
               "another perfograph is working in this directory; not waiting (--no-wait)");
  return std::nullopt;
}

bool LayoutFileHoldsLayout(std::string_view command, const jobs::WorkFiles& files) {
  const sys::Result<bool> holds = jobs::LastLayoutHoldsLayout(files);
  if (holds && *holds) return true;
  // A missing file is the command's to report (the report goes on without).
  if (!holds && holds.error() == sys::ErrorCode::FileNotFound) return true;
  if (!holds) {
    PrintFailure(command, std::string("cannot read ") + layout::kLayoutFileName,
                 sys::ErrorText(holds.error()));
  } else {
    PrintFailure(command, layout::kLayoutFileName, "the layout file holds no layout");
  }
  return false;
}

namespace {

// An empty value ("--feed ''") is no value: refused, rather than taken as
// the option left out.
void RefuseEmptyValues(CLI::App& app) {
  static const CLI::Validator kNotEmpty(
      [](const std::string& value) {
        return value.empty() ? std::string("Value is empty: give one") : std::string();
      },
      "", "not empty");
  for (CLI::Option* option : app.get_options()) {
    if (option->get_type_size() != 0) option->check(kNotEmpty);
  }
  for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) RefuseEmptyValues(*sub);
}

// The registering function of each command file and the commands it adds,
// in the order of the help's list of commands. A new command file adds its
// line here.
struct CommandFile {
  std::string_view names;  // blank-separated
  void (*add)(CLI::App& app, int& exitCode);
};
constexpr CommandFile kCommandFiles[] = {
    {"calc", AddCalcCommand},
    {"dxf xy sort report", AddOutputCommands},
    {"view", AddViewCommand},
    {"passes", AddPassesCommand},
    {"holes", AddHolesCommand},
    {"bundle", AddBundleCommand},
    {"tubesheet", AddTubesheetCommand},
    {"drill estimate csv svg map drawing step", AddShopCommands},
    {"baffle bom", AddBaffleCommands},
    {"maxcount size table", AddSizingCommands},
};

bool Names(std::string_view names, std::string_view command) {
  for (std::size_t at = 0; at <= names.size();) {
    std::size_t end = names.find(' ', at);
    if (end == std::string_view::npos) end = names.size();
    if (names.substr(at, end - at) == command) return true;
    at = end + 1;
  }
  return false;
}

// Registers the commands a line needs: with a command first on the line,
// only its file's (start-up builds no other command's options; the words
// after it are its arguments to the parser either way); with the version
// flag alone, none; otherwise (the help, a name no file adds) every one.
void AddCommands(CLI::App& app, int& exitCode, int argc, char** argv) {
  const std::string_view first = argc > 1 ? argv[1] : "";
  if (argc == 2 && first == "--version") return;
  for (const CommandFile& file : kCommandFiles) {
    if (first.empty() || !Names(file.names, first)) continue;
    file.add(app, exitCode);
    for (const CLI::App* command : app.get_subcommands({}))
      if (command->get_name() == first) return;
    // The file does not add the command the list says: every command then.
    for (CLI::App* command : app.get_subcommands({})) app.remove_subcommand(command);
    break;
  }
  for (const CommandFile& file : kCommandFiles) file.add(app, exitCode);
}

}  // namespace

int RunBatch(int argc, char** argv) {
  CLI::App app{
      "Perfograph: tubesheet layout for shell-and-tube heat exchangers.\n"
      "Without a command, starts the interactive program.",
      "perfograph"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "perfograph " PERFO_VERSION,
                       "Print the program's name and version and exit");
  int exitCode = kExitDone;
  AddCommands(app, exitCode, argc, argv);
  RefuseEmptyValues(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = app.exit(e);
    return code == 0 ? kExitDone : kExitRefused;
  }
  return exitCode;
}

}  // namespace perfo::cli
