// The entry of the STEP module (step_module.hpp).

#include "output/step/step_module.hpp"

#include <Standard_Failure.hxx>
#include <exception>

#include "output/step/step_solid.hpp"

extern "C" __attribute__((visibility("default"))) void PerfographWriteStep1(
    const perfo::output::step::ModuleRequest& request, perfo::output::step::ModuleReply& reply) {
  using namespace perfo::output::step;
  try {
    const int most = request.maxHolesPerFace > 0 ? request.maxHolesPerFace : kMaxHolesPerFace;
    const TopoDS_Solid solid = BuildSolid(*request.solid, request.progress, most);
    if (solid.IsNull()) {
      reply.stopped = true;
      return;
    }
    const StepWritten written = WriteStep(solid, *request.solid, *request.out, request.progress);
    reply.done = written.done;
    reply.stopped = written.stopped;
    reply.problem = written.problem;
  } catch (const Standard_Failure& failure) {
    reply.problem = std::string("OpenCASCADE failed: ") + failure.GetMessageString();
  } catch (const std::exception& failure) {
    reply.problem = failure.what();
  }
}
