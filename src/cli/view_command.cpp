#include <cstdint>
#include <map>
#include <string>

#include "cli/cli.hpp"
#include "cli/commands.hpp"
#include "platform/sys/printable.hpp"
#include "layout/geometry_record.hpp"
#include "jobs/layout_outputs.hpp"
#include "platform/gfx/framebuffer.hpp"
#include "platform/sys/files.hpp"
#include "design/data_file.hpp"

namespace perfo::cli {

namespace {

struct ViewOptions {
  std::string png;
  std::string job;
  std::string mode = "vga";
};

int Report(const std::string& what, sys::ErrorCode code) {
  PrintFailure("view", what, sys::ErrorText(code));
  return kExitFileError;
}

int RunView(const ViewOptions& options) {
  design::DesignData data;  // zeros without a job
  if (!options.job.empty()) {
    const design::DataFileReadResult read = design::ReadDataFile(options.job, data);
    if (read.openError != sys::ErrorCode::None) return Report(options.job, read.openError);
    if (!read.failures.empty()) return Report(options.job, read.failures.front());
  }
  const std::string layoutFile = layout::kLayoutFileName;
  const sys::Result<std::int32_t> tubeCount = layout::CountTubeHoles(layoutFile);
  if (!tubeCount) return Report(layoutFile, tubeCount.error());
  const std::map<std::string, gfx::GraphicsMode> modes = {{"cga", gfx::GraphicsMode::Cga320x200},
                                                          {"ega", gfx::GraphicsMode::Ega640x200},
                                                          {"vga", gfx::GraphicsMode::Vga640x480}};
  if (const jobs::JobResult r =
          jobs::WriteViewPicture(data, *tubeCount, modes.at(options.mode), options.png);
      !r)
    return Report(r.path, r.error);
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
                   "Data file of the design shown in the panel (default: all zeros)");
  view->add_option("--mode", options->mode,
                   "Graphics mode: cga 320 x 200, ega 640 x 200, vga 640 x 480")
      ->transform(CLI::IsMember({"cga", "ega", "vga"}, CLI::ignore_case))
      ->capture_default_str();
  view->callback([options, &exitCode] { exitCode = RunView(*options); });
}

}  // namespace perfo::cli
