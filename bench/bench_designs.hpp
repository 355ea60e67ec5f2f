#pragma once
// The benchmarks' design: a shell of `shell` in. (132: about a million tube
// holes; 42: about 100,000) of small tubes on a fine triangular pitch,
// started on the centre lines, in a tubesheet 8 in. larger with 48 holes of
// 1 in. on a bolt circle 4 in. larger.

#include "design/design_data.hpp"

namespace perfo::bench {

inline design::DesignData BenchShell(double shell, float tube = 0.1f, double pitch = 0.125) {
  design::DesignData d = design::ClearedDesignData();
  d.TubesheetOD = shell + 8;
  d.BoltCircleDia = shell + 4;
  d.BoltHoleCount = 48;
  d.BoltHoleDia = 1.0f;
  d.ShellID = shell;
  d.TubeOD = tube;
  d.TubePitch = pitch;
  d.SetStart(design::PatternStart::OnCentreLines);
  return d;
}

}  // namespace perfo::bench
