// A small program that writes files through the library's writers, as the
// commands do, so that the reliability tests can run those writes as child
// processes under injected faults and interruptions.
//
//   fault_writer save PATH       writes a data file (WriteDataFile)
//   fault_writer layout HOLES    writes "PERFOGRA.TMP" with HOLES tube holes
//   fault_writer hold PATH       creates the intermediate file "PATTERN.001",
//                                starts replacing PATH, writes part of it,
//                                prints "ready" and waits to be interrupted
//
// Exit codes as the batch commands: 0 done, 1 a file could not be written
// (standard error names the path and the error), 2 usage.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/interrupt_cleanup.hpp"
#include "design/data_file.hpp"
#include "support/designs.hpp"

namespace {

using namespace perfo;

int Fail(const std::string& path, sys::ErrorCode code) {
  std::fprintf(stderr, "fault_writer: %s: %s\n", path.c_str(), sys::ErrorText(code).c_str());
  return 1;
}

int WriteLayout(long holes) {
  auto out = sys::CreateForWriting(layout::kLayoutFileName, sys::WriteMode::Replace);
  if (!out) return Fail(layout::kLayoutFileName, out.error());
  layout::WriteRecord(**out, layout::TubesheetRecord(25.625));
  for (long i = 0; i < holes; ++i) {
    layout::WriteRecord(**out,
                        layout::TubeHoleRecord(static_cast<double>(i % 100) * 0.9375,
                                               static_cast<double>(i / 100) * 0.8125, 0.75f));
  }
  layout::WriteRecord(**out, layout::OtlRecord(18.0625));
  sys::Status closed = (*out)->Close();
  if (!closed) return Fail(layout::kLayoutFileName, closed.error());
  return 0;
}

int Hold(const std::string& path) {
  auto fixed = sys::CreateForWriting("PATTERN.001", sys::WriteMode::FixedName);
  if (!fixed) return Fail("PATTERN.001", fixed.error());
  (*fixed)->Put("intermediate\r\n");
  if (!(*fixed)->Close()) return Fail("PATTERN.001", sys::ErrorCode::DeviceIoError);
  auto out = sys::CreateForWriting(path, sys::WriteMode::Replace);
  if (!out) return Fail(path, out.error());
  (*out)->Put(std::string(100000, 'x'));
  if (!(*out)->Flush()) return Fail(path, (*out)->error());
  std::fputs("ready\n", stdout);
  std::fflush(stdout);
  for (;;) ::pause();
}

}  // namespace

int main(int argc, char** argv) {
  sys::InstallInterruptCleanup();
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "save" && argc == 3) {
    sys::Status s = design::WriteDataFile(argv[2], test::ModestShell());
    return s ? 0 : Fail(argv[2], s.error());
  }
  if (what == "layout" && argc == 3) return WriteLayout(std::atol(argv[2]));
  if (what == "hold" && argc == 3) return Hold(argv[2]);
  std::fputs("usage: fault_writer save PATH | layout HOLES | hold PATH\n", stderr);
  return 2;
}
