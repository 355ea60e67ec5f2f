#pragma once
// What an output command reports: done, or the error number of the first
// failing step and whether that step read (the layout scratch file, an
// intermediate file) or wrote (the drawing, the listing, the report, the
// rewritten scratch file). The error trap decides from both which window to
// show; the batch commands name the file and the reason.

#include <string>

#include "platform/sys/error_code.hpp"
#include "design/error_decision.hpp"

namespace perfo::output {

class [[nodiscard]] OutputStatus {
 public:
  OutputStatus() = default;
  static OutputStatus ReadFailure(sys::ErrorCode code, std::string path = {}) {
    return OutputStatus(code, design::FailedStep::Read, std::move(path));
  }
  static OutputStatus WriteFailure(sys::ErrorCode code, std::string path = {}) {
    return OutputStatus(code, design::FailedStep::Write, std::move(path));
  }

  bool has_value() const { return code_ == sys::ErrorCode::None; }
  explicit operator bool() const { return has_value(); }
  sys::ErrorCode error() const { return code_; }
  design::FailedStep step() const { return step_; }
  // The file whose step failed, when known ("PERFOGRA.TMP", the target).
  const std::string& path() const { return path_; }

 private:
  OutputStatus(sys::ErrorCode code, design::FailedStep step, std::string path)
      : code_(code), step_(step), path_(std::move(path)) {}
  sys::ErrorCode code_ = sys::ErrorCode::None;
  design::FailedStep step_ = design::FailedStep::Write;
  std::string path_;
};

}  // namespace perfo::output
