#include "design/design_data.hpp"

#include <cmath>

namespace perfo::design {

std::array<FieldValue, kDesignFieldCount> FieldValues(const DesignData& d) {
  using K = NumberKind;
  return {{
      {static_cast<double>(d.TemaClass), K::Integer},
      {d.TubesheetOD, K::Double},
      {d.BoltCircleDia, K::Double},
      {static_cast<double>(d.BoltHoleCount), K::Integer},
      {d.BoltHoleDia, K::Single},
      {d.ShellID, K::Double},
      {d.BaffleClearance, K::Double},
      {d.OuterTubeLimit, K::Double},
      {d.TubeOD, K::Single},
      {d.TubePitch, K::Double},
      {static_cast<double>(d.PatternType), K::Integer},
      {static_cast<double>(d.TieRodCount), K::Integer},
      {d.TieRodDia, K::Single},
      {static_cast<double>(d.OffsetMethod), K::Integer},
      {d.OffsetX, K::Double},
      {d.OffsetY, K::Double},
      {d.WindowArea, K::Single},
      {d.WindowSize, K::Double},
      {static_cast<double>(d.PatternStart), K::Integer},
      {d.HorizontalLane, K::Double},
      {d.VerticalLane, K::Double},
  }};
}

std::array<FieldValue, kDesignFieldCount> FieldValues(const EditCopy& copy) {
  DesignData d;
  CommitEditCopy(copy, d);
  auto values = FieldValues(d);
  values[16].kind = NumberKind::Integer;
  return values;
}

NumberKind FieldKind(int index) {
  static const auto kinds = FieldValues(DesignData{});
  return kinds[static_cast<std::size_t>(index)].kind;
}

void SetField(DesignData& d, int index, double v) {
  const auto i16 = [v] { return static_cast<std::int16_t>(v); };
  const auto f32 = [v] { return static_cast<float>(v); };
  switch (index) {
    case 0: d.TemaClass = i16(); break;
    case 1: d.TubesheetOD = v; break;
    case 2: d.BoltCircleDia = v; break;
    case 3: d.BoltHoleCount = i16(); break;
    case 4: d.BoltHoleDia = f32(); break;
    case 5: d.ShellID = v; break;
    case 6: d.BaffleClearance = v; break;
    case 7: d.OuterTubeLimit = v; break;
    case 8: d.TubeOD = f32(); break;
    case 9: d.TubePitch = v; break;
    case 10: d.PatternType = i16(); break;
    case 11: d.TieRodCount = i16(); break;
    case 12: d.TieRodDia = f32(); break;
    case 13: d.OffsetMethod = i16(); break;
    case 14: d.OffsetX = v; break;
    case 15: d.OffsetY = v; break;
    case 16: d.WindowArea = f32(); break;
    case 17: d.WindowSize = v; break;
    case 18: d.PatternStart = i16(); break;
    case 19: d.HorizontalLane = v; break;
    case 20: d.VerticalLane = v; break;
    default: break;
  }
}

void CommitEditCopy(const EditCopy& copy, DesignData& d) {
  const EditPage1& p1 = copy.page1;
  const EditPage2& p2 = copy.page2;
  d.TemaClass = p1.TemaClass;
  d.TubesheetOD = p1.TubesheetOD;
  d.BoltCircleDia = p1.BoltCircleDia;
  d.BoltHoleCount = p1.BoltHoleCount;
  d.BoltHoleDia = p1.BoltHoleDia;
  d.ShellID = p1.ShellID;
  d.BaffleClearance = p1.BaffleClearance;
  d.OuterTubeLimit = p1.OuterTubeLimit;
  d.TubeOD = p1.TubeOD;
  d.TubePitch = p1.TubePitch;
  d.PatternType = p1.PatternType;
  d.TieRodCount = p2.TieRodCount;
  d.TieRodDia = p2.TieRodDia;
  d.OffsetMethod = p2.OffsetMethod;
  d.OffsetX = p2.OffsetX;
  d.OffsetY = p2.OffsetY;
  d.WindowArea = static_cast<float>(p2.WindowArea);
  d.WindowSize = p2.WindowSize;
  d.PatternStart = p2.PatternStart;
  d.HorizontalLane = p2.HorizontalLane;
  d.VerticalLane = p2.VerticalLane;
}

sys::Status RefreshEditCopyData(const DesignData& d, EditCopy& copy) {
  EditPage1& p1 = copy.page1;
  EditPage2& p2 = copy.page2;
  p1.TemaClass = d.TemaClass;
  p1.TubesheetOD = d.TubesheetOD;
  p1.BoltCircleDia = d.BoltCircleDia;
  p1.BoltHoleCount = d.BoltHoleCount;
  p1.BoltHoleDia = d.BoltHoleDia;
  p1.ShellID = d.ShellID;
  p1.BaffleClearance = d.BaffleClearance;
  p1.OuterTubeLimit = d.OuterTubeLimit;
  p1.TubeOD = d.TubeOD;
  p1.TubePitch = d.TubePitch;
  p1.PatternType = d.PatternType;
  p2.TieRodCount = d.TieRodCount;
  p2.TieRodDia = d.TieRodDia;
  p2.OffsetMethod = d.OffsetMethod;
  p2.OffsetX = d.OffsetX;
  p2.OffsetY = d.OffsetY;
  p2.WindowSize = d.WindowSize;
  p2.PatternStart = d.PatternStart;
  p2.HorizontalLane = d.HorizontalLane;
  p2.VerticalLane = d.VerticalLane;
  // Round to nearest, ties to even (the default rounding mode).
  const double area = std::nearbyint(static_cast<double>(d.WindowArea));
  if (!std::isfinite(area) || area < -32768.0 || area > 32767.0)
    return sys::Unexpected(sys::ErrorCode::Overflow);
  p2.WindowArea = static_cast<std::int16_t>(area);
  return {};
}

DesignData ClearedDesignData() {
  DesignData d;
  d.TemaClass = 1;
  d.PatternType = 1;
  d.OffsetMethod = 1;
  d.WindowArea = 1;
  d.PatternStart = 1;
  return d;
}

bool HasSufficientData(const DesignData& d) {
  return d.ShellID != 0 && d.TubeOD != 0 && d.TubesheetOD != 0;
}

}  // namespace perfo::design
