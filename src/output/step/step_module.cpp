// The entry of the STEP module (step_module.hpp).

#include "output/step/step_module.hpp"

#include <Standard_Failure.hxx>
#include <exception>

#include "output/step/step_solid.hpp"

extern "C" __attribute__((visibility("default"))) void PerfographWriteStep2(
    const perfo::output::step::ModuleRequest& request, perfo::output::step::ModuleReply& reply) {
  using namespace perfo::output::step;
  try {
    const int most = request.maxHolesPerFace > 0 ? request.maxHolesPerFace : kMaxHolesPerFace;
    // With grooves the faces take the first 0.3 of the work, the cut the
    // rest of the first half.
    const bool grooved = !request.solid->grooves.empty();
    perfo::output::SolidProgress building = request.progress;
    if (grooved && building)
      building = [&request](double done) { return request.progress(done * 0.6); };
    TopoDS_Solid solid = BuildSolid(*request.solid, building, most);
    if (!solid.IsNull() && grooved) {
      solid = CutGrooves(solid, *request.solid, request.progress, reply.problem);
      if (!reply.problem.empty()) return;
    }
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
