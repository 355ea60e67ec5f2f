#pragma once
// A CUPS scheduler of a test's own, for tests that print to real queues.
//
// Its configuration, spool, state, cache and logs live under a fresh
// directory of its own, and it listens only on a Unix socket there, which
// every CUPS client of the test process (lp, lpstat, lpadmin, the printing
// code) finds through CUPS_SERVER while the object lives. Its programs are
// the machine's, through a folder of links, with one backend added:
// "capture", which copies each job's bytes unchanged to a file. The machine's
// own scheduler, if any, is not touched. The destructor stops the daemon,
// restores CUPS_SERVER and removes the directory.
//
// Starting needs root (CUPS runs its filters as its own user and its own
// backends as root); when it cannot start, ready() is false and reason()
// says why, for the test's skip message.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace perfo::test {

class PrivateCups {
 public:
  PrivateCups();
  ~PrivateCups();
  PrivateCups(const PrivateCups&) = delete;
  PrivateCups& operator=(const PrivateCups&) = delete;

  bool ready() const { return cupsd_ > 0; }
  const std::string& reason() const { return reason_; }
  const std::string& socket() const { return socket_; }

  // Adds a raw queue whose jobs land in Captured(name); false on failure.
  bool AddCaptureQueue(const std::string& name);
  // Adds a cups-pdf queue whose PDFs land in PdfFolder(). cups-pdf reads its
  // settings from the machine's CUPS folder only, so the queue is an
  // instance of its own there (a settings file with a name unique to this
  // daemon, removed with it), and its spool, output and log are private: two
  // test runs at once never meet, and no home folder is touched.
  bool AddPdfQueue(const std::string& name);
  std::string PdfFolder() const;
  bool MakeDefault(const std::string& name);
  // The file that holds the last job of a capture queue, and the job numbers
  // that arrived there, one per line, in Captured(name) + ".jobs".
  std::string Captured(const std::string& queue) const;
  // Waits a bounded time for the first job of a capture queue; its bytes.
  std::optional<std::string> WaitForJob(const std::string& queue) const;

 private:
  bool Start();
  std::string root_;
  std::string socket_;
  std::string reason_;
  pid_t cupsd_ = -1;
  std::optional<std::string> oldServer_;
  std::vector<std::string> pdfSettings_;  // cups-pdf instance files to remove
};

// Runs a program (looked up in PATH) to its end with an argument vector, its
// output and messages dropped; its exit code, or -1 when it could not start
// or did not exit normally.
int RunTool(std::vector<std::string> args);

}  // namespace perfo::test
