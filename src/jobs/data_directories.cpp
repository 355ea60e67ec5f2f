#include "jobs/data_directories.hpp"

#include <filesystem>
#include <system_error>

namespace perfo::jobs {

std::vector<std::string> ProgramDataDirectories() {
  std::vector<std::string> dirs;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    dirs.push_back(exe.parent_path().string());
    dirs.push_back((exe.parent_path() / ".." / "share" / "perfograph").string());
  }
#ifdef PERFO_DATA_DIR
  dirs.emplace_back(PERFO_DATA_DIR);
#endif
  return dirs;
}

}  // namespace perfo::jobs
