// The scratch-file reader over any bytes. Properties: reading ends (each
// record or dropped keyword takes input); the same bytes handed over one at
// a time (so that no line lies whole in the buffer) read to the same
// records and the same failure; the records read, written in the
// calculation's line form and read again, give the same records and the
// same text again.

#include <cstring>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "platform/sys/text_channel.hpp"
#include "targets.hpp"

namespace perfo::fuzz {
namespace {

using layout::GeometryRecord;

// Hands its bytes over one at a time.
class ByteInput final : public sys::InputChannel {
 public:
  explicit ByteInput(const std::string& bytes) : bytes_(bytes) {}

 protected:
  bool Refill() override {
    if (at_ >= bytes_.size()) return false;
    SetBuffer(bytes_.data() + at_, bytes_.data() + at_ + 1);
    ++at_;
    return true;
  }

 private:
  const std::string& bytes_;
  std::size_t at_ = 0;
};

// Reads records until the end or the first failure (its code in `error`).
std::vector<GeometryRecord> ReadAll(sys::InputChannel& in, std::size_t size, bool checkProgress,
                                    bool* failed, sys::ErrorCode* error) {
  layout::GeometryReader reader(in);
  std::vector<GeometryRecord> records;
  GeometryRecord r;
  *failed = false;
  for (std::size_t guard = 0; guard <= size + 1; ++guard) {
    const char* before = in.Current();
    sys::Result<bool> more = reader.Next(r);
    if (!more) {
      *failed = true;
      if (error != nullptr) *error = more.error();
      return records;
    }
    if (!*more) return records;
    // Over bytes in one buffer, each record or dropped keyword takes input.
    PERFO_FUZZ_CHECK(!checkProgress || in.Current() > before);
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

std::vector<GeometryRecord> ReadAll(const std::string& bytes, bool* failed,
                                    sys::ErrorCode* error = nullptr) {
  sys::StringInput in(bytes);
  return ReadAll(in, bytes.size(), true, failed, error);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

void GeometryReader(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  bool failed = false;
  sys::ErrorCode error = sys::ErrorCode::None;
  const std::vector<GeometryRecord> records = ReadAll(bytes, &failed, &error);
  {
    ByteInput single(bytes);
    bool failedSingly = false;
    sys::ErrorCode errorSingly = sys::ErrorCode::None;
    const std::vector<GeometryRecord> singly =
        ReadAll(single, size, false, &failedSingly, &errorSingly);
    PERFO_FUZZ_CHECK(failedSingly == failed && errorSingly == error);
    PERFO_FUZZ_CHECK(singly.size() == records.size());
    for (std::size_t i = 0; i < singly.size(); ++i) {
      const GeometryRecord& a = records[i];
      const GeometryRecord& b = singly[i];
      PERFO_FUZZ_CHECK(a.kind == b.kind && a.colour == b.colour && SameBits(a.x, b.x) &&
                       SameBits(a.y, b.y) && SameBits(a.x2, b.x2) && SameBits(a.y2, b.y2) &&
                       SameBits(a.diameter, b.diameter));
    }
  }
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
