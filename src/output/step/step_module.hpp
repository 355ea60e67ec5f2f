#pragma once
// The STEP module: the STEP writer (step_solid.hpp) in a shared library of
// its own, "perfograph-step.so", that the program loads only when it writes
// a STEP file. OpenCASCADE is some twenty shared libraries; linked into the
// program they would be loaded and relocated at every start, for every
// command. The program and the module are built together, so the entry
// takes C++ values; its name carries the version of this interface.

#include <ostream>
#include <string>

#include "output/tubesheet_solid.hpp"

namespace perfo::output::step {

inline constexpr const char* kModuleFileName = "perfograph-step.so";
inline constexpr const char* kModuleEntryName = "PerfographWriteStep2";

struct ModuleRequest {
  const TubesheetSolid* solid = nullptr;  // checked by SolidProblem
  std::ostream* out = nullptr;            // the STEP text goes here
  SolidProgress progress;
  int maxHolesPerFace = 0;  // 0: the writer's own
};

struct ModuleReply {
  bool done = false;
  bool stopped = false;  // the progress said stop
  std::string problem;   // why no file was made
};

// The entry's type: builds the solid and writes its STEP text.
using ModuleEntry = void (*)(const ModuleRequest& request, ModuleReply& reply);

}  // namespace perfo::output::step
