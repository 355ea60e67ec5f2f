#pragma once
// The pattern sort: reorders the tube holes of the layout scratch file
// "PERFOGRA.TMP" in the current directory into rows, each row run in the
// opposite direction to the row before, so that a drilling tool or plotter
// travels a serpentine path. The other records keep their order ahead of the
// tube holes; records of unknown kinds are dropped. Coordinates leave the
// sort rounded to single precision.
//
// The sort works through three intermediate files in the current directory,
// "PATTERN.001" (the records that are not tube holes), "PATTERN.002" (the
// holes in file order) and "PATTERN.003" (the holes in row order), and
// removes exactly these three files (regular files only) when it ends, done
// or failed. The scratch file is replaced only when it was written whole and
// only while it is still the file that was read (same file, same size and
// modification time): a layout that another command wrote meanwhile is
// never replaced by the sorted old one. A failing sort leaves it as it was.
// A layout without tube holes leaves it unchanged too.
//
// Memory: 4 bytes a hole (the X as a single), 16 bytes for each stretch of
// consecutive holes on one Y (a row of the layout engine's has one or a
// few) and one row array.

#include <cstdint>

#include "output/output_status.hpp"

namespace perfo::output {

inline constexpr const char* kSortFileRest = "PATTERN.001";
inline constexpr const char* kSortFileHoles = "PATTERN.002";
inline constexpr const char* kSortFileRows = "PATTERN.003";

struct SortSummary {
  std::int64_t tubeHoles = 0;  // tube-hole records sorted
  bool rewritten = false;      // false: no tube hole, the scratch file unchanged
  // Another program replaced or rewrote the scratch file while it was
  // sorted: its file was kept and the sort failed.
  bool changedMeanwhile = false;
};

// Sorts "PERFOGRA.TMP" in the current directory. `summary` (may be null)
// receives the hole count. Reads and writes that fail are reported with
// their step; the scratch file is then untouched.
OutputStatus SortPattern(SortSummary* summary = nullptr);

}  // namespace perfo::output
