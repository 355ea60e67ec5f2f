// The tubesheet solid and its STEP file, checked by OpenCASCADE itself: its
// shape checker, its volume, its faces, and its STEP reader.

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

#include "output/step/step_solid.hpp"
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
  for (const SolidHole& h : s.holes) v -= h.diameter * h.diameter * (h.depth > 0 ? h.depth : s.thickness);
  return kPi / 4 * v;
}

double Volume(const TopoDS_Shape& shape) {
  GProp_GProps props;
  BRepGProp::VolumeProperties(shape, props);
  return props.Mass();
}

struct Faces {
  int holeWalls = 0;    // cylinders smaller than the rim
  int blindBottoms = 0; // flat faces between the two sides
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
       {.tubesheet = 10, .otl = 7.5, .triangular = false, .offsetX = 0.3, .offsetY = 0.2}, 1},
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
      case SolidHoleKind::Tube: ++tubes; EXPECT_EQ(h.depth, 0); EXPECT_NEAR(h.diameter, 0.75, 1e-7); break;
      case SolidHoleKind::TieRod: ++rods; EXPECT_NEAR(h.depth, 0.5625, 1e-7); break;
      case SolidHoleKind::Bolt: ++bolts; EXPECT_EQ(h.depth, 0); break;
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
      case SolidHoleKind::Tube: EXPECT_NEAR(h.diameter, 0.760 * 25.4, 1e-9); break;
      case SolidHoleKind::TieRod:  // 3/8-16 UNC: the tap drill, the thread and four pitches
        EXPECT_NEAR(h.diameter, 0.3125 * 25.4, 1e-9);
        EXPECT_NEAR(h.depth, (1.5 * 0.375 + 4.0 / 16) * 25.4, 1e-9);
        break;
      case SolidHoleKind::Bolt: EXPECT_NEAR(h.diameter, 0.75 * 25.4, 1e-5); break;
    }
  }
  // A tube the table has no size for is refused by name.
  sys::StringInput odd(test::ScratchText(test::LatticeLayout({.tubesheet = 12, .otl = 9.5, .tube = 0.8f})));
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
      {"a hole through the rim", {{SolidHoleKind::Bolt, 5.8, 0, 0.75, 0}}, 1,
       "the bolt hole at 5.8000, 0.0000 reaches the rim of the tubesheet"},
      {"a blind hole as deep as the plate", {{SolidHoleKind::TieRod, 0, 0, 0.5, 1}}, 1,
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

// Reads a STEP file back with OpenCASCADE's reader, in the unit `cascadeUnit`.
TopoDS_Shape ReadStep(const std::string& path, const char* cascadeUnit) {
  Interface_Static::SetCVal("xstep.cascade.unit", cascadeUnit);
  STEPControl_Reader reader;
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
  WriteFile(dir / "PERFOGRA.TMP", test::ScratchText(test::LatticeLayout({.tubesheet = 10, .otl = 8})));
  const SolidSettings settings{1, LengthUnit::Inch, "LANES"};
  StepExport made = MakeStepFile(dir / "PERFOGRA.TMP", dir / "A.step", settings);
  ASSERT_TRUE(made.status.has_value());
  EXPECT_EQ(made.refusal, "");
  const TopoDS_Shape back = ReadStep(dir / "A.step", "INCH");
  ASSERT_FALSE(back.IsNull());
  EXPECT_NEAR(Volume(back), Volume(step::BuildSolid(SolidOf(test::LatticeLayout({.tubesheet = 10, .otl = 8}), 1))), 1e-6);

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

int Perfograph(const std::string& args) {
  const int status = std::system((std::string("'") + PERFO_PROGRAM + "' " + args +
                                  " >/dev/null 2>&1 </dev/null").c_str());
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
    WriteFile(dir / (std::string(example) + ".TOML"), "[tubesheet]\nthickness = 1.4960629921259843\n");
    ASSERT_EQ(Perfograph("step S.step '" + design + "' --units mm"), 0);
    const std::string text = ReadFile(dir / "S.step");
    EXPECT_NE(text.find(std::string("PRODUCT('") + example + "'"), std::string::npos);
    sys::Result<std::unique_ptr<sys::InputChannel>> layout = sys::OpenForReading(dir / "PERFOGRA.TMP");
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

}  // namespace
}  // namespace perfo::output
