// perfograph passes: the tubes per pass of the last calculated layout, with
// their unbalance, from "PERFOGRA.TMP" and its pass file.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "layout/pass_plan.hpp"
#include "platform/sys/error_code.hpp"

namespace perfo::cli {
namespace {

int RunPasses(bool noWait) {
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("passes", noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("passes", *files)) return kExitFileError;
  layout::LayoutPassesFailure failure;
  const layout::LayoutPasses passes = layout::ReadLayoutPasses(failure);
  if (failure.error != sys::ErrorCode::None) {
    PrintFailure("passes", failure.path, "cannot read: " + sys::ErrorText(failure.error));
    return kExitFileError;
  }
  if (!passes.ignored.empty()) {
    const jobs::Notice notice = jobs::IgnoredWorkFile(layout::kPassFileName, passes.ignored);
    PrintFailure("passes", notice.path, notice.text);
  }
  return PrintLines("passes", layout::PassTableLines(passes.table, &passes.plan));
}

}  // namespace

void AddPassesCommand(CLI::App& app, int& exitCode) {
  CLI::App* passes = app.add_subcommand(
      "passes",
      "Print the tubes per pass of the last calculated layout (PERFOGRA.TMP) and their "
      "unbalance; a layout calculated without a side file is one pass.");
  // The flag's value lives as long as the parser's callback that holds it.
  const auto noWait = std::make_shared<bool>(false);
  passes->add_flag("--no-wait", *noWait, kNoWaitHelp);
  passes->callback([noWait, &exitCode] { exitCode = RunPasses(*noWait); });
}

}  // namespace perfo::cli
