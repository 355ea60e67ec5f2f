#pragma once
// The design data of one tubesheet: the record every command reads, its edit
// copy that the input pages edit, and the operations that keep the two in
// step. Lengths are inches.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "design/number_text.hpp"
#include "platform/sys/result.hpp"

namespace perfo::design {

// Value sets of the choice fields; each field holds the 1-based position of
// the chosen radio button (0: none chosen yet). A stored value outside the
// set (a data file may hold any integer) reads as an enumerator of no name;
// IsKnown tells them apart.
enum class TemaClass : std::int16_t { R = 1, C = 2, B = 3 };
enum class PatternType : std::int16_t {
  Triangular = 1,
  TriangularRotated = 2,
  Square = 3,
  SquareRotated = 4
};
enum class OffsetMethod : std::int16_t { None = 1, Coordinates = 2, NoTubeWindow = 3 };
enum class PatternStart : std::int16_t {
  PassPartitionLanes = 1,
  OnCentreLines = 2,
  OffCentreLines = 3
};
// The side of the shell the no-tube window is on (a single in the record, a
// radio group on the input page).
enum class WindowArea : std::int16_t { Top = 1, Left = 2, Bottom = 3, Right = 4 };

constexpr bool IsKnown(TemaClass c) { return c >= TemaClass::R && c <= TemaClass::B; }
constexpr bool IsKnown(PatternType t) {
  return t >= PatternType::Triangular && t <= PatternType::SquareRotated;
}
constexpr bool IsKnown(OffsetMethod m) {
  return m >= OffsetMethod::None && m <= OffsetMethod::NoTubeWindow;
}
constexpr bool IsKnown(PatternStart s) {
  return s >= PatternStart::PassPartitionLanes && s <= PatternStart::OffCentreLines;
}
// Square and rotated square lattices (the TEMA cleaning-lane rules apply).
constexpr bool IsSquare(PatternType t) {
  return t == PatternType::Square || t == PatternType::SquareRotated;
}

// The names the program shows and prints for the choices; empty for a value
// outside the set. The full pattern name is the input page's caption and the
// result window's; the short one is the report's and the view panel's.
std::string_view ClassLetter(TemaClass c);         // "R", "C", "B"
std::string_view PatternName(PatternType t);       // "Triangular Rotated"
std::string_view PatternShortName(PatternType t);  // "Triangular (R)"

// The 21 fields, in data-file order and input-page control order. The
// stored types are those of the data file; the choice fields are read and
// set through the typed accessors below.
struct DesignData {
  std::int16_t TemaClass = 0;
  double TubesheetOD = 0;
  double BoltCircleDia = 0;
  std::int16_t BoltHoleCount = 0;
  float BoltHoleDia = 0;
  double ShellID = 0;
  double BaffleClearance = 0;  // on diameter; 0 = TEMA default
  double OuterTubeLimit = 0;   // diameter; 0 = calculated
  float TubeOD = 0;
  double TubePitch = 0;  // 0 = TEMA default
  std::int16_t PatternType = 0;
  std::int16_t TieRodCount = 0;  // 0 = TEMA default, -1 = none of diameter 0
  float TieRodDia = 0;
  std::int16_t OffsetMethod = 0;
  double OffsetX = 0;
  double OffsetY = 0;
  float WindowArea = 0;   // 1 to 4: top, left, bottom, right
  double WindowSize = 0;  // band width from the shell inside diameter
  std::int16_t PatternStart = 0;
  double HorizontalLane = 0;
  double VerticalLane = 0;

  design::TemaClass Tema() const { return static_cast<design::TemaClass>(TemaClass); }
  design::PatternType Pattern() const { return static_cast<design::PatternType>(PatternType); }
  design::OffsetMethod Offset() const { return static_cast<design::OffsetMethod>(OffsetMethod); }
  design::PatternStart Start() const { return static_cast<design::PatternStart>(PatternStart); }
  // The window side when the stored single is exactly 1, 2, 3 or 4.
  std::optional<design::WindowArea> Window() const;

  void SetTema(design::TemaClass c) { TemaClass = static_cast<std::int16_t>(c); }
  void SetPattern(design::PatternType t) { PatternType = static_cast<std::int16_t>(t); }
  void SetOffset(design::OffsetMethod m) { OffsetMethod = static_cast<std::int16_t>(m); }
  void SetStart(design::PatternStart s) { PatternStart = static_cast<std::int16_t>(s); }
  void SetWindow(design::WindowArea a) { WindowArea = static_cast<float>(a); }

