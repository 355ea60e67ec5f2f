#include "cli/cli.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "cli/commands.hpp"
#include "platform/sys/files.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/printable.hpp"

namespace perfo::cli {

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

}  // namespace

int RunBatch(int argc, char** argv) {
  CLI::App app{"Perfograph: tubesheet layout for shell-and-tube heat exchangers.\n"
               "Without a command, starts the interactive program.",
               "perfograph"};
  app.require_subcommand(1);
  app.set_version_flag("--version", "perfograph " PERFO_VERSION,
                       "Print the program's name and version and exit");
  int exitCode = kExitDone;
  AddCalcCommand(app, exitCode);
  AddOutputCommands(app, exitCode);
  AddViewCommand(app, exitCode);
  AddPassesCommand(app, exitCode);
  AddBundleCommand(app, exitCode);
  AddTubesheetCommand(app, exitCode);
  AddShopCommands(app, exitCode);
  AddSizingCommands(app, exitCode);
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
