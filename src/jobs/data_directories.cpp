#include "jobs/data_directories.hpp"

#include <filesystem>
#include <system_error>

#include "platform/sys/files.hpp"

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

std::string FindDataFile(const std::string& name, const std::vector<std::string>& directories) {
  if (sys::RegularFileExists(name)) return name;
  for (const std::string& dir : directories) {
    const std::string path = dir + "/" + name;
    if (sys::RegularFileExists(path)) return path;
  }
  return {};
}

}  // namespace perfo::jobs
