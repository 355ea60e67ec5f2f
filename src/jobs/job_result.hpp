#pragma once
// What a use-case reports to the front end that ran it: done, refused with a
// text, or failed with the error number of the first failing step, whether
// that step read or wrote, and the file or device it was working on. The
// screens turn a failure into the error trap's window; the batch commands
// name the file and the reason. No use-case draws a window.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "design/error_decision.hpp"
#include "output/output_status.hpp"
#include "platform/sys/error_code.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::jobs {

enum class Outcome : std::uint8_t {
  Done,
  InsufficientData,  // tubesheet, shell or tube diameter is 0
  Refused,           // the design cannot be laid out; `message` says why
  Failed,            // a step failed; `error`, `step` and `path` say which
  Cancelled,         // the user stopped a long search
};

// What the front end tells the user besides the result: a work file beside
// the layout that was not taken, and why.
struct Notice {
  std::string path;
  std::string text;
};

struct [[nodiscard]] JobResult {
  Outcome outcome = Outcome::Done;
  sys::ErrorCode error = sys::ErrorCode::None;
  design::FailedStep step = design::FailedStep::Write;
  std::string path;     // the file or device of the failing step; empty when not a file's
  std::string message;  // the refusal's text
  std::vector<Notice> notices;

  explicit operator bool() const { return outcome == Outcome::Done; }

  static JobResult Failure(sys::ErrorCode code, design::FailedStep step, std::string path) {
    JobResult r;
    r.outcome = Outcome::Failed;
    r.error = code;
    r.step = step;
    r.path = std::move(path);
    return r;
  }
  // An output step's status: done, or its failure with the file it names.
  static JobResult From(const output::OutputStatus& status) {
    if (status) return {};
    return Failure(status.error(), status.step(), status.path());
  }
  // This result with the notices of `earlier` before its own.
  JobResult& After(const JobResult& earlier) {
    notices.insert(notices.begin(), earlier.notices.begin(), earlier.notices.end());
    return *this;
  }
};

// The notice of a work file that does not hold together.
inline Notice IgnoredWorkFile(std::string path, const std::string& reason) {
  return {std::move(path), "does not hold together (" + reason + "); ignored"};
}

// Opens a printer port ("LPT1", "LPT2") for writing; the batch commands use
// sys::OpenPrinter, the screens whatever the program was connected to.
using PrinterOpener =
    std::function<sys::Result<std::unique_ptr<sys::OutputChannel>>(const std::string& port)>;

}  // namespace perfo::jobs
