#include "support/private_cups.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/temp_dir.hpp"

extern char** environ;

namespace perfo::test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCupsd = "/usr/sbin/cupsd";
constexpr const char* kCupsPrograms = "/usr/lib/cups";
// Where cups-pdf looks for its settings (fixed when it was built).
constexpr const char* kCupsPdfSettings = "/etc/cups";

// Copies the job (a file argument, or standard input) to the path of its
// device URI, in place at once, and notes the job number. Without arguments
// it answers CUPS's device discovery.
constexpr const char* kCaptureBackend =
    "#!/bin/sh\n"
    "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Test capture\"'; exit 0; fi\n"
    "out=\"${DEVICE_URI#capture:}\"\n"
    "if [ $# -ge 6 ]; then cat \"$6\"; else cat; fi > \"$out.part\" || exit 1\n"
    "echo \"$1\" >> \"$out.jobs\"\n"
    "mv \"$out.part\" \"$out\"\n";

std::vector<char*> PointerList(std::vector<std::string>& texts) {
  std::vector<char*> list;
  for (std::string& t : texts) list.push_back(t.data());
  list.push_back(nullptr);
  return list;
}

bool Listening(const std::string& socketPath) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  socketPath.copy(addr.sun_path, sizeof addr.sun_path - 1);
  const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return up;
}

}  // namespace

