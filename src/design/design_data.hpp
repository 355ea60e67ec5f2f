#pragma once
// The design data of one tubesheet: the record every command reads, its edit
// copy that the input pages edit, and the operations that keep the two in
// step. Lengths are inches.

#include <array>
#include <cstdint>

#include "platform/sys/result.hpp"
#include "design/number_text.hpp"

namespace perfo::design {

// Value sets of the choice fields; each field holds the 1-based position of
// the chosen radio button (0: none chosen yet).
enum class TemaClass : std::int16_t { R = 1, C = 2, B = 3 };
enum class PatternType : std::int16_t { Triangular = 1, TriangularRotated = 2, Square = 3, SquareRotated = 4 };
enum class OffsetMethod : std::int16_t { None = 1, Coordinates = 2, NoTubeWindow = 3 };
enum class PatternStart : std::int16_t { PassPartitionLanes = 1, OnCentreLines = 2, OffCentreLines = 3 };

// The 21 fields, in data-file order and input-page control order.
struct DesignData {
  std::int16_t TemaClass = 0;
  double TubesheetOD = 0;
  double BoltCircleDia = 0;
  std::int16_t BoltHoleCount = 0;
  float BoltHoleDia = 0;
  double ShellID = 0;
  double BaffleClearance = 0;   // on diameter; 0 = TEMA default
  double OuterTubeLimit = 0;    // diameter; 0 = calculated
  float TubeOD = 0;
  double TubePitch = 0;         // 0 = TEMA default
  std::int16_t PatternType = 0;
  std::int16_t TieRodCount = 0;  // 0 = TEMA default, -1 = none of diameter 0
  float TieRodDia = 0;
  std::int16_t OffsetMethod = 0;
  double OffsetX = 0;
  double OffsetY = 0;
  float WindowArea = 0;         // 1 to 4: top, left, bottom, right
  double WindowSize = 0;        // band width from the shell inside diameter
  std::int16_t PatternStart = 0;
  double HorizontalLane = 0;
  double VerticalLane = 0;

  friend bool operator==(const DesignData&, const DesignData&) = default;
};

constexpr int kDesignFieldCount = 21;

// The edit copy, in the two blocks the input pages bind to. The same fields
// and types, except that WindowArea is an integer here.
struct EditPage1 {
  std::int16_t TemaClass = 0;
  double TubesheetOD = 0;
  double BoltCircleDia = 0;
  std::int16_t BoltHoleCount = 0;
  float BoltHoleDia = 0;
  double ShellID = 0;
  double BaffleClearance = 0;
  double OuterTubeLimit = 0;
  float TubeOD = 0;
  double TubePitch = 0;
  std::int16_t PatternType = 0;
  friend bool operator==(const EditPage1&, const EditPage1&) = default;
};

struct EditPage2 {
  std::int16_t TieRodCount = 0;
  float TieRodDia = 0;
  std::int16_t OffsetMethod = 0;
  double OffsetX = 0;
  double OffsetY = 0;
  std::int16_t WindowArea = 0;
  double WindowSize = 0;
  std::int16_t PatternStart = 0;
  double HorizontalLane = 0;
  double VerticalLane = 0;
  friend bool operator==(const EditPage2&, const EditPage2&) = default;
};

struct EditCopy {
  EditPage1 page1;
  EditPage2 page2;
  friend bool operator==(const EditCopy&, const EditCopy&) = default;
};

// One field's value and the number form it is written in.
struct FieldValue {
  double value;
  NumberKind kind;
};

// The 21 values in file order with their forms (WindowArea a single).
std::array<FieldValue, kDesignFieldCount> FieldValues(const DesignData& data);
// The same from the edit copy (WindowArea an integer).
std::array<FieldValue, kDesignFieldCount> FieldValues(const EditCopy& copy);
// The kind of field i (0-based) of the record.
NumberKind FieldKind(int index);
// Stores a value (already converted to the field's kind) into field i.
void SetField(DesignData& data, int index, double value);

// Copies the edit copy into the record; WindowArea becomes a single exactly.
void CommitEditCopy(const EditCopy& copy, DesignData& data);

// Copies the record into the edit copy; WindowArea is rounded to the nearest
// whole number, ties to even (2.5 gives 2, 3.5 gives 4). A WindowArea that
// does not fit a 16-bit integer is an overflow: that field keeps its value
// in the edit copy and the error is returned, every other field is copied.
sys::Status RefreshEditCopyData(const DesignData& data, EditCopy& copy);

// The values of Clear Workspace: the first choice of every choice group,
// every other field 0.
DesignData ClearedDesignData();

// The sufficiency guard's test: tubesheet, shell and tube diameters all
// non-zero (exact comparison; negative values pass).
bool HasSufficientData(const DesignData& data);

}  // namespace perfo::design
