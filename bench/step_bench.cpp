// The STEP export on 1,000, 10,000 and 100,000 holes: the time to build the
// solid and to write its STEP text, against a solid whose flat faces are
// one face each; and the time OpenCASCADE's STEP reader takes to read the
// file back, cells against one face a side (the reader's time grows with
// the square of a face's loops). For 10,000 holes the file read back is
// checked: a valid solid of the right volume. Then the pass-partition
// grooves of four passes: the one boolean cut against the build without
// it (the argument `grooves` runs only this). Prints figures; nothing here
// is a test.

#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "output/step/step_solid.hpp"

namespace {

using perfo::output::SolidHole;
using perfo::output::SolidHoleKind;
using perfo::output::TubesheetSolid;
namespace step = perfo::output::step;

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// About `holes` tube holes of 3/4 in. on a 15/16 in. triangular pitch in a
// tubesheet 2 in. thick, a tie rod in every 200th place, 24 bolt holes.
TubesheetSolid Tubesheet(int holes) {
  TubesheetSolid s;
  s.job = "BENCH";
  s.thickness = 2;
  const double pitch = 0.9375, d = 0.75;
  const double otl = std::sqrt(holes * pitch * pitch * std::sqrt(3.0) / 2 / std::numbers::pi) * 2;
  s.outerDiameter = otl + 6;
  const double rowStep = pitch * std::sqrt(3.0) / 2;
  int index = 0;
  for (int row = -static_cast<int>(otl / rowStep); row * rowStep <= otl / 2; ++row)
    for (int col = -static_cast<int>(otl / pitch) - 1; col * pitch <= otl / 2 + pitch; ++col) {
      const double x = col * pitch + (row % 2 ? pitch / 2 : 0), y = row * rowStep;
      if (std::hypot(x, y) + d / 2 > otl / 2) continue;
      const bool rod = ++index % 200 == 0;
      s.holes.push_back({rod ? SolidHoleKind::TieRod : SolidHoleKind::Tube, x, y, rod ? 0.3125 : d,
                         rod ? 0.8125 : 0});
    }
  for (int i = 0; i < 24; ++i) {
    const double a = (i + 0.5) * 2 * std::numbers::pi / 24, r = otl / 2 + 1.75;
    s.holes.push_back({SolidHoleKind::Bolt, r * std::cos(a), r * std::sin(a), 1.0, 0});
  }
  return s;
}

struct Timing {
  double build = 0, write = 0;
  std::size_t bytes = 0;
};

Timing Export(const TubesheetSolid& s, int maxHolesPerFace, std::string* text = nullptr) {
  Timing t;
  auto start = std::chrono::steady_clock::now();
  const TopoDS_Solid solid = step::BuildSolid(s, {}, maxHolesPerFace);
  t.build = Seconds(start);
  std::ostringstream out;
  start = std::chrono::steady_clock::now();
  if (!step::WriteStep(solid, s, out).done) std::printf("  the writer failed\n");
  t.write = Seconds(start);
  t.bytes = out.str().size();
  if (text) *text = out.str();
  return t;
}

// Reads STEP text back; the seconds it took.
double ReadBack(const std::string& text, TopoDS_Shape* shape = nullptr) {
  const char* path = "/tmp/perfograph-step-bench.step";
  std::ofstream(path) << text;
  const auto start = std::chrono::steady_clock::now();
  Interface_Static::SetCVal("xstep.cascade.unit", "INCH");
  STEPControl_Reader reader;
  reader.ReadFile(path);
  reader.TransferRoots();
  if (shape) *shape = reader.OneShape();
  const double seconds = Seconds(start);
  std::remove(path);
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The tubesheet of about `holes` holes with a cross of lanes 1.25 in. clear
// on the centre lines (the holes there taken out) and its two grooves,
// 3/8 in. wide and 3/16 in. deep, ending one width inside the bolt holes.
TubesheetSolid Grooved(int holes) {
  TubesheetSolid s = Tubesheet(holes);
  const double clear = 1.25, d = 0.75;
  std::erase_if(s.holes, [&](const SolidHole& h) {
    return h.kind != SolidHoleKind::Bolt &&
           (std::abs(h.x) < (clear + d) / 2 || std::abs(h.y) < (clear + d) / 2);
  });
  double limit = s.outerDiameter / 2;
  for (const SolidHole& h : s.holes)
    if (h.kind == SolidHoleKind::Bolt)
      limit = std::min(limit, std::hypot(h.x, h.y) - h.diameter / 2);
  const double w = 0.375, corners = limit - w, half = std::sqrt(corners * corners - w * w / 4);
  for (const bool horizontal : {true, false}) {
    perfo::output::SolidGroove g;
    g.horizontal = horizontal;
    g.width = w;
    g.depth = 0.1875;
    g.laneWidth = clear;
    if (horizontal) {
      g.x1 = -half, g.x2 = half;
    } else {
      g.y1 = -half, g.y2 = half;
    }
    s.grooves.push_back(g);
  }
  return s;
}

void GrooveFigures() {
  std::printf("\nholes     build s  cut grooves s  ratio  valid\n");
  for (const int n : {1000, 10000, 100000}) {
    const TubesheetSolid s = Grooved(n);
    const int runs = n >= 100000 ? 1 : 3;
    std::vector<double> build, cut;
    bool valid = true;
    for (int r = 0; r < runs; ++r) {
      auto start = std::chrono::steady_clock::now();
      const TopoDS_Solid solid = step::BuildSolid(s);
      build.push_back(Seconds(start));
      std::string problem;
      start = std::chrono::steady_clock::now();
      const TopoDS_Solid grooved = step::CutGrooves(solid, s, {}, problem);
      cut.push_back(Seconds(start));
      valid = valid && !grooved.IsNull();
    }
    std::printf("%-9zu %-8.3f %-14.3f %-6.1f %s\n", s.holes.size(), Median(build), Median(cut),
                Median(cut) / Median(build), valid ? "yes" : "NO");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "grooves") {
    GrooveFigures();
    return 0;
  }
  std::printf("holes     build s  write s  MB      one face a side: write s  ratio\n");
  for (const int n : {1000, 10000, 100000}) {
    const TubesheetSolid s = Tubesheet(n);
    const int runs = n >= 100000 ? 1 : 3;
    std::vector<double> build, write;
    std::size_t bytes = 0;
    for (int r = 0; r < runs; ++r) {
      const Timing t = Export(s, step::kMaxHolesPerFace);
      build.push_back(t.build);
      write.push_back(t.write);
      bytes = t.bytes;
    }
    std::printf("%-9zu %-8.3f %-8.3f %-7.1f", s.holes.size(), Median(build), Median(write),
                static_cast<double>(bytes) / 1e6);
    if (n <= 10000) {
      std::vector<double> single;
      for (int r = 0; r < (n >= 10000 ? 1 : runs); ++r) single.push_back(Export(s, 1 << 30).write);
      std::printf(" %-24.3f %.1f\n", Median(single), Median(single) / Median(write));
    } else {
      std::printf(" (not run)\n");
    }
  }

  std::printf("\nholes     read back s, cells   one face a side   ratio\n");
  for (const int n : {1000, 3000}) {
    const TubesheetSolid s = Tubesheet(n);
    std::string cells, single;
    Export(s, step::kMaxHolesPerFace, &cells);
    Export(s, 1 << 30, &single);
    const double a = ReadBack(cells), b = ReadBack(single);
    std::printf("%-9zu %-19.2f %-17.2f %.1f\n", s.holes.size(), a, b, b / a);
  }

  // 10,000 holes read back: valid, the volume pi/4 (D^2 t - sum d^2 l).
  const TubesheetSolid s = Tubesheet(10000);
  std::string text;
  Export(s, step::kMaxHolesPerFace, &text);
  TopoDS_Shape back;
  const double read = ReadBack(text, &back);
  GProp_GProps props;
  BRepGProp::VolumeProperties(back, props);
  double expected = s.outerDiameter * s.outerDiameter * s.thickness;
  for (const SolidHole& h : s.holes)
    expected -= h.diameter * h.diameter * (h.depth > 0 ? h.depth : s.thickness);
  expected *= std::numbers::pi / 4;
  std::printf("%zu holes read back in %.1f s: %s, volume %.9g in^3, expected %.9g (%.1e)\n",
              s.holes.size(), read, BRepCheck_Analyzer(back).IsValid() ? "valid" : "NOT VALID",
              props.Mass(), expected, props.Mass() / expected - 1);
  GrooveFigures();
  return 0;
}
