#include "layout/removed_tubes.hpp"

#include <cmath>

#include "design/number_text.hpp"
#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"

namespace perfo::layout {
namespace {

using design::NumberKind;
using design::Separator;

// The line keyword of each reason, in the order of RemovedReason.
constexpr const char* kReasonKeys[] = {"Removed",       "Unpaired", "PassBalance",
                                       "RemovedByHand", "Plugged",  "Added"};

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

void WriteHead(sys::OutputChannel& out, float tubeOD) {
  design::PrintText(out, "TubeOD,", Separator::Semicolon);
  design::PrintNumber(out, tubeOD, NumberKind::Single);
}

void WriteTail(sys::OutputChannel& out, std::int32_t tubeCount,
               const std::vector<LayoutDigest>& layouts) {
  design::PrintText(out, "TubeCount,", Separator::Semicolon);
  design::PrintNumber(out, tubeCount, NumberKind::Integer);
  WriteLayoutLines(out, layouts);
}

}  // namespace

void WriteRemovedTubesLines(sys::OutputChannel& out, const RemovedTubes& tubes) {
  WriteHead(out, tubes.tubeOD);
  for (std::size_t i = 0; i < tubes.centres.size(); ++i)
    WriteCentre(out, tubes.centres[i].x, tubes.centres[i].y,
                i < tubes.reasons.size() ? tubes.reasons[i] : RemovedReason::UnderInlet);
  WriteTail(out, tubes.tubeCount, tubes.layouts);
}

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
    WriteHead(*out_, tubeOD);
  }
  if (out_) WriteCentre(*out_, x, y, reason);
}

bool RemovedTubesWriter::Failed() const {
  return openError_ != sys::ErrorCode::None || (out_ && out_->Failed());
}

sys::Status RemovedTubesWriter::Seal(std::int32_t tubeCount,
                                     const std::vector<LayoutDigest>& layouts) {
  if (!opened_) return {};
  if (openError_ != sys::ErrorCode::None) return sys::Unexpected(openError_);
  WriteTail(*out_, tubeCount, layouts);
  return out_->Sync();
}

sys::Status RemovedTubesWriter::Close() {
  if (!opened_) return {};
  if (openError_ != sys::ErrorCode::None) return sys::Unexpected(openError_);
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
  if (sys::Status sealed = writer.Seal(tubes.tubeCount, tubes.layouts); !sealed) return sealed;
  return writer.Close();
}

sys::Result<RemovedTubesRead> ParseRemovedTubesLines(sys::InputChannel& in) {
  RemovedTubesRead read;
  RemovedTubes f;
  bool sawOD = false, sawCount = false;
  const auto fail = [&in, &read](std::string reason) -> sys::Result<RemovedTubesRead> {
    if (in.error() != sys::ErrorCode::None) return sys::Unexpected(in.error());
    read.ignored = std::move(reason);
    return read;
  };
  const auto number = [&in](NumberKind kind, double& out) {
    sys::Result<double> n =
        kind == NumberKind::Integer ? design::ReadNumber32(in) : design::ReadNumber(in, kind);
    if (!n || !std::isfinite(*n)) return false;
    out = *n;
    return true;
  };
  while (!in.AtEnd()) {
    sys::Result<std::string> key = design::ReadText(in);
    if (!key) return fail("a line too long");
    double a = 0, b = 0;
    if (*key == "Layout" && sawCount) {
      // The layouts it belongs to end the file.
      std::optional<LayoutDigest> layout = ReadLayoutLine(in);
      if (!layout) return fail("a Layout line of no layout");
      if (f.layouts.size() == kMaxLayoutsBound) return fail("too many Layout lines");
      f.layouts.push_back(*layout);
    } else if (sawCount) {
      return fail("a line after the tube count");
    } else if (*key == "TubeOD" && !sawOD) {
      if (!number(NumberKind::Single, a) || !(a > 0))
        return fail("a tube diameter that is no length");
      f.tubeOD = static_cast<float>(a);
      sawOD = true;
    } else if (const auto reason = ReasonOf(*key); reason && sawOD) {
      if (!number(NumberKind::Double, a) || !number(NumberKind::Double, b))
        return fail("a tube centre cut short or beyond the number range");
      f.centres.push_back({a, b});
      f.reasons.push_back(*reason);
    } else if (*key == "TubeCount" && sawOD) {
      if (!number(NumberKind::Integer, a) || a < 0) return fail("a tube count that is no count");
      f.tubeCount = static_cast<std::int32_t>(a);
      sawCount = true;
    } else {
      return fail("a line \"" + *key + "\" out of its place");
    }
  }
  if (in.error() != sys::ErrorCode::None) return sys::Unexpected(in.error());
  // A file cut short (no count at its end) is no file of a layout.
  if (!sawCount) return fail("no tube count at its end");
  read.tubes = std::move(f);
  return read;
}

