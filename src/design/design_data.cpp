/*
 * Moves design values between the record, the edit copy and the indexed form that data files use,
 * and gives the names of choices and fields. The conversions walk the one field table through
 * ForEachDesignField or ForEachEditMember, so an index means the same field in all of them.
 * WindowArea is the one field whose type differs between record and edit copy, and so the one
 * whose refresh can fail.
 */
#include "design/design_data.hpp"

#include <cmath>

namespace perfo::design {
namespace {

// Commit: a member of the edit copy into the record's member of the same
// field (the integer WindowArea becomes a single exactly).
template <typename Stored, typename Edited>
void Commit(Stored& to, Edited from) {
  to = static_cast<Stored>(from);
}

// Refresh: the record's member into the edit copy's. The single WindowArea
// is rounded to the nearest whole number, ties to even (the default rounding
// mode); one beyond the 16-bit range is an overflow and leaves the edit
// copy's value.
template <typename T>
sys::Status Refresh(T& to, T from) {
  to = from;
  return {};
}
// The template above needs both arguments of one type, so an integer target with a single source
// is resolved to this overload.
sys::Status Refresh(std::int16_t& to, float from) {
  const double whole = std::nearbyint(static_cast<double>(from));
  // The range is tested after rounding: 32767.4 becomes 32767 and fits, 32767.5 becomes 32768 and
  // overflows. NaN would pass both comparisons, hence the finite test; casting such values would
  // be undefined.
  if (!std::isfinite(whole) || whole < -32768.0 || whole > 32767.0)
    return sys::Unexpected(sys::ErrorCode::Overflow);
  to = static_cast<std::int16_t>(whole);
  return {};
}

}  // namespace

std::string_view ClassLetter(TemaClass c) {
  switch (c) {
    case TemaClass::R:
      return "R";
    case TemaClass::C:
      return "C";
    case TemaClass::B:
      return "B";
  }
  // Reached by a stored number outside the set, such as 0 or 7, because the record's accessors
  // cast without checking.
  return "";
}

std::string_view PatternName(PatternType t) {
  switch (t) {
    case PatternType::Triangular:
      return "Triangular";
    case PatternType::TriangularRotated:
      return "Triangular Rotated";
    case PatternType::Square:
      return "Square";
    case PatternType::SquareRotated:
      return "Square Rotated";
  }
  return "";
}

std::string_view PatternShortName(PatternType t) {
  switch (t) {
    case PatternType::Triangular:
      return "Triangular";
    case PatternType::TriangularRotated:
      return "Triangular (R)";
    case PatternType::Square:
      return "Square";
    case PatternType::SquareRotated:
      return "Square (R)";
  }
  return "";
}

std::optional<WindowArea> DesignData::Window() const {
  for (design::WindowArea a : {design::WindowArea::Top, design::WindowArea::Left,
                               design::WindowArea::Bottom, design::WindowArea::Right}) {
    // The comparison is exact, so 2.5 gives no side here, although RefreshEditCopyData rounds it
    // to 2, which is Left once committed back.
    if (WindowArea == static_cast<float>(a)) return a;
  }
  return std::nullopt;
}

std::array<FieldValue, kDesignFieldCount> FieldValues(const DesignData& d) {
  std::array<FieldValue, kDesignFieldCount> values{};
  ForEachDesignField([&](const auto& field, int i) {
    values[static_cast<std::size_t>(i)] = {static_cast<double>(d.*field.record), field.kind};
  });
  return values;
}

std::array<FieldValue, kDesignFieldCount> FieldValues(const EditCopy& copy) {
  std::array<FieldValue, kDesignFieldCount> values{};
  // The edit copy's own types: its WindowArea is written as an integer.
  auto put = [&](const auto& member, const auto&, int i) {
    using Edited = std::remove_cvref_t<decltype(member)>;
    // The form comes from the member's own type, not from field.kind, which describes the record:
    // a window side of 2 is an Integer here and a Single in the record's list.
    values[static_cast<std::size_t>(i)] = {static_cast<double>(member), KindOf<Edited>()};
  };
  // The first page fills indexes 0 to 10 and the second 11 to 20, so both calls are needed for a
  // full list.
  ForEachEditMember(copy.page1, put);
  ForEachEditMember(copy.page2, put);
  return values;
}

std::string_view FieldName(int index) {
  // Kept by hand in the order of kDesignFields; a field added or moved there must change here in
  // the same place.
  static constexpr std::string_view kNames[kDesignFieldCount] = {
      "TemaClass",      "TubesheetOD",  "BoltCircleDia", "BoltHoleCount",  "BoltHoleDia",
      "ShellID",        "BaffleClearance", "OuterTubeLimit", "TubeOD",     "TubePitch",
      "PatternType",    "TieRodCount",  "TieRodDia",     "OffsetMethod",   "OffsetX",
      "OffsetY",        "WindowArea",   "WindowSize",    "PatternStart",   "HorizontalLane",
      "VerticalLane"};
  if (index < 0 || index >= kDesignFieldCount) return {};
  return kNames[index];
}

NumberKind FieldKind(int index) {
  // An index that matches no field leaves this as the answer.
  NumberKind kind = NumberKind::Double;
  ForEachDesignField([&](const auto& field, int i) {
    if (i == index) kind = field.kind;
  });
  return kind;
}

void SetField(DesignData& d, int index, double v) {
  ForEachDesignField([&](const auto& field, int i) {
    using Stored = std::remove_cvref_t<decltype(d.*field.record)>;
    // The value must fit the stored type, since an out-of-range cast to a 16-bit integer is
    // undefined. An index outside the table changes nothing.
    if (i == index) d.*field.record = static_cast<Stored>(v);
  });
}

void CommitEditCopy(const EditCopy& copy, DesignData& d) {
  auto commit = [&](const auto& member, const auto& field, int) {
    Commit(d.*field.record, member);
  };
  ForEachEditMember(copy.page1, commit);
  ForEachEditMember(copy.page2, commit);
}

sys::Status RefreshEditCopyData(const DesignData& d, EditCopy& copy) {
  sys::Status status;
  auto refresh = [&](auto& member, const auto& field, int) {
    // Assigned only on failure, so later fields that copy well do not wipe out the error, and the
    // walk still reaches them.
    if (sys::Status s = Refresh(member, d.*field.record); !s) status = s;
  };
  ForEachEditMember(copy.page1, refresh);
  ForEachEditMember(copy.page2, refresh);
  return status;
}

DesignData ClearedDesignData() {
  // The record starts as all zeros, where a choice of 0 means none chosen; the setters below turn
  // each of the five into 1.
  DesignData d;
  d.SetTema(TemaClass::R);
  d.SetPattern(PatternType::Triangular);
  d.SetOffset(OffsetMethod::None);
  d.SetWindow(WindowArea::Top);
  d.SetStart(PatternStart::PassPartitionLanes);
  return d;
}

bool HasSufficientData(const DesignData& d) {
  return d.ShellID != 0 && d.TubeOD != 0 && d.TubesheetOD != 0;
}

}  // namespace perfo::design
