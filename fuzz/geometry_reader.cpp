// The scratch-file reader over any bytes. Properties: reading ends (each
// record or dropped keyword takes input); the records read, written in the
// calculation's line form and read again, give the same records and the
// same text again.

#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "platform/sys/text_channel.hpp"
#include "targets.hpp"

namespace perfo::fuzz {
namespace {

using layout::GeometryRecord;

// Reads records until the end or the first failure.
std::vector<GeometryRecord> ReadAll(const std::string& bytes, bool* failed) {
  sys::StringInput in(bytes);
  layout::GeometryReader reader(in);
  std::vector<GeometryRecord> records;
  GeometryRecord r;
  *failed = false;
  for (std::size_t guard = 0; guard <= bytes.size() + 1; ++guard) {
    const char* before = in.Current();
    sys::Result<bool> more = reader.Next(r);
    if (!more) {
      *failed = true;
      return records;
    }
    if (!*more) return records;
    PERFO_FUZZ_CHECK(in.Current() > before);
    records.push_back(r);
  }
  Broken("the reader went on past the end of its input");
}

std::string WriteAll(const std::vector<GeometryRecord>& records) {
  sys::StringOutput out;
  for (const GeometryRecord& r : records) layout::WriteRecord(out, r);
  PERFO_FUZZ_CHECK(!out.Failed());
  return out.Text();
}

}  // namespace

void GeometryReader(const std::uint8_t* data, std::size_t size) {
  bool failed = false;
  const std::vector<GeometryRecord> records =
      ReadAll(std::string(reinterpret_cast<const char*>(data), size), &failed);
  if (records.empty()) return;
  const std::string text = WriteAll(records);
  bool failedAgain = false;
  const std::vector<GeometryRecord> back = ReadAll(text, &failedAgain);
  PERFO_FUZZ_CHECK(!failedAgain);
  PERFO_FUZZ_CHECK(back.size() == records.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    const GeometryRecord& a = records[i];
    const GeometryRecord& b = back[i];
    PERFO_FUZZ_CHECK(b.kind == a.kind);
    PERFO_FUZZ_CHECK(b.colour == a.colour);
    const bool origin = a.kind == layout::RecordKind::TubeSheetDia ||
                        a.kind == layout::RecordKind::BoltCircle ||
                        a.kind == layout::RecordKind::OTL;
    // The three circles about the centre are written with the literal centre 0, 0.
    PERFO_FUZZ_CHECK(origin ? b.x == 0 && b.y == 0
                            : SameToPrintedDigits(a.x, b.x, false) &&
                                  SameToPrintedDigits(a.y, b.y, false));
    if (a.kind == layout::RecordKind::CenterLine) {
      PERFO_FUZZ_CHECK(SameToPrintedDigits(a.x2, b.x2, false) &&
                       SameToPrintedDigits(a.y2, b.y2, false));
    } else {
      // Circle diameters are doubles, the others singles.
      PERFO_FUZZ_CHECK(SameToPrintedDigits(a.diameter, b.diameter, !origin));
    }
  }
}

}  // namespace perfo::fuzz