  friend bool operator==(const DesignData&, const DesignData&) = default;
};

constexpr int kDesignFieldCount = 21;

// The edit copy, in the two blocks the input pages bind to. The same fields
// and types, except that WindowArea is an integer here (a radio group).
struct EditPage1 {
  static constexpr int kPage = 1;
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
  static constexpr int kPage = 2;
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

// The number form a stored type is written in.
template <typename T>
constexpr NumberKind KindOf() {
  if constexpr (std::is_same_v<T, std::int16_t>)
    return NumberKind::Integer;
  else if constexpr (std::is_same_v<T, float>)
    return NumberKind::Single;
  else
    return NumberKind::Double;
}

// One field of the design record: its member in the record and in the edit
// copy's block (which names the input page), the number form of the record's
// member in a data file, and the help topic of its controls.
template <typename Stored, typename Page, typename Edited>
struct DesignField {
  Stored DesignData::*record;
  Edited Page::*edit;
  NumberKind kind;
  int helpTopic;
  static constexpr int kPage = Page::kPage;
};

// Spelled out for compilers without deduction for aggregates (clang 14).
template <typename Stored, typename Page, typename Edited>
DesignField(Stored DesignData::*, Edited Page::*, NumberKind, int)
    -> DesignField<Stored, Page, Edited>;

// The one description of the 21 fields, in data-file order (and, within each
// page, in input-page control order). Reading and writing data files, the
// edit copy's commit and refresh, and the input pages' bindings all walk it.
inline constexpr auto kDesignFields = std::make_tuple(
    DesignField{&DesignData::TemaClass, &EditPage1::TemaClass, NumberKind::Integer, 1},
    DesignField{&DesignData::TubesheetOD, &EditPage1::TubesheetOD, NumberKind::Double, 2},
    DesignField{&DesignData::BoltCircleDia, &EditPage1::BoltCircleDia, NumberKind::Double, 3},
    DesignField{&DesignData::BoltHoleCount, &EditPage1::BoltHoleCount, NumberKind::Integer, 4},
    DesignField{&DesignData::BoltHoleDia, &EditPage1::BoltHoleDia, NumberKind::Single, 5},
    DesignField{&DesignData::ShellID, &EditPage1::ShellID, NumberKind::Double, 6},
    DesignField{&DesignData::BaffleClearance, &EditPage1::BaffleClearance, NumberKind::Double, 7},
    DesignField{&DesignData::OuterTubeLimit, &EditPage1::OuterTubeLimit, NumberKind::Double, 8},
    DesignField{&DesignData::TubeOD, &EditPage1::TubeOD, NumberKind::Single, 9},
    DesignField{&DesignData::TubePitch, &EditPage1::TubePitch, NumberKind::Double, 10},
    DesignField{&DesignData::PatternType, &EditPage1::PatternType, NumberKind::Integer, 11},
    DesignField{&DesignData::TieRodCount, &EditPage2::TieRodCount, NumberKind::Integer, 12},
    DesignField{&DesignData::TieRodDia, &EditPage2::TieRodDia, NumberKind::Single, 12},
    DesignField{&DesignData::OffsetMethod, &EditPage2::OffsetMethod, NumberKind::Integer, 13},
    DesignField{&DesignData::OffsetX, &EditPage2::OffsetX, NumberKind::Double, 13},
    DesignField{&DesignData::OffsetY, &EditPage2::OffsetY, NumberKind::Double, 13},
    DesignField{&DesignData::WindowArea, &EditPage2::WindowArea, NumberKind::Single, 13},
    DesignField{&DesignData::WindowSize, &EditPage2::WindowSize, NumberKind::Double, 13},
    DesignField{&DesignData::PatternStart, &EditPage2::PatternStart, NumberKind::Integer, 14},
    DesignField{&DesignData::HorizontalLane, &EditPage2::HorizontalLane, NumberKind::Double, 14},
    DesignField{&DesignData::VerticalLane, &EditPage2::VerticalLane, NumberKind::Double, 14});

static_assert(std::tuple_size_v<decltype(kDesignFields)> == kDesignFieldCount);
static_assert(std::apply(
    [](const auto&... f) {
      return ((f.kind == KindOf<std::remove_cvref_t<decltype(DesignData{}.*f.record)>>()) && ...);
    },
    kDesignFields));

// Calls f(field, index) for every field of the table in file order.
template <typename F>
constexpr void ForEachDesignField(F&& f) {
  std::apply(
      [&](const auto&... field) {
        int index = 0;
        (f(field, index++), ...);
      },
      kDesignFields);
}

// Calls f(member, field, index) for each member of an edit copy block, in
// control order: the slots the input page binds its controls to.
template <typename Page, typename F>
void ForEachEditMember(Page& page, F&& f) {
  ForEachDesignField([&](const auto& field, int index) {
    if constexpr (std::remove_cvref_t<decltype(field)>::kPage == Page::kPage)
      f(page.*field.edit, field, index);
  });
}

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
// The record member's name of field i (0-based), "TemaClass" to
// "VerticalLane"; empty outside 0 to 20.
std::string_view FieldName(int index);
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
