// The tubesheet solid and its STEP file, checked by OpenCASCADE itself: its
// shape checker, its volume, its faces, and its STEP reader.

#include "output/step/step_solid.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <Interface_Static.hxx>
#include <STEPControl_Reader.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>

#include "output/step_export.hpp"
#include "output/tubesheet_solid.hpp"
#include "output_fixtures.hpp"
#include "platform/sys/files.hpp"
#include "support/temp_dir.hpp"

namespace perfo::output {
namespace {

using perfo::test::ReadFile;
using perfo::test::TempDir;
using perfo::test::WriteFile;

constexpr double kPi = std::numbers::pi;

TubesheetSolid SolidOf(const std::vector<layout::GeometryRecord>& records, double thickness,
                       LengthUnit units = LengthUnit::Inch) {
  sys::StringInput in(test::ScratchText(records));
  sys::Result<TubesheetSolid> solid = ReadTubesheetSolid(in, {thickness, units, "JOB"});
  EXPECT_TRUE(solid.has_value());
  return solid.has_value() ? *solid : TubesheetSolid{};
}

// pi/4 (D^2 t - the sum of d^2 times each hole's length).
double ExpectedVolume(const TubesheetSolid& s) {
  double v = s.outerDiameter * s.outerDiameter * s.thickness;
  for (const SolidHole& h : s.holes)
    v -= h.diameter * h.diameter * (h.depth > 0 ? h.depth : s.thickness);
  return kPi / 4 * v;
}

double Volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

struct Faces {
  int holeWalls = 0;     // cylinders smaller than the rim
  int blindBottoms = 0;  // flat faces between the two sides
  int solids = 0;
};

Faces FacesOf(const TopoDS_Shape& shape, const TubesheetSolid& s) {
  Faces f;
  for (TopExp_Explorer x(shape, TopAbs_SOLID); x.More(); x.Next()) ++f.solids;
  for (TopExp_Explorer x(shape, TopAbs_FACE); x.More(); x.Next()) {
    const BRepAdaptor_Surface surface(TopoDS::Face(x.Current()));
    if (surface.GetType() == GeomAbs_Cylinder &&
        surface.Cylinder().Radius() < s.outerDiameter / 2 * (1 - 1e-9))
      ++f.holeWalls;
    if (surface.GetType() == GeomAbs_Plane) {
      const double z = surface.Plane().Location().Z();
      if (z > 1e-9 && z < s.thickness - 1e-9) ++f.blindBottoms;
    }
  }
  return f;
}

int BlindHoles(const TubesheetSolid& s) {
  int n = 0;
  for (const SolidHole& h : s.holes) n += h.depth > 0;
  return n;
}

TEST(TubesheetSolid, ValidSolidOfTheRightVolumeWithAWallForEveryHole) {
  struct Case {
    const char* name;
    test::LatticeShape shape;
    int maxHolesPerFace;
  };
  const Case cases[] = {
      {"triangular, one face a side", {.tubesheet = 12, .otl = 9.5}, 400},
      {"triangular, cut into cells", {.tubesheet = 12, .otl = 9.5}, 12},
      // Tie rods smaller than the tubes beside them in a row.
      {"square, cut into cells", {.tubesheet = 12, .otl = 10, .triangular = false}, 9},
      {"offset square, single-hole cells",
       {.tubesheet = 10, .otl = 7.5, .triangular = false, .offsetX = 0.3, .offsetY = 0.2},
       1},
      {"triangular, no bolts, cells", {.tubesheet = 9, .otl = 8, .boltHoles = 0}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TubesheetSolid s = SolidOf(test::LatticeLayout(c.shape), 1.5);
    ASSERT_FALSE(SolidProblem(s).has_value()) << *SolidProblem(s);
    ASSERT_GT(BlindHoles(s), 0);
    const TopoDS_Solid solid = step::BuildSolid(s, {}, c.maxHolesPerFace);
    ASSERT_FALSE(solid.IsNull());
    EXPECT_TRUE(BRepCheck_Analyzer(solid).IsValid());
    EXPECT_NEAR(Volume(solid) / ExpectedVolume(s), 1, 1e-6);
    const Faces f = FacesOf(solid, s);
    EXPECT_EQ(f.holeWalls, static_cast<int>(s.holes.size()));
    EXPECT_EQ(f.blindBottoms, BlindHoles(s));
  }
}

TEST(TubesheetSolid, TieRodsBlindBoltsAndTubesThrough) {
  const TubesheetSolid s = SolidOf(test::LatticeLayout({.tubesheet = 12, .otl = 10}), 2);
  int tubes = 0, rods = 0, bolts = 0;
  for (const SolidHole& h : s.holes) {
    SCOPED_TRACE(h.x);
    switch (h.kind) {
      case SolidHoleKind::Tube:
        ++tubes;
        EXPECT_EQ(h.depth, 0);
        EXPECT_NEAR(h.diameter, 0.75, 1e-7);
        break;
      case SolidHoleKind::TieRod:
        ++rods;
        EXPECT_NEAR(h.depth, 0.5625, 1e-7);
        break;
      case SolidHoleKind::Bolt:
        ++bolts;
        EXPECT_EQ(h.depth, 0);
        break;
    }
  }
  EXPECT_GT(tubes, 50);
  EXPECT_GT(rods, 0);
  EXPECT_EQ(bolts, 16);
  EXPECT_EQ(s.outerDiameter, 12);
}

TEST(TubesheetSolid, HolesAtTheSizesOfTheHoleSizeTable) {
  const layout::HoleSizeTableRead table = layout::ReadHoleSizeTable(PERFO_HOLE_SIZES);
  ASSERT_EQ(table.error, "");
  sys::StringInput in(test::ScratchText(test::LatticeLayout({.tubesheet = 12, .otl = 9.5})));
  SolidSettings settings{2, LengthUnit::Millimetre, "JOB", &table.table};
  const sys::Result<TubesheetSolid> s = ReadTubesheetSolid(in, settings);
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(SolidProblem(*s), std::nullopt);
  for (const SolidHole& h : s->holes) {
    SCOPED_TRACE(h.x);
    switch (h.kind) {
      case SolidHoleKind::Tube:
        EXPECT_NEAR(h.diameter, 0.760 * 25.4, 1e-9);
        break;
      case SolidHoleKind::TieRod:  // 3/8-16 UNC: the tap drill, the thread and four pitches
        EXPECT_NEAR(h.diameter, 0.3125 * 25.4, 1e-9);
        EXPECT_NEAR(h.depth, (1.5 * 0.375 + 4.0 / 16) * 25.4, 1e-9);
        break;
      case SolidHoleKind::Bolt:
        EXPECT_NEAR(h.diameter, 0.75 * 25.4, 1e-5);
        break;
    }
  }
  // A tube the table has no size for is refused by name.
  sys::StringInput odd(
      test::ScratchText(test::LatticeLayout({.tubesheet = 12, .otl = 9.5, .tube = 0.8f})));
  const sys::Result<TubesheetSolid> none = ReadTubesheetSolid(odd, settings);
  ASSERT_TRUE(none.has_value());
  EXPECT_NE(SolidProblem(*none).value_or("").find("no tube-hole size"), std::string::npos);
}

TEST(SolidProblem, RefusesWhatMakesNoSoundSolid) {
  struct Case {
    const char* name;
    std::vector<SolidHole> holes;
    double thickness;
    const char* problem;
  };
  const Case cases[] = {
      {"no thickness", {}, 0, "the tubesheet thickness must be more than 0"},
      {"holes that meet",
       {{SolidHoleKind::Tube, 1, 1, 0.75, 0}, {SolidHoleKind::TieRod, 1.5, 1, 0.375, 0.5}},
       1,
       "the tube hole at 1.0000, 1.0000 meets the tie rod at 1.5000, 1.0000"},
      {"a hole through the rim",
       {{SolidHoleKind::Bolt, 5.8, 0, 0.75, 0}},
       1,
       "the bolt hole at 5.8000, 0.0000 reaches the rim of the tubesheet"},
      {"a blind hole as deep as the plate",
       {{SolidHoleKind::TieRod, 0, 0, 0.5, 1}},
       1,
       "the tie rod at 0.0000, 0.0000 is 1.0000 deep, not less than the tubesheet thickness "
       "1.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TubesheetSolid s;
    s.outerDiameter = 12;
    s.thickness = c.thickness;
    s.holes = c.holes;
    const std::optional<std::string> problem = SolidProblem(s);
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(*problem, c.problem);
  }
  TubesheetSolid none;
  none.thickness = 1;
  EXPECT_EQ(SolidProblem(none).value_or(""), "the layout has no tubesheet diameter");
}

// A tubesheet of diameter 10 with a clear lane 0.75 wide along both centre
// lines (square pitch 1, tubes 0.75), eight bolt holes on a circle of 8.5,
// and a tie rod in the horizontal lane, blind to 0.6 from the shell side.
std::vector<layout::GeometryRecord> LanedLayout() {
  std::vector<layout::GeometryRecord> records{layout::TubesheetRecord(10)};
  for (int i = 0; i < 8; ++i) {
    const double a = (22.5 + 45 * i) * kPi / 180;
    records.push_back(layout::BoltHoleRecord(4.25 * std::cos(a), 4.25 * std::sin(a), 0.75f));
  }
  for (double x = 0.75; x < 3; x += 1)
    for (double y = 0.75; y < 3; y += 1)
      if (std::hypot(x, y) < 3)
        for (const double sx : {-1.0, 1.0})
          for (const double sy : {-1.0, 1.0})
            records.push_back(layout::TubeHoleRecord(sx * x, sy * y, 0.75f));
  records.push_back(layout::TieRodRecord(2.25, 0, 0.375f));
  return records;
}

const GrooveLane kAcross{true, 0, 0.75};
const GrooveLane kDown{false, 0, 0.75};

// The volume the grooves of width w and depth d take out of the laned
// tubesheet: each ends where its outer corners reach the circle one width
// inside the bolt holes (4.25 - 0.375 - w); crossing lanes share a square.
double GroovesVolume(int lanes, double w, double d) {
  const double corners = 4.25 - 0.375 - w;
  const double length = 2 * std::sqrt(corners * corners - (w / 2) * (w / 2));
  return lanes * w * d * length - (lanes == 2 ? w * w * d : 0);
}

TubesheetSolid LanedSolid(const std::vector<GrooveLane>& lanes,
                          LengthUnit units = LengthUnit::Inch) {
  sys::StringInput in(test::ScratchText(LanedLayout()));
  SolidSettings settings{1.5, units, "JOB"};
  settings.grooves = GrooveSettings{0.5, 0.25, lanes};
  sys::Result<TubesheetSolid> solid = ReadTubesheetSolid(in, settings);
  EXPECT_TRUE(solid.has_value());
  return solid.has_value() ? *solid : TubesheetSolid{};
}

TEST(TubesheetSolid, GroovesAlongTheLanesTakeTheirVolumeOut) {
  struct Case {
    const char* name;
    std::vector<GrooveLane> lanes;
    LengthUnit units;
    int maxHolesPerFace;
  };
  const Case cases[] = {
      {"two passes, one face a side", {kAcross}, LengthUnit::Inch, 400},
      {"two passes, cells", {kAcross}, LengthUnit::Inch, 3},
      {"four passes, cells", {kAcross, kDown}, LengthUnit::Inch, 3},
      {"four passes in millimetres", {kAcross, kDown}, LengthUnit::Millimetre, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TubesheetSolid s = LanedSolid(c.lanes, c.units);
    ASSERT_EQ(s.grooves.size(), c.lanes.size());
    ASSERT_EQ(SolidProblem(s), std::nullopt);
    const TopoDS_Solid plain = step::BuildSolid(s, {}, c.maxHolesPerFace);
    ASSERT_FALSE(plain.IsNull());
    std::string problem;
    const TopoDS_Solid grooved = step::CutGrooves(plain, s, {}, problem);
    ASSERT_FALSE(grooved.IsNull()) << problem;
    EXPECT_TRUE(BRepCheck_Analyzer(grooved).IsValid());
    const double k = PerInch(c.units);
    const double grooves = GroovesVolume(static_cast<int>(c.lanes.size()), 0.5, 0.25) * k * k * k;
    EXPECT_NEAR(Volume(plain) / ExpectedVolume(s), 1, 1e-9);
    EXPECT_NEAR(Volume(grooved) / (ExpectedVolume(s) - grooves), 1, 1e-6);
    EXPECT_EQ(FacesOf(grooved, s).holeWalls, static_cast<int>(s.holes.size()));
  }
}

TEST(SolidProblem, RefusesGroovesThatWouldCutAHole) {
  struct Case {
    const char* name;
    double width, depth;
    std::vector<SolidHole> extra;
    const char* problem;
  };
  const Case cases[] = {
      {"as wide as the lane",
       0.75,
       0.25,
       {},
       "the groove along the lane at y = 0.0000 is 0.7500 wide, not less than the lane's clear "
       "width 0.7500: it would cut into the tube holes"},
      {"as deep as the plate",
       0.5,
       1.5,
       {},
       "the groove along the lane at y = 0.0000 is 1.5000 deep, not less than the tubesheet "
       "thickness 1.5000"},
      {"a tube hole in the lane",
       0.5,
       0.25,
       {{SolidHoleKind::Tube, -2.25, 0.4, 0.375, 0}},
       "the groove along the lane at y = 0.0000 meets the tube hole at -2.2500, 0.4000"},
      {"a tie rod up into the groove",
       0.5,
       0.25,
       {{SolidHoleKind::TieRod, -2.25, 0, 0.375, 1.3}},
       "the groove along the lane at y = 0.0000 meets the tie rod at -2.2500, 0.0000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TubesheetSolid s = LanedSolid({});
    s.holes.insert(s.holes.end(), c.extra.begin(), c.extra.end());
    PlaceGrooves(s, c.width, c.depth, {kAcross});
    ASSERT_EQ(s.grooves.size(), 1u);
    EXPECT_EQ(SolidProblem(s).value_or(""), c.problem);
  }
}

// Reads a STEP file back with OpenCASCADE's reader, in the unit `cascadeUnit`.
TopoDS_Shape ReadStep(const std::string& path, const char* cascadeUnit) {
  // The reader first: it sets up the session the unit belongs to.
  STEPControl_Reader reader;
  Interface_Static::SetCVal("xstep.cascade.unit", cascadeUnit);
  EXPECT_EQ(reader.ReadFile(path.c_str()), IFSelect_RetDone);
  reader.TransferRoots();
  return reader.OneShape();
}

TEST(StepFile, ReadsBackAsTheSameSolidInItsUnit) {
  TempDir dir;
  const auto records = test::LatticeLayout({.tubesheet = 10, .otl = 8});
  struct Case {
    const char* name;
    LengthUnit units;
    const char* readIn;
    double scale;  // the volume read back over the volume written
  };
  const Case cases[] = {
      {"inches read in inches", LengthUnit::Inch, "INCH", 1},
      {"inches read in millimetres", LengthUnit::Inch, "MM", 25.4 * 25.4 * 25.4},
      {"millimetres read in millimetres", LengthUnit::Millimetre, "MM", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TubesheetSolid s = SolidOf(records, 1.25, c.units);
    const TopoDS_Solid solid = step::BuildSolid(s, {}, 10);
    std::ostringstream text;
    ASSERT_TRUE(step::WriteStep(solid, s, text).done);
    WriteFile(dir / "T.step", text.str());
    EXPECT_NE(text.str().find("PRODUCT('JOB','JOB'"), std::string::npos);
    const TopoDS_Shape back = ReadStep(dir / "T.step", c.readIn);
    ASSERT_FALSE(back.IsNull());
    EXPECT_TRUE(BRepCheck_Analyzer(back).IsValid());
    EXPECT_NEAR(Volume(back) / (ExpectedVolume(s) * c.scale), 1, 1e-6);
    EXPECT_EQ(FacesOf(back, s).solids, 1);
  }
}

TEST(MakeStepFile, WritesThroughTheModuleAndStopsWhenAsked) {
  TempDir dir;
  ::setenv("PERFOGRAPH_STEP_MODULE", PERFO_STEP_MODULE, 1);
  WriteFile(dir / "PERFOGRA.TMP",
            test::ScratchText(test::LatticeLayout({.tubesheet = 10, .otl = 8})));
  const SolidSettings settings{1, LengthUnit::Inch, "LANES"};
  StepExport made = MakeStepFile(dir / "PERFOGRA.TMP", dir / "A.step", settings);
  ASSERT_TRUE(made.status.has_value());
  EXPECT_EQ(made.refusal, "");
  const TopoDS_Shape back = ReadStep(dir / "A.step", "INCH");
  ASSERT_FALSE(back.IsNull());
  EXPECT_NEAR(
      Volume(back),
      Volume(step::BuildSolid(SolidOf(test::LatticeLayout({.tubesheet = 10, .otl = 8}), 1))), 1e-6);

  // Stopped at the first report: the file that was there stays.
  WriteFile(dir / "B.step", "kept");
  made = MakeStepFile(dir / "PERFOGRA.TMP", dir / "B.step", settings, [](double) { return false; });
  EXPECT_TRUE(made.stopped);
  EXPECT_EQ(ReadFile(dir / "B.step"), "kept");

  ::setenv("PERFOGRAPH_STEP_MODULE", (dir / "missing.so").c_str(), 1);
  made = MakeStepFile(dir / "PERFOGRA.TMP", dir / "C.step", settings);
  EXPECT_EQ(made.refusal, "the STEP module perfograph-step.so is not installed");
  ::unsetenv("PERFOGRAPH_STEP_MODULE");
}

TEST(MakeStepFile, CutsTheGroovesThroughTheModule) {
  TempDir dir;
  ::setenv("PERFOGRAPH_STEP_MODULE", PERFO_STEP_MODULE, 1);
  WriteFile(dir / "PERFOGRA.TMP", test::ScratchText(LanedLayout()));
  SolidSettings settings{1.5, LengthUnit::Inch, "GROOVED"};
  settings.grooves = GrooveSettings{0.5, 0.25, {kAcross, kDown}};
  StepExport made = MakeStepFile(dir / "PERFOGRA.TMP", dir / "G.step", settings);
  ASSERT_TRUE(made.status.has_value());
  EXPECT_EQ(made.refusal, "");
  const TopoDS_Shape back = ReadStep(dir / "G.step", "INCH");
  ASSERT_FALSE(back.IsNull());
  EXPECT_TRUE(BRepCheck_Analyzer(back).IsValid());
  EXPECT_NEAR(Volume(back) / (ExpectedVolume(LanedSolid({})) - GroovesVolume(2, 0.5, 0.25)), 1,
              1e-6);
  // Stopped in the cut (after the faces' share): no file.
  made = MakeStepFile(dir / "PERFOGRA.TMP", dir / "H.step", settings,
                      [](double done) { return done < 0.3; });
  EXPECT_TRUE(made.stopped);
  EXPECT_FALSE(sys::RegularFileExists(dir / "H.step"));
  ::unsetenv("PERFOGRAPH_STEP_MODULE");
}

int Perfograph(const std::string& args) {
  const int status = std::system(
      (std::string("'") + PERFO_PROGRAM + "' " + args + " >/dev/null 2>&1 </dev/null").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StepCommand, BothExamplesBecomeValidSolids) {
  for (const char* example : {"TRIANGLE", "LANES"}) {
    SCOPED_TRACE(example);
    TempDir dir;
    const std::string design = std::string(example) + ".PFG";
    WriteFile(dir / design, ReadFile(std::string(PERFO_EXAMPLES) + "/" + design));
    ASSERT_EQ(Perfograph("calc '" + design + "' --yes"), 0);
    EXPECT_EQ(Perfograph("step S.step '" + design + "'"), 2);  // no thickness
    // The thickness of the side file, in inches; the model in millimetres.
    WriteFile(dir / (std::string(example) + ".TOML"),
              "[tubesheet]\nthickness = 1.4960629921259843\n");
    ASSERT_EQ(Perfograph("step S.step '" + design + "' --units mm"), 0);
    const std::string text = ReadFile(dir / "S.step");
    EXPECT_NE(text.find(std::string("PRODUCT('") + example + "'"), std::string::npos);
    sys::Result<std::unique_ptr<sys::InputChannel>> layout =
        sys::OpenForReading(dir / "PERFOGRA.TMP");
    ASSERT_TRUE(layout.has_value());
    const layout::HoleSizeTableRead table = layout::ReadHoleSizeTable(PERFO_HOLE_SIZES);
    sys::Result<TubesheetSolid> s =
        ReadTubesheetSolid(**layout, {38 / 25.4, LengthUnit::Millimetre, example, &table.table});
    ASSERT_TRUE(s.has_value());
    const TopoDS_Shape back = ReadStep(dir / "S.step", "MM");
    ASSERT_FALSE(back.IsNull());
    EXPECT_TRUE(BRepCheck_Analyzer(back).IsValid());
    EXPECT_NEAR(Volume(back) / ExpectedVolume(*s), 1, 1e-6);
    EXPECT_EQ(FacesOf(back, *s).holeWalls, static_cast<int>(s->holes.size()));
    EXPECT_EQ(Perfograph("step S.step '" + design + "' --thickness 38 --units mm"), 2);  // exists
    EXPECT_EQ(Perfograph("step S.step '" + design + "' --thickness 38 --units mm --force"), 0);
  }
}

// The grooves of width w and depth d along the centre lanes (one for two
// passes, the cross for four) of the solid `s`, as the grooves are placed:
// square ends whose outer corners reach the circle one width inside the
// bolt holes (or the rim).
double CentreGroovesVolume(const TubesheetSolid& s, int lanes, double w, double d) {
  double limit = s.outerDiameter / 2;
  for (const SolidHole& h : s.holes)
    if (h.kind == SolidHoleKind::Bolt)
      limit = std::min(limit, std::hypot(h.x, h.y) - h.diameter / 2);
  const double corners = limit - w;
  const double length = 2 * std::sqrt(corners * corners - w * w / 4);
  return lanes * w * d * length - (lanes == 2 ? w * w * d : 0);
}

// The STEP text without its header's time stamp.
std::string WithoutTimeStamp(const std::string& text) {
  const std::size_t at = text.find("FILE_NAME(");
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(text.find(';', at));
}

TEST(StepCommand, GroovesOnlyWhenAskedAlongThePassLanes) {
  struct Case {
    const char* example;
    int passes;
  };
  for (const Case& c : {Case{"TRIANGLE", 2}, Case{"LANES", 4}}) {
    SCOPED_TRACE(std::string(c.example) + " " + std::to_string(c.passes));
    TempDir dir;
    const std::string design = std::string(c.example) + ".PFG";
    const std::string side = dir / (std::string(c.example) + ".TOML");
    const std::string table =
        "[tube_passes]\npasses = " + std::to_string(c.passes) + "\n[tubesheet]\nthickness = 1.5\n";
    WriteFile(dir / design, ReadFile(std::string(PERFO_EXAMPLES) + "/" + design));
    WriteFile(side, table);
    ASSERT_EQ(Perfograph("calc '" + design + "' --yes"), 0);
    ASSERT_EQ(Perfograph("step Q.step '" + design + "'"), 0);
    // Groove sizes in the side file but no --grooves: the file as before.
    WriteFile(side, table + "groove_width = 0.375\ngroove_depth = 0.1875\n");
    ASSERT_EQ(Perfograph("step P.step '" + design + "'"), 0);
    EXPECT_EQ(WithoutTimeStamp(ReadFile(dir / "P.step")),
              WithoutTimeStamp(ReadFile(dir / "Q.step")));
    ASSERT_EQ(Perfograph("step G.step '" + design + "' --grooves"), 0);
    sys::Result<std::unique_ptr<sys::InputChannel>> layout =
        sys::OpenForReading(dir / "PERFOGRA.TMP");
    ASSERT_TRUE(layout.has_value());
    const layout::HoleSizeTableRead sizes = layout::ReadHoleSizeTable(PERFO_HOLE_SIZES);
    sys::Result<TubesheetSolid> s =
        ReadTubesheetSolid(**layout, {1.5, LengthUnit::Inch, c.example, &sizes.table});
    ASSERT_TRUE(s.has_value());
    const TopoDS_Shape grooved = ReadStep(dir / "G.step", "INCH");
    ASSERT_FALSE(grooved.IsNull());
    EXPECT_TRUE(BRepCheck_Analyzer(grooved).IsValid());
    const int lanes = c.passes == 2 ? 1 : 2;
    EXPECT_NEAR(
        Volume(grooved) / (ExpectedVolume(*s) - CentreGroovesVolume(*s, lanes, 0.375, 0.1875)), 1,
        1e-6);
  }
  // No groove sizes in the side file, or no lanes: refused.
  TempDir dir;
  WriteFile(dir / "LANES.PFG", ReadFile(std::string(PERFO_EXAMPLES) + "/LANES.PFG"));
  WriteFile(dir / "LANES.TOML", "[tubesheet]\nthickness = 1.5\n");
  ASSERT_EQ(Perfograph("calc LANES.PFG --yes"), 0);
  EXPECT_EQ(Perfograph("step G.step LANES.PFG --grooves"), 2);
  WriteFile(dir / "LANES.TOML",
            "[tubesheet]\nthickness = 1.5\ngroove_width = 0.375\ngroove_depth = 0.1875\n");
  EXPECT_EQ(Perfograph("step G.step LANES.PFG --grooves"), 2);
  EXPECT_FALSE(sys::RegularFileExists(dir / "G.step"));
}

}  // namespace
}  // namespace perfo::output
