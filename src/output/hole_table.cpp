#include "output/hole_table.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "layout/geometry_record.hpp"
#include "output/output_files.hpp"

namespace perfo::output {

OutputStatus WriteHoleTable(sys::InputChannel& scratch, sys::OutputChannel& out, LengthUnit units,
                            const layout::PassPlan* passes, const layout::HoleStates* states) {
  const std::string unit(UnitName(units));
  out.Put("kind,x_" + unit + ",y_" + unit + ",diameter_" + unit + ",order" +
          (passes ? ",pass" : "") + (states ? ",id,state\r\n" : "\r\n"));
  const double k = PerInch(units);
  const int decimals = Decimals(units);
  layout::GeometryReader reader(scratch);
  layout::GeometryRecord r;
  long long order = 0;
  char line[4 * kMaxFixedText + 96];
  for (;;) {
    const sys::Result<bool> next = reader.Next(r);
    if (!next) return OutputStatus::ReadFailure(next.error());
    if (!*next) break;
    if (r.kind != layout::RecordKind::TubeHole && r.kind != layout::RecordKind::TieRod &&
        r.kind != layout::RecordKind::BoltHole)
      continue;
    const std::string_view keyword = layout::Keyword(r.kind);
    char* p = line;
    keyword.copy(p, keyword.size());
    p += keyword.size();
    bool ok = true;
    for (const double v : {r.x * k, r.y * k, r.diameter * k}) {
      *p++ = ',';
      const std::size_t n = FormatFixedTo(p, v, decimals);
      ok = ok && n > 0;
      p += n;
    }
    *p++ = ',';
    p = std::to_chars(p, line + sizeof line, ++order).ptr;
    if (passes) {
      *p++ = ',';
      if (r.kind == layout::RecordKind::TubeHole)
        p = std::to_chars(p, line + sizeof line, layout::PassOf(*passes, r.x, r.y)).ptr;
    }
    if (states) {
      *p++ = ',';
      if (r.kind != layout::RecordKind::BoltHole) {
        const std::string id = states->IdOf(r.x, r.y);
        const std::string_view state = layout::HoleStateWord(states->StateOf(r.kind, r.x, r.y));
        id.copy(p, std::min<std::size_t>(id.size(), 24));
        p += std::min<std::size_t>(id.size(), 24);
        *p++ = ',';
        state.copy(p, state.size());
        p += state.size();
      } else {
        *p++ = ',';
      }
    }
    *p++ = '\r';
    *p++ = '\n';
    if (!ok) return OutputStatus::WriteFailure(sys::ErrorCode::Overflow);
    out.Put(std::string_view(line, static_cast<std::size_t>(p - line)));
    if (out.Failed()) return OutputStatus::WriteFailure(out.error());
  }
  const sys::Status flushed = out.Flush();
  if (!flushed) return OutputStatus::WriteFailure(flushed.error());
  return {};
}

OutputStatus MakeHoleTableFile(const std::string& scratchPath, const std::string& tablePath,
                               LengthUnit units, const layout::PassPlan* passes,
                               const layout::HoleStates* states) {
  return WriteFileFromScratch(
      scratchPath, tablePath,
      [units, passes, states](sys::InputChannel& scratch, sys::OutputChannel& out) {
        return WriteHoleTable(scratch, out, units, passes, states);
      });
}

}  // namespace perfo::output
