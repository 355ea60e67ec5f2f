#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "design/data_file.hpp"
#include "jobs/layout_outputs.hpp"
#include "jobs/load_design.hpp"
#include "layout/geometry_record.hpp"
#include "layout/tema_defaults.hpp"
#include "platform/gfx/framebuffer.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/printable.hpp"

namespace perfo::cli {

namespace {

struct ViewOptions {
  std::string png;
  std::string job;
  std::string mode = "vga";
  PitchAnswer answer = PitchAnswer::NotGiven;
  bool removed = false;
  bool noWait = false;
};

int Report(const std::string& what, sys::ErrorCode code) {
  PrintFailure("view", what, sys::ErrorText(code));
  return kExitFileError;
}

int RunView(const ViewOptions& options) {
  design::DesignData data;  // zeros without a job
  if (!options.job.empty()) {
    const design::DataFileReadResult read = jobs::LoadBatchDesign(options.job, data).read;
    if (read.openError != sys::ErrorCode::None) return Report(options.job, read.openError);
    if (!read.failures.empty()) return Report(options.job, read.failures.front());
    if (std::optional<layout::PitchQuestion> q = layout::PitchQuestionFor(data);
        q && options.answer == PitchAnswer::NotGiven) {
      std::fprintf(stderr,
                   "perfograph view: %s: the design asks a question; answer it with --yes or "
                   "--no:\n",
                   sys::Printable(options.job).c_str());
      for (std::string_view line : {q->intro, q->section, q->question})
        std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
      return kExitRefused;
    }
  }
  const std::optional<jobs::WorkFiles> files = ClaimWorkFiles("view", options.noWait);
  if (!files) return kExitFileError;
  if (!LayoutFileHoldsLayout("view", *files)) return kExitFileError;
  const std::map<std::string, gfx::GraphicsMode> modes = {{"cga", gfx::GraphicsMode::Cga320x200},
                                                          {"ega", gfx::GraphicsMode::Ega640x200},
                                                          {"vga", gfx::GraphicsMode::Vga640x480}};
  layout::FixedAnswer answers(options.answer == PitchAnswer::Yes);
  const jobs::JobResult r = jobs::WriteLayoutPicture(
      *files, options.job.empty() ? nullptr : &data, answers, modes.at(options.mode), options.png,
      options.removed ? jobs::RemovedTubesDrawn::Required : jobs::RemovedTubesDrawn::Hidden);
  PrintNotices("view", r);
  if (r.outcome == jobs::Outcome::Refused) {
    PrintFailure("view", options.png, r.message);
    return kExitRefused;
  }
  if (!r) return Report(r.path, r.error);
  return kExitDone;
}

}  // namespace

void AddViewCommand(CLI::App& app, int& exitCode) {
  auto options = std::make_shared<ViewOptions>();
  CLI::App* view = app.add_subcommand("view",
                                      "Draws the last calculated layout (PERFOGRA.TMP in the "
                                      "current directory) with the design-data "
                                      "panel, as the pattern viewer shows it, into a PNG picture.");
  view->add_option("--png", options->png, "The picture to write")->required();
  view->add_option("job", options->job,
                   "Data file of the design shown in the panel, as the calculation leaves it: "
                   "loaded as calc loads it, with the TEMA defaults and normalisations filled "
                   "in and the reached outer tube limit of the layout file's OTL record "
                   "(default: all zeros)");
  AddPitchAnswer(view, options->answer,
                 "answer YES to a TEMA pitch question of the job, as for calc",
                 "answer NO to a TEMA pitch question of the job");
  view->add_option("--mode", options->mode,
                   "Graphics mode: cga 320 x 200, ega 640 x 200, vga 640 x 480")
      ->transform(CLI::IsMember({"cga", "ega", "vga"}, CLI::ignore_case))
      ->capture_default_str();
  view->add_flag("--removed", options->removed,
                 "Draw the tubes taken out under the shell inlet in a colour of their own "
                 "(light cyan); the layout must have taken some out (PERFOGRA.INL)");
  view->add_flag("--no-wait", options->noWait, kNoWaitHelp);
  view->callback([options, &exitCode] { exitCode = RunView(*options); });
}

}  // namespace perfo::cli
