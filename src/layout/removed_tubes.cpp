#include "layout/removed_tubes.hpp"

#include "design/number_text.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"

namespace perfo::layout {
namespace {

using design::NumberKind;
using design::Separator;

// The line keyword of each reason, in the order of RemovedReason.
constexpr const char* kReasonKeys[] = {"Removed", "Unpaired", "PassBalance"};

void WriteCentre(sys::OutputChannel& out, double x, double y, RemovedReason reason) {
  design::PrintText(out, kReasonKeys[static_cast<std::size_t>(reason)], Separator::Semicolon);
  design::PrintText(out, ",", Separator::Semicolon);
  design::PrintNumber(out, x, NumberKind::Double, Separator::Semicolon);
  design::PrintText(out, ",", Separator::Semicolon);
  design::PrintNumber(out, y, NumberKind::Double);
}

std::optional<RemovedReason> ReasonOf(const std::string& key) {
  for (std::size_t i = 0; i < std::size(kReasonKeys); ++i) {
    if (key == kReasonKeys[i]) return static_cast<RemovedReason>(i);
  }
  return std::nullopt;
}

}  // namespace

RemovedTubesWriter::RemovedTubesWriter() = default;
RemovedTubesWriter::~RemovedTubesWriter() = default;

void RemovedTubesWriter::Add(double x, double y, float tubeOD, RemovedReason reason) {
  if (!opened_) {
    opened_ = true;
    auto opened = sys::CreateForWriting(kRemovedTubesFileName, sys::WriteMode::Replace,
                                        /*followLinks=*/false);
    if (!opened) {
      openError_ = opened.error();
      return;
    }
    out_ = std::move(*opened);
    design::PrintText(*out_, "TubeOD,", Separator::Semicolon);
    design::PrintNumber(*out_, tubeOD, NumberKind::Single);
  }
  if (out_) WriteCentre(*out_, x, y, reason);
}

bool RemovedTubesWriter::Failed() const {
  return openError_ != sys::ErrorCode::None || (out_ && out_->Failed());
}

sys::Status RemovedTubesWriter::Close(std::int32_t tubeCount) {
  if (!opened_) return {};
  if (openError_ != sys::ErrorCode::None) return sys::Unexpected(openError_);
  design::PrintText(*out_, "TubeCount,", Separator::Semicolon);
  design::PrintNumber(*out_, tubeCount, NumberKind::Integer);
  sys::Status closed = out_->Close();
  out_.reset();
  return closed;
}

sys::Status WriteRemovedTubesFile(const RemovedTubes& tubes) {
  RemovedTubesWriter writer;
  for (std::size_t i = 0; i < tubes.centres.size(); ++i) {
    const Point& p = tubes.centres[i];
    writer.Add(p.x, p.y, tubes.tubeOD,
               i < tubes.reasons.size() ? tubes.reasons[i] : RemovedReason::UnderInlet);
  }
  return writer.Close(tubes.tubeCount);
}

sys::Result<std::optional<RemovedTubes>> ReadRemovedTubesFile(std::int32_t tubeCount,
                                                              std::optional<float> tubeOD) {
  using None = std::optional<RemovedTubes>;
  if (!sys::RegularFileExists(kRemovedTubesFileName)) return None{};
  auto opened = sys::OpenForReading(kRemovedTubesFileName, /*followLinks=*/false);
  if (!opened) return sys::Unexpected(opened.error());
  sys::InputChannel& in = **opened;
  RemovedTubes f;
  bool sawOD = false, sawCount = false;
  const auto number = [&in](NumberKind kind, double& out) -> sys::Status {
    sys::Result<double> n =
        kind == NumberKind::Integer ? design::ReadNumber32(in) : design::ReadNumber(in, kind);
    if (!n) return sys::Unexpected(n.error());
    out = *n;
    return {};
  };
  while (!in.AtEnd()) {
    sys::Result<std::string> key = design::ReadText(in);
    if (!key) return sys::Unexpected(key.error());
    // The count is the file's last line: anything after it is no such file.
    if (sawCount) return sys::Unexpected(sys::ErrorCode::InputPastEnd);
    sys::Status st;
    double a = 0, b = 0;
    if (*key == "TubeOD" && !sawOD) {
      st = number(NumberKind::Single, a);
      f.tubeOD = static_cast<float>(a);
      sawOD = true;
    } else if (const auto reason = ReasonOf(*key); reason && sawOD) {
      st = number(NumberKind::Double, a);
      if (st) st = number(NumberKind::Double, b);
      f.centres.push_back({a, b});
      f.reasons.push_back(*reason);
    } else if (*key == "TubeCount" && sawOD) {
      st = number(NumberKind::Integer, a);
      f.tubeCount = static_cast<std::int32_t>(a);
      sawCount = true;
    } else {
      return sys::Unexpected(sys::ErrorCode::InputPastEnd);
    }
    if (!st) return sys::Unexpected(st.error());
  }
  if (in.error() != sys::ErrorCode::None) return sys::Unexpected(in.error());
  (void)in.Close();
  // A file cut short (no count at its end) is no file of a layout.
  if (!sawCount) return sys::Unexpected(sys::ErrorCode::InputPastEnd);
  if (f.tubeCount != tubeCount || (tubeOD && *tubeOD != f.tubeOD)) return None{};
  return std::optional<RemovedTubes>{std::move(f)};
}

std::optional<RemovedTubes> ReadLayoutRemovedTubes(LayoutReadFailure& failure) {
  if (!sys::RegularFileExists(kRemovedTubesFileName)) return std::nullopt;
  std::int32_t count = 0;
  std::optional<float> diameter;
  {
    auto in = sys::OpenForReading(kLayoutFileName);
    if (!in) {
      failure = {in.error(), kLayoutFileName};
      return std::nullopt;
    }
    GeometryReader reader(**in);
    GeometryRecord record;
    for (;;) {
      sys::Result<bool> more = reader.NextOf(KindBit(RecordKind::TubeHole), record);
      if (!more) {
        failure = {more.error(), kLayoutFileName};
        return std::nullopt;
      }
      if (!*more) break;
      if (record.kind != RecordKind::TubeHole) continue;
      ++count;
      // A layout whose holes differ in size is none this program wrote.
      const float d = static_cast<float>(record.diameter);
      if (diameter && *diameter != d) return std::nullopt;
      diameter = d;
    }
    (void)(*in)->Close();
  }
  sys::Result<std::optional<RemovedTubes>> file = ReadRemovedTubesFile(count, diameter);
  if (!file) {
    failure = {file.error(), kRemovedTubesFileName};
    return std::nullopt;
  }
  return std::move(*file);
}

}  // namespace perfo::layout
