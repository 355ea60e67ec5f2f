#pragma once
// The sizes a shop drills the holes of a tubesheet to: tube holes a little
// over the tube diameter, by the tube-hole tables of TEMA (a standard fit,
// or a close fit on request), and tie-rod holes as blind tapped holes, the
// tap drill and the thread taken from the tie-rod diameter (3/8-16 UNC,
// 1/2-13 UNC, ...). Bolt holes are drilled at their own diameter.
//
// The sizes come from a table file a shop may edit, "PFGDRILL.TXT",
// installed beside the help file. Lengths are inches unless written with
// "mm"; a thread's pitch is "16tpi" (threads an inch) or "1.5mm". "#"
// starts a comment. One size a line:
//   tube OD  STANDARD UNDER  CLOSE UNDER  OVER
//       the hole diameters of the standard and the close fit, the under
//       tolerance of each and the over tolerance (of 96 % of the holes)
//   tap  ROD  PITCH  TAPDRILL  THREAD...
//       the tie-rod diameter, the thread's pitch, the tap drill diameter and
//       the thread's name (the rest of the line: "3/8-16 UNC")
// A tube or tie-rod diameter the table does not hold is refused with a
// message naming it; no size is ever guessed.
//
// Every function here is plain: a caller that needs the drilled diameter of
// a hole of the layout file (a drilling program, a solid model) gives the
// record's kind and diameter and gets the size.

#include <string>
#include <string_view>
#include <vector>

#include "layout/geometry_record.hpp"

namespace perfo::layout {

inline constexpr const char* kHoleSizesFileName = "PFGDRILL.TXT";

// Two diameters of the table are the same size within this, inches: a
// diameter entered as .394 finds the 10 mm tie rod.
inline constexpr double kHoleSizeMatch = 0.001;

enum class TubeFit : unsigned char { Standard, Close };

// One tube size of the table; inches.
struct TubeHoleSize {
  double tubeOD = 0;
  double standard = 0, standardUnder = 0;
  double close = 0, closeUnder = 0;
  double over = 0;
};

// One tie-rod size of the table; inches.
struct TapSize {
  double rod = 0;       // the tie-rod (thread major) diameter
  double pitch = 0;     // one thread
  double tapDrill = 0;  // the tap drill diameter
  std::string thread;   // "3/8-16 UNC"
};

struct HoleSizeTable {
  std::vector<TubeHoleSize> tubes;
  std::vector<TapSize> taps;
};

struct HoleSizeTableRead {
  HoleSizeTable table;
  std::string error;  // empty when read: else "line 7: not a tube size", or the file's error text
};

// Reads the table from text; a line that is not one of the forms above is
// an error naming the line, as is a table without any size.
HoleSizeTableRead ParseHoleSizeTable(std::string_view text);
// Reads the table file at `path` (at most 64 KB); an unreadable file gives
// its error text.
HoleSizeTableRead ReadHoleSizeTable(const std::string& path);

// Reads a shop table file of at most 64 KB into `text`; returns the error
// text ("ERROR (53): File Not Found", "more than 64 KB"), empty when read.
std::string ReadTableFile(const std::string& path, std::string& text);
// The next blank-separated word of a table line, taken off its front.
std::string_view NextTableWord(std::string_view& line);

// The table's size for a tube or tie-rod diameter (inches), or nullptr.
const TubeHoleSize* FindTubeHole(const HoleSizeTable& table, double tubeOD);
const TapSize* FindTap(const HoleSizeTable& table, double rod);

// The drilled size of one hole of the layout file.
struct DrilledHole {
  double diameter = 0;           // inches: the tube hole, the tap drill, the bolt hole
  bool blind = false;            // a tapped tie-rod hole, never drilled through
  double under = 0, over = 0;    // the tube hole's tolerances (0 for the others)
  const TapSize* tap = nullptr;  // the thread of a tie-rod hole
  std::string problem;           // not empty: the table has no size for the hole
};
// The size of a hole of kind TubeHole, TieRod or BoltHole and the layout's
// `diameter` (inches). A tube or tie rod the table does not hold gives the
// problem "no tube-hole size for 0.8000 in. tubes in PFGDRILL.TXT".
DrilledHole DrilledHoleOf(const HoleSizeTable& table, RecordKind kind, double diameter,
                          TubeFit fit);

}  // namespace perfo::layout