namespace {

// The file as it stands, whatever layout it names.
sys::Result<RemovedTubesRead> ReadAnyRemovedTubesFile() {
  if (!sys::RegularFileExists(kRemovedTubesFileName)) return RemovedTubesRead{};
  auto opened = sys::OpenForReading(kRemovedTubesFileName, /*followLinks=*/false);
  if (!opened) return sys::Unexpected(opened.error());
  sys::Result<RemovedTubesRead> read = ParseRemovedTubesLines(**opened);
  (void)(*opened)->Close();
  return read;
}

}  // namespace

sys::Result<RemovedTubesRead> ReadRemovedTubesFile(const LayoutDigest& layout,
                                                   std::int32_t tubeCount,
                                                   std::optional<float> tubeOD) {
  sys::Result<RemovedTubesRead> read = ReadAnyRemovedTubesFile();
  if (!read || !read->tubes) return read;
  if (!NamesLayout(read->tubes->layouts, layout)) {
    read->tubes.reset();
  } else if (read->tubes->tubeCount != tubeCount || (tubeOD && *tubeOD != read->tubes->tubeOD)) {
    read->tubes.reset();
    read->ignored = "a tube count or diameter other than its layout's";
  }
  return read;
}

sys::Status RebindRemovedTubesFile(const LayoutDigest& from, const LayoutDigest& to) {
  sys::Result<RemovedTubesRead> read = ReadAnyRemovedTubesFile();
  if (!read) return sys::Unexpected(read.error());
  if (!read->tubes || !NamesLayout(read->tubes->layouts, from)) return {};
  AddLayout(read->tubes->layouts, to);
  return WriteRemovedTubesFile(*read->tubes);
}

RemovedTubesRead ReadLayoutRemovedTubes(LayoutReadFailure& failure) {
  if (!sys::RegularFileExists(kRemovedTubesFileName)) return {};
  std::int32_t count = 0;
  std::optional<float> diameter;
  {
    auto in = sys::OpenForReading(kLayoutFileName);
    if (!in) {
      failure = {in.error(), kLayoutFileName};
      return {};
    }
    GeometryReader reader(**in);
    GeometryRecord record;
    for (;;) {
      sys::Result<bool> more = reader.NextOf(KindBit(RecordKind::TubeHole), record);
      if (!more) {
        failure = {more.error(), kLayoutFileName};
        return {};
      }
      if (!*more) break;
      if (record.kind != RecordKind::TubeHole) continue;
      ++count;
      // A layout whose holes differ in size is none this program wrote.
      const float d = static_cast<float>(record.diameter);
      if (diameter && *diameter != d) return {};
      diameter = d;
    }
    (void)(*in)->Close();
  }
  const sys::Result<LayoutDigest> layout = CurrentLayoutDigest();
  if (!layout) {
    failure = {layout.error(), kLayoutFileName};
    return {};
  }
  sys::Result<RemovedTubesRead> file = ReadRemovedTubesFile(*layout, count, diameter);
  if (!file) {
    failure = {file.error(), kRemovedTubesFileName};
    return {};
  }
  return std::move(*file);
}

}  // namespace perfo::layout
