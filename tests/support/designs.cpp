#include "support/designs.hpp"

#include "design/data_file.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::test {

using design::DesignData;
using design::PatternStart;

DesignData TwentyInchShell() {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 25;
  d.BoltCircleDia = 23;
  d.BoltHoleCount = 8;
  d.BoltHoleDia = 0.75f;
  d.ShellID = 20;
  d.TubeOD = 0.75f;
  d.TubePitch = 1;
  d.SetStart(PatternStart::OnCentreLines);
  return d;
}

DesignData ModestShell() {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 25.625;
  d.ShellID = 19.25;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.SetStart(PatternStart::OnCentreLines);
  return d;
}

DesignData EightBoltShell(double shell, float tube, double pitch, int type, int start) {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = shell + 6;
  d.BoltCircleDia = shell + 4;
  d.BoltHoleCount = 8;
  d.BoltHoleDia = 0.75f;
  d.ShellID = shell;
  d.TubeOD = tube;
  d.TubePitch = pitch;
  d.PatternType = static_cast<std::int16_t>(type);
  d.PatternStart = static_cast<std::int16_t>(start);
  return d;
}

DesignData ModestDesign() {
  DesignData d = ModestShell();
  d.BoltCircleDia = 23.5;
  d.BoltHoleCount = 16;
  d.BoltHoleDia = 0.75f;
  d.TieRodCount = 4;
  d.TieRodDia = 0.375f;
  return d;
}

DesignData LargeDesign() {
  DesignData d = design::ClearedDesignData();
  d.TubesheetOD = 134;
  d.ShellID = 132;
  d.TubeOD = 0.1f;
  d.TubePitch = 0.125;
  d.SetStart(PatternStart::OnCentreLines);
  return d;
}

std::string DesignText(const DesignData& d) {
  sys::StringOutput out;
  design::WriteDataValues(out, design::FieldValues(d));
  return out.Text();
}

}  // namespace perfo::test
