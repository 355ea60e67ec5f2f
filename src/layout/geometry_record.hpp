#pragma once
// The layout scratch file "PERFOGRA.TMP": the whole geometry of the last
// calculated tubesheet, one GeometryRecord a line, in generation order. The
// calculation writes it; the viewer, DXF export, coordinate listing and
// pattern sort read it back with GeometryReader.
//
// Line forms (number items carry their sign position and trailing blank):
//   TubeSheetDia, 0, 0, <double D> <int 8>
//   BoltCircle, 0, 0, <double D> <int 5>
//   BoltHole, <double X> , <double Y> , <single d> <int 10>
//   CenterLine, <double X1>, <double Y1>, <double X2>, <double Y2>, <int 10>
//   TieRod, <double X> , <double Y> , <single d> <int 12>
//   TubeHole , <double X> , <double Y> , <single d> <int 5>
//   OTL, 0, 0, <double D> <int 8>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "design/number_text.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::layout {

inline constexpr const char* kLayoutFileName = "PERFOGRA.TMP";
inline constexpr const char* kTieRodFileName = "TRDATA.TMP";

enum class RecordKind : std::uint8_t {
  TubeSheetDia,
  BoltCircle,
  BoltHole,
  CenterLine,
  TieRod,
  TubeHole,
  OTL
};

// The colours the calculation gives each kind.
constexpr std::int16_t kColourTubesheet = 8;
constexpr std::int16_t kColourBoltCircle = 5;
constexpr std::int16_t kColourBoltHole = 10;
constexpr std::int16_t kColourCenterLine = 10;
constexpr std::int16_t kColourTieRod = 12;
constexpr std::int16_t kColourTubeHole = 5;
constexpr std::int16_t kColourOtl = 8;

struct GeometryRecord {
  RecordKind kind = RecordKind::TubeHole;
  double x = 0;  // centre, or first end of a centre line
  double y = 0;
  double x2 = 0;  // second end of a centre line
  double y2 = 0;
  double diameter = 0;  // circles; as read back, rounded to single precision
  std::int16_t colour = 0;
};

// The keyword of a kind ("TubeHole", "TubeSheetDia", ...).
std::string_view Keyword(RecordKind kind);
// The kind of a keyword; false for any other text.
bool KindOfKeyword(std::string_view keyword, RecordKind& kind);
constexpr bool IsCircle(RecordKind kind) { return kind != RecordKind::CenterLine; }

// Writes one record in the calculation's line form.
void WriteRecord(sys::OutputChannel& out, const GeometryRecord& record);

// Writes the tube field's lines (tube holes and tie rods) of one
// calculation, in the same line forms as WriteRecord, assembling each line
// straight in the channel's buffer: this is the hot path of a large layout.
// Each distinct coordinate is formatted once (the Y of a row, the X of a
// column recur on many lines). A value that is not finite fails the channel
// with Overflow.
class FieldLineWriter {
 public:
  FieldLineWriter(sys::OutputChannel& out, float tubeOD, float tieRodDia);
  void TubeHole(double x, double y) { Line(hole_, x, y); }
  void TieRod(double x, double y) { Line(rod_, x, y); }

 private:
  // The fixed parts of one kind's lines: the keyword with its separator,
  // and everything after Y (diameter, colour, line end); and the end of the
  // line from Y on for the last Y written, the same for every hole of a
  // row. Each is copied whole, a copy of known size; only its first bytes
  // count.
  struct LineForm {
    char head[16];
    std::size_t headSize = 0;
    char tail[48];
    std::size_t tailSize = 0;
    bool ok = true;  // false: the diameter has no number text
    char rowEnd[design::kMaxNumberText + 1 + sizeof tail];
    std::size_t rowEndSize = 0;  // 0: none yet
    std::uint64_t rowY = 0;      // the bits of its Y
  };
  // The longest line: head, X and its separator, the end from Y on.
  static constexpr std::size_t kMaxLine =
      sizeof LineForm::head + design::kMaxNumberText + 4 + sizeof LineForm::rowEnd;
  static LineForm Form(std::string_view keyword, float diameter, std::int16_t colour);
  void Line(LineForm& form, double x, double y);
  bool RowEnd(LineForm& form, double y, std::uint64_t bits);

  sys::OutputChannel& out_;
  design::NumberTextCache coordinates_{design::NumberKind::Double};
  LineForm hole_;
  LineForm rod_;
};

// Convenience constructors with the calculation's colours.
GeometryRecord TubesheetRecord(double diameter);
GeometryRecord BoltCircleRecord(double diameter);
GeometryRecord BoltHoleRecord(double x, double y, float diameter);
GeometryRecord CenterLineRecord(double x1, double y1, double x2, double y2);
GeometryRecord TieRodRecord(double x, double y, float diameter);
GeometryRecord TubeHoleRecord(double x, double y, float diameter);
GeometryRecord OtlRecord(double diameter);

// A kind as a member of a set of kinds.
constexpr std::uint8_t KindBit(RecordKind kind) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(kind));
}

// Reads records item by item, in either separator style (the calculation's
// or the sort's). A keyword that is none of the seven is consumed alone and
// the next item is taken as the next keyword.
class GeometryReader {
 public:
  explicit GeometryReader(sys::InputChannel& in) : in_(in) {}
  // The next record: true with the record, false at the end of the file
  // (tested after each record; the first record is always read). A failed
  // read (a record cut short, a value out of range) is an error.
  sys::Result<bool> Next(GeometryRecord& record);
  // As Next, for the records of the kinds in `kinds` only (KindBit of each,
  // or-ed): the numbers of the other records are read past as items,
  // without being converted, so a value out of range there does not stop a
  // reader that needs none of it.
  sys::Result<bool> NextOf(std::uint8_t kinds, GeometryRecord& record);
  // Reads past the next record of a known kind without converting its
  // numbers: true when there was one, false at the end of the file. A
  // record cut short is an error.
  sys::Result<bool> SkipNext();

 private:
  sys::Result<bool> Read(std::uint8_t kinds, GeometryRecord& record, bool stopAfterSkip = false);
  // A record read in one scan of its line in the buffer (the form the
  // program writes), one of a kind not wanted read past, or nothing read
  // (the item readers then take it).
  enum class Scanned : std::uint8_t { No, Wanted, Skipped };
  Scanned ScanRecord(std::uint8_t kinds, GeometryRecord& record);

  // The end of the last line read in one scan, from the blanks after X's
  // comma on, and what it held.
  struct LineTail {
    std::size_t size = 0;  // 0: none yet
    RecordKind kind = RecordKind::TubeHole;
    char text[64];
    double y = 0, x2 = 0, y2 = 0, diameter = 0;
    std::int16_t colour = 0;
  };

  sys::InputChannel& in_;
  LineTail tail_;
  design::NumberValueCache values_;
  bool first_ = true;
};

// Reads two number items of a kind as two design::ReadNumber calls read
// them (the X and Y of a hole in the sort's own files); where both lie on
// one line in the buffer in the plain form the program writes, in one scan.
sys::Status ReadNumberPair(sys::InputChannel& in, design::NumberKind kind, double& first,
                           double& second);

// Whether a layout file holds a layout: at least one record of a known
// kind (a file of commas or random bytes holds none). Reads up to the first
// such record; a read failure is an error.
sys::Result<bool> HoldsLayout(const std::string& path);

// The number of TubeHole records of a layout file (the tube count that the
// viewer and the report show when no calculation ran in this session).
sys::Result<std::int32_t> CountTubeHoles(const std::string& path);

}  // namespace perfo::layout
