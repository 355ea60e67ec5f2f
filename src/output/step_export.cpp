#include "output/step_export.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <streambuf>
#include <system_error>

#include "output/step/step_module.hpp"
#include "platform/sys/files.hpp"

namespace perfo::output {
namespace {

// The STEP text into an output channel.
class ChannelBuffer final : public std::streambuf {
 public:
  explicit ChannelBuffer(sys::OutputChannel& out) : out_(out) {}

 protected:
  int_type overflow(int_type c) override {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    out_.Put(traits_type::to_char_type(c));
    return out_.Failed() ? traits_type::eof() : c;
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    out_.Put(std::string_view(s, static_cast<std::size_t>(n)));
    return out_.Failed() ? 0 : n;
  }

 private:
  sys::OutputChannel& out_;
};

// The module's entry, or why it could not be loaded. The module stays
// loaded to the end of the process.
step::ModuleEntry LoadModule(std::string& problem) {
  for (const std::string& path : StepModulePaths()) {
    if (!sys::RegularFileExists(path)) continue;
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
      const char* why = dlerror();
      problem = why ? why : path;
      return nullptr;
    }
    void* entry = dlsym(module, step::kModuleEntryName);
    if (!entry) {
      problem = path + " is not this program's STEP module";
      return nullptr;
    }
    return reinterpret_cast<step::ModuleEntry>(entry);
  }
  problem = std::string("the STEP module ") + step::kModuleFileName + " is not installed";
  return nullptr;
}

}  // namespace

std::vector<std::string> StepModulePaths() {
  if (const char* named = std::getenv("PERFOGRAPH_STEP_MODULE"); named && *named) return {named};
  std::vector<std::string> paths;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) paths.push_back((exe.parent_path() / step::kModuleFileName).string());
#ifdef PERFO_MODULE_DIR
  paths.push_back(std::string(PERFO_MODULE_DIR) + "/" + step::kModuleFileName);
#endif
  return paths;
}

StepExport MakeStepFile(const std::string& scratchPath, const std::string& stepPath,
                        const SolidSettings& settings, const SolidProgress& progress,
                        int maxHolesPerFace) {
  StepExport result;
  sys::Result<std::unique_ptr<sys::InputChannel>> in = sys::OpenForReading(scratchPath);
  if (!in) {
    result.status = OutputStatus::ReadFailure(in.error(), scratchPath);
    return result;
  }
  sys::Result<TubesheetSolid> solid = ReadTubesheetSolid(**in, settings);
  if (!solid) {
    result.status = OutputStatus::ReadFailure(solid.error(), scratchPath);
    return result;
  }
  (void)(*in)->Close();
  result.holes = solid->holes.size();
  if (const std::optional<std::string> problem = SolidProblem(*solid)) {
    result.refusal = *problem;
    return result;
  }
  std::string problem;
  const step::ModuleEntry write = LoadModule(problem);
  if (!write) {
    result.refusal = problem;
    return result;
  }
  sys::Result<std::unique_ptr<sys::OutputChannel>> out =
      sys::CreateForWriting(stepPath, sys::WriteMode::ReplaceNoSync);
  if (!out) {
    result.status = OutputStatus::WriteFailure(out.error(), stepPath);
    return result;
  }
  ChannelBuffer buffer(**out);
  std::ostream text(&buffer);
  step::ModuleReply reply;
  write({&*solid, &text, progress, maxHolesPerFace}, reply);
  // On a failure the channel is dropped unclosed: the target stays as it was.
  if ((*out)->Failed()) {
    result.status = OutputStatus::WriteFailure((*out)->error(), stepPath);
    return result;
  }
  if (reply.stopped) {
    result.stopped = true;
    return result;
  }
  if (!reply.done) {
    result.refusal = reply.problem;
    return result;
  }
  const sys::Status closed = (*out)->Close();
  if (!closed) result.status = OutputStatus::WriteFailure(closed.error(), stepPath);
  return result;
}

}  // namespace perfo::output