int RunTool(std::vector<std::string> args) {
  std::vector<char*> argv = PointerList(args);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

PrivateCups::PrivateCups() {
  if (!Start() && reason_.empty()) reason_ = "the private CUPS daemon could not be set up";
}

bool PrivateCups::Start() {
  if (::geteuid() != 0) {
    reason_ = "printing to real queues needs root to run a private CUPS daemon";
    return false;
  }
  if (::access(kCupsd, X_OK) != 0) {
    reason_ = std::string("no CUPS daemon at ") + kCupsd;
    return false;
  }
  std::string pattern = (fs::temp_directory_path() / "perfo-cups-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return false;
  root_ = pattern;
  // CUPS runs its filters as its own user; they must reach the spool.
  ::chmod(root_.c_str(), 0755);
  std::error_code ec;
  for (const char* sub :
       {"/spool", "/spool/tmp", "/state", "/cache", "/log", "/bin", "/bin/backend", "/out"})
    if (!fs::create_directory(root_ + sub, ec)) return false;
  ::chmod((root_ + "/spool/tmp").c_str(), 01777);
  ::chmod((root_ + "/out").c_str(), 01777);
  for (const auto& e : fs::directory_iterator(kCupsPrograms, ec))
    if (e.path().filename() != "backend")
      fs::create_symlink(e.path(), root_ + "/bin/" + e.path().filename().string(), ec);
  for (const auto& e : fs::directory_iterator(std::string(kCupsPrograms) + "/backend", ec))
    fs::create_symlink(e.path(), root_ + "/bin/backend/" + e.path().filename().string(), ec);
  const std::string capture = root_ + "/bin/backend/capture";
  WriteFile(capture, kCaptureBackend);
  // Mode 0700: CUPS runs such a backend as root, so it may write anywhere.
  ::chmod(capture.c_str(), 0700);
  socket_ = root_ + "/cups.sock";
  WriteFile(root_ + "/cupsd.conf",
            "Listen " + socket_ +
                "\nLogLevel warn\nBrowsing Off\nWebInterface No\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  WriteFile(root_ + "/cups-files.conf",
            "ServerRoot " + root_ + "\nRequestRoot " + root_ + "/spool\nTempDir " + root_ +
                "/spool/tmp\nCacheDir " + root_ + "/cache\nStateDir " + root_ +
                "/state\nServerBin " + root_ + "/bin\nErrorLog " + root_ +
                "/log/error_log\nAccessLog " + root_ + "/log/access_log\nPageLog " + root_ +
                "/log/page_log\nSystemGroup root\n");

  std::vector<std::string> args = {
      kCupsd, "-f", "-c", root_ + "/cupsd.conf", "-s", root_ + "/cups-files.conf"};
  std::vector<char*> argv = PointerList(args);
  if (posix_spawn(&cupsd_, kCupsd, nullptr, nullptr, argv.data(), environ) != 0) {
    cupsd_ = -1;
    reason_ = "cupsd could not be started";
    return false;
  }
  const auto deadline = Clock::now() + std::chrono::seconds(5);
  while (!Listening(socket_)) {
    int status = 0;
    if (::waitpid(cupsd_, &status, WNOHANG) == cupsd_ || Clock::now() > deadline) {
      if (Clock::now() > deadline) {
        ::kill(cupsd_, SIGKILL);
        ::waitpid(cupsd_, &status, 0);
      }
      cupsd_ = -1;
      reason_ = "cupsd did not start: " + ReadFile(root_ + "/log/error_log");
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (const char* old = std::getenv("CUPS_SERVER")) oldServer_ = old;
  ::setenv("CUPS_SERVER", socket_.c_str(), 1);
  return true;
}

PrivateCups::~PrivateCups() {
  if (cupsd_ > 0) {
    if (oldServer_) {
      ::setenv("CUPS_SERVER", oldServer_->c_str(), 1);
    } else {
      ::unsetenv("CUPS_SERVER");
    }
    ::kill(cupsd_, SIGTERM);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (::waitpid(cupsd_, &status, WNOHANG) == 0) {
      if (Clock::now() > deadline) {
        ::kill(cupsd_, SIGKILL);
        ::waitpid(cupsd_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::error_code ec;
  for (const std::string& settings : pdfSettings_) fs::remove(settings, ec);
  if (!root_.empty()) {
    fs::remove_all(root_, ec);
  }
}

bool PrivateCups::AddCaptureQueue(const std::string& name) {
  return RunTool({"lpadmin", "-p", name, "-v", "capture:" + Captured(name), "-m", "raw", "-E"}) ==
         0;
}

bool PrivateCups::AddPdfQueue(const std::string& name) {
  if (root_.empty()) return false;
  // The instance name: letters and digits only, unique to this daemon's
  // folder and queue.
  std::string instance = "perfo";
  for (char c : fs::path(root_).filename().string() + name)
    if (std::isalnum(static_cast<unsigned char>(c))) instance += c;
  const std::string settings = std::string(kCupsPdfSettings) + "/cups-pdf-" + instance + ".conf";
  std::error_code ec;
  for (const char* sub : {"/pdf", "/pdf-spool", "/pdf-anonymous"})
    fs::create_directory(root_ + sub, ec);
  ::chmod((root_ + "/pdf").c_str(), 01777);
  WriteFile(settings, "Out " + root_ + "/pdf\nAnonDirName " + root_ + "/pdf-anonymous\nSpool " +
                          root_ + "/pdf-spool\nLog " + root_ + "/log\nGSTmp " + root_ +
                          "/spool/tmp\nDecodeHexStrings 1\n");
  if (!fs::exists(settings, ec)) return false;
  pdfSettings_.push_back(settings);
  return RunTool({"lpadmin", "-p", name, "-v", "cups-pdf:/" + instance, "-m",
                  "lsb/usr/cups-pdf/CUPS-PDF_opt.ppd", "-E"}) == 0;
}

std::string PrivateCups::PdfFolder() const { return root_ + "/pdf"; }

bool PrivateCups::MakeDefault(const std::string& name) {
  return RunTool({"lpadmin", "-d", name}) == 0;
}

std::string PrivateCups::Captured(const std::string& queue) const {
  return root_ + "/out/" + queue;
}

std::optional<std::string> PrivateCups::WaitForJob(const std::string& queue) const {
  const std::string path = Captured(queue);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (fs::exists(path)) return ReadFile(path);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

}  // namespace perfo::test
