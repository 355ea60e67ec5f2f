#include "design/side_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.hpp"

namespace perfo::design {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

TEST(SideFilePath, SameBaseNameBesideTheDataFile) {
  struct Case {
    const char* data;
    const char* side;
  };
  const Case cases[] = {
      {"JOB.PFG", "JOB.TOML"},         {"jobs/HX-101.PFG", "jobs/HX-101.TOML"},
      {"jobs/hx.pfg", "jobs/hx.toml"}, {"NOEXT", "NOEXT.TOML"},
      {"/a.b/c.Pfg", "/a.b/c.toml"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(SideFilePath(c.data), c.side);
  }
}

TEST(ReadSideFile, MissingFileMeansTheDefaults) {
  TempDir dir;
  const SideFileRead read = ReadSideFile(dir / "JOB.TOML");
  EXPECT_FALSE(read.present);
  EXPECT_TRUE(read.Ok());
  EXPECT_EQ(read.data, SideData{});
}

TEST(ParseSideFile, ReadsEveryPassKey) {
  const SideFileRead read = ParseSideFile(
      "# bundle of HX-101\n"
      "[tube_passes]\n"
      "passes = 6\n"
      "arrangement = \"ribbon\"\n"
      "ribbon_lanes = \"vertical\"\n"
      "horizontal_lane_width = 0.625\n"
      "vertical_lane_width = 1\n");
  ASSERT_TRUE(read.Ok()) << read.problems.front();
  EXPECT_TRUE(read.present);
  const PassSettings& p = read.data.passes;
  EXPECT_EQ(p.Passes, 6);
  EXPECT_EQ(p.Arrangement, PassArrangement::Ribbon);
  EXPECT_EQ(p.RibbonLanes, LaneDirection::Vertical);
  EXPECT_EQ(p.HorizontalLaneWidth, 0.625);
  EXPECT_EQ(p.VerticalLaneWidth, 1.0);
}

TEST(ParseSideFile, BadValuesNameTheirKeyAndLine) {
  struct Case {
    const char* name;
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"odd pass count", "[tube_passes]\npasses = 3\n",
       "line 2: tube_passes.passes: must be 1, 2, 4, 6 or 8"},
      {"pass count as text", "\n[tube_passes]\n\npasses = \"four\"\n",
       "line 4: tube_passes.passes: must be 1, 2, 4, 6 or 8"},
      {"huge pass count", "[tube_passes]\npasses = 4294967298\n",
       "line 2: tube_passes.passes: must be 1, 2, 4, 6 or 8"},
      {"unknown arrangement", "[tube_passes]\narrangement = \"spiral\"\n",
       "line 2: tube_passes.arrangement: must be \"quadrant\" or \"ribbon\""},
      {"unknown direction", "[tube_passes]\nribbon_lanes = 1\n",
       "line 2: tube_passes.ribbon_lanes: must be \"horizontal\" or \"vertical\""},
      {"negative width", "[tube_passes]\npasses = 2\nvertical_lane_width = -0.25\n",
       "line 3: tube_passes.vertical_lane_width: must be a lane width in inches, 0 to 1000"},
      {"infinite width", "[tube_passes]\nhorizontal_lane_width = inf\n",
       "line 2: tube_passes.horizontal_lane_width: must be a lane width in inches, 0 to 1000"},
      {"pass table as a value", "tube_passes = 4\n",
       "line 1: tube_passes: must be a table of keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SideFileRead read = ParseSideFile(c.text);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems.front(), c.problem);
    EXPECT_EQ(read.data.passes.Passes == 1 || read.data.passes.Passes == 2, true);
  }
}

TEST(ParseSideFile, TextThatIsNoTomlGivesTheParsersLine) {
  const SideFileRead read = ParseSideFile("[tube_passes]\npasses = 2\npasses = 4\n");
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_EQ(read.problems.front().rfind("line 3: ", 0), 0u) << read.problems.front();
}

TEST(WriteSideFile, WritesReadsAndRewritesKeepingUnknownKeys) {
  TempDir dir;
  const std::string path = dir / "JOB.TOML";
  SideData data;
  data.passes.Passes = 8;
  data.passes.VerticalLaneWidth = 0.5;
  ASSERT_TRUE(WriteSideFile(path, data).Ok());
  SideFileRead read = ReadSideFile(path);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.data, data);

  // Another tool adds keys of its own; the program's rewrite keeps them.
  WriteFile(path, ReadFile(path) +
                      "\n[shop]\ndrill = \"T10\"\nstations = [1, 2, 3]\n"
                      "[tube_passes.notes]\nby = \"checker\"\n");
  WriteFile(path, "owner = \"HX-101\"\n" + ReadFile(path));
  data.passes.Passes = 2;
  data.passes.VerticalLaneWidth.reset();
  data.passes.Arrangement = PassArrangement::Ribbon;
  ASSERT_TRUE(WriteSideFile(path, data).Ok());
  read = ReadSideFile(path);
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.data, data);
  const std::string text = ReadFile(path);
  for (const char* kept : {"owner = ", "HX-101", "[shop]", "drill = ", "T10",
                           "stations = [ 1, 2, 3 ]", "[tube_passes.notes]", "by = ", "checker"}) {
    SCOPED_TRACE(kept);
    EXPECT_NE(text.find(kept), std::string::npos) << text;
  }
  EXPECT_EQ(text.find("vertical_lane_width"), std::string::npos) << text;
}

TEST(WriteSideFile, FileThatIsNoTomlIsLeftAsItIs) {
  TempDir dir;
  const std::string path = dir / "JOB.TOML";
  WriteFile(path, "passes = = 4\n");
  const SideFileWrite w = WriteSideFile(path, SideData{});
  EXPECT_FALSE(w.Ok());
  EXPECT_EQ(w.problem.rfind("line 1: ", 0), 0u) << w.problem;
  EXPECT_EQ(ReadFile(path), "passes = = 4\n");
}

TEST(WriteSideFile, UnwritableDirectoryIsAnError) {
  TempDir dir;
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory";
  ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0555), 0);
  const SideFileWrite w = WriteSideFile(dir / "ro/JOB.TOML", SideData{});
  EXPECT_NE(w.error, sys::ErrorCode::None);
  ::chmod((dir / "ro").c_str(), 0755);
}

}  // namespace
}  // namespace perfo::design

namespace perfo::design {
namespace {

TEST(ParseSideFile, ReadsTheBundleTables) {
  const SideFileRead read = ParseSideFile(
      "[bundle]\nrear_head = \"S\"\nbend_radius = 1.5\nstraight_length = 240\n"
      "[shell_inlet]\nnozzle_diameter = 6.065\nside = \"bottom\"\nimpingement_plate = true\n"
      "plate_width = 8\nplate_thickness = 0.25\nrho_v2 = 1800\nboiling_or_corrosive = true\n"
      "[baffles]\ncut_percent = 20\n");
  ASSERT_TRUE(read.Ok()) << read.problems.front();
  ASSERT_TRUE(read.data.bundle && read.data.inlet && read.data.baffles);
  EXPECT_EQ(read.data.bundle->Head, RearHead::S);
  EXPECT_EQ(read.data.bundle->BendRadius, 1.5);
  EXPECT_EQ(read.data.bundle->StraightLength, 240);
  EXPECT_TRUE(read.data.inlet->Bottom && read.data.inlet->Plate &&
              read.data.inlet->BoilingOrCorrosive);
  EXPECT_EQ(read.data.inlet->NozzleDiameter, 6.065);
  EXPECT_FALSE(read.data.inlet->FreeHeight);
  EXPECT_EQ(read.data.baffles->CutPercent, 20);
  EXPECT_EQ(read.data.baffles->SealingStripRatio, 0.2);
  EXPECT_EQ(read.data.passes, PassSettings{});
  // Without the tables, none of the bundle inputs.
  const SideFileRead passes = ParseSideFile("[tube_passes]\npasses = 2\n");
  EXPECT_FALSE(passes.data.bundle || passes.data.inlet || passes.data.baffles);
}

TEST(ParseSideFile, BadBundleValuesNameTheirKeyAndLine) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"[bundle]\nrear_head = \"X\"\n",
       "line 2: bundle.rear_head: must be \"L\", \"M\", \"N\", "
       "\"U\", \"P\", \"S\", \"T\" or \"W\""},
      {"[shell_inlet]\n\nimpingement_plate = 1\n",
       "line 3: shell_inlet.impingement_plate: must be true or false"},
      {"[baffles]\ncut_percent = 60\n",
       "line 2: baffles.cut_percent: must be a baffle cut of 1 to 49 per cent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SideFileRead read = ParseSideFile(c.text);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems.front(), c.problem);
  }
}

TEST(WriteSideFile, BundleTablesRoundTrip) {
  test::TempDir dir;
  SideData data;
  data.bundle = BundleSettings{RearHead::T, 3.5, std::nullopt, 120};
  data.inlet = ShellInlet{};
  data.inlet->NozzleDiameter = 4;
  data.baffles = BaffleCut{};
  data.baffles->CutPercent = 30;
  data.baffles->SealingStripRatio = 0.25;
  ASSERT_TRUE(WriteSideFile(dir / "JOB.TOML", data).Ok());
  const SideFileRead read = ReadSideFile(dir / "JOB.TOML");
  ASSERT_TRUE(read.Ok());
  EXPECT_EQ(read.data, data);
}

TEST(ParseSideFile, ReadsTheBaffleStack) {
  const SideFileRead read = ParseSideFile(
      "[baffles]\ncut_percent = 25\nspacing = 12\ninlet_spacing = 15.5\noutlet_spacing = 14\n"
      "count = 9\ncut_orientation = \"vertical\"\nmaterial = \"nonferrous\"\n"
      "sealing_strip_width = 1.5\n");
  ASSERT_TRUE(read.Ok()) << read.problems.front();
  const BaffleCut& b = *read.data.baffles;
  EXPECT_EQ(b.Spacing, 12);
  EXPECT_EQ(b.InletSpacing, 15.5);
  EXPECT_EQ(b.OutletSpacing, 14);
  EXPECT_EQ(b.Count, 9);
  EXPECT_FALSE(b.TubeLength);
  EXPECT_EQ(b.Orientation, CutOrientation::Vertical);
  EXPECT_EQ(b.Material, SpanMaterial::Nonferrous);
  EXPECT_EQ(b.SealingStripWidth, 1.5);
  // Without the stack's keys: horizontal cuts, steel, no strips.
  const BaffleCut plain = *ParseSideFile("[baffles]\n").data.baffles;
  EXPECT_EQ(plain, BaffleCut{});
  EXPECT_EQ(plain.Orientation, CutOrientation::Horizontal);
  EXPECT_EQ(plain.Material, SpanMaterial::Steel);
}

TEST(ParseSideFile, BadBaffleStackValuesNameTheirKeyAndLine) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"[baffles]\nspacing = 0\n",
       "line 2: baffles.spacing: must be a baffle spacing in inches, above 0 up to 1000"},
      {"[baffles]\n\ninlet_spacing = -3\n",
       "line 3: baffles.inlet_spacing: must be a baffle spacing in inches, above 0 up to 1000"},
      {"[baffles]\noutlet_spacing = \"wide\"\n",
       "line 2: baffles.outlet_spacing: must be a baffle spacing in inches, above 0 up to 1000"},
      {"[baffles]\ncount = 2.5\n", "line 2: baffles.count: must be a number of baffles, 1 to 1000"},
      {"[baffles]\ncount = 0\n", "line 2: baffles.count: must be a number of baffles, 1 to 1000"},
      {"[baffles]\ncount = 1001\n",
       "line 2: baffles.count: must be a number of baffles, 1 to 1000"},
      {"[baffles]\ntube_length = 0\n",
       "line 2: baffles.tube_length: must be a tube length in inches, above 0 up to 100000"},
      {"[baffles]\ncount = 4\ntube_length = 96\n",
       "line 3: baffles.tube_length: give count or tube_length, not both"},
      {"[baffles]\ncut_orientation = \"diagonal\"\n",
       "line 2: baffles.cut_orientation: must be \"horizontal\" or \"vertical\""},
      {"[baffles]\nmaterial = \"brass\"\n",
       "line 2: baffles.material: must be \"steel\" or \"nonferrous\""},
      {"[baffles]\nsealing_strip_width = 0\n",
       "line 2: baffles.sealing_strip_width: must be a strip width in inches, above 0 up to 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SideFileRead read = ParseSideFile(c.text);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems.front(), c.problem);
    // What was read rewrites to a file that reads back clean to the same.
    const SideFileText again = RewriteSideFile(c.text, read.data);
    ASSERT_TRUE(again.problem.empty());
    const SideFileRead back = ParseSideFile(again.text);
    EXPECT_TRUE(back.problems.empty()) << back.problems.front();
    EXPECT_EQ(back.data, read.data);
  }
}

TEST(WriteSideFile, BaffleStackRoundTrips) {
  test::TempDir dir;
  struct Case {
    const char* name;
    BaffleCut baffles;
  };
  BaffleCut full;
  full.CutPercent = 20;
  full.SealingStripRatio = 0.3;
  full.Spacing = 11.75;
  full.InletSpacing = 17;
  full.OutletSpacing = 16.25;
  full.TubeLength = 192;
  full.Orientation = CutOrientation::Vertical;
  full.Material = SpanMaterial::Nonferrous;
  full.SealingStripWidth = 1.25;
  BaffleCut counted;
  counted.Spacing = 10;
  counted.Count = 7;
  const Case cases[] = {{"every key", full}, {"a count", counted}, {"the cut alone", BaffleCut{}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SideData data;
    data.baffles = c.baffles;
    ASSERT_TRUE(WriteSideFile(dir / "JOB.TOML", data).Ok());
    const SideFileRead read = ReadSideFile(dir / "JOB.TOML");
    ASSERT_TRUE(read.Ok()) << read.problems.front();
    EXPECT_EQ(read.data, data);
  }
  // The default choices are not written into a file that did not name them.
  SideData plain;
  plain.baffles = BaffleCut{};
  const SideFileText text = RewriteSideFile("[baffles]\ncut_percent = 25\n", plain);
  EXPECT_EQ(text.text.find("cut_orientation"), std::string::npos) << text.text;
  EXPECT_EQ(text.text.find("material"), std::string::npos) << text.text;
}

// A bundle table the data no longer holds (turned off) leaves the file; the
// other tables and the keys the program does not know stay.
TEST(RewriteSideFile, ATableTurnedOffIsTakenOut) {
  const std::string original =
      "[bundle]\nrear_head = \"U\"\nstraight_length = 96\n"
      "[shell_inlet]\nnozzle_diameter = 6\nfitter = \"J. Doe\"\n"
      "[baffles]\ncut_percent = 20\n";
  SideFileRead read = ParseSideFile(original);
  ASSERT_TRUE(read.Ok());
  read.data.bundle.reset();
  read.data.baffles.reset();
  const SideFileText text = RewriteSideFile(original, read.data);
  ASSERT_TRUE(text.problem.empty());
  EXPECT_EQ(text.text.find("[bundle]"), std::string::npos) << text.text;
  EXPECT_EQ(text.text.find("[baffles]"), std::string::npos) << text.text;
  EXPECT_NE(text.text.find("fitter = 'J. Doe'"), std::string::npos) << text.text;
  EXPECT_EQ(ParseSideFile(text.text).data, read.data);
}

TEST(ParseSideFile, RemovedTubesHiddenOrOnALayer) {
  struct Case {
    const char* value;  // nothing: no key
    RemovedTubesShown shown;
    const char* problem;  // nothing: none
  };
  const Case cases[] = {
      {nullptr, RemovedTubesShown::Hidden, nullptr},
      {"\"hidden\"", RemovedTubesShown::Hidden, nullptr},
      {"\"layer\"", RemovedTubesShown::Layer, nullptr},
      {"\"shown\"", RemovedTubesShown::Hidden,
       "line 3: shell_inlet.removed_tubes: must be \"hidden\" or \"layer\""},
      {"true", RemovedTubesShown::Hidden,
       "line 3: shell_inlet.removed_tubes: must be \"hidden\" or \"layer\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "no key");
    std::string text = "[shell_inlet]\nnozzle_diameter = 6\n";
    if (c.value) text += std::string("removed_tubes = ") + c.value + "\n";
    const SideFileRead read = ParseSideFile(text);
    ASSERT_TRUE(read.data.inlet);
    EXPECT_EQ(read.data.inlet->RemovedTubes, c.shown);
    EXPECT_EQ(read.data.inlet->NozzleDiameter, 6);
    if (c.problem) {
      ASSERT_EQ(read.problems.size(), 1u);
      EXPECT_EQ(read.problems.front(), c.problem);
    } else {
      EXPECT_TRUE(read.Ok()) << read.problems.front();
    }
  }
}

// The choice is written when made, or when the file named it; a file that
// never named it rewrites without it.
TEST(RewriteSideFile, RemovedTubesWrittenWhenChosenOrNamed) {
  const std::string plain = "[shell_inlet]\nnozzle_diameter = 6\nfitter = \"J. Doe\"\n";
  SideFileRead read = ParseSideFile(plain);
  ASSERT_TRUE(read.Ok());
  SideFileText text = RewriteSideFile(plain, read.data);
  EXPECT_EQ(text.text.find("removed_tubes"), std::string::npos) << text.text;

  read.data.inlet->RemovedTubes = RemovedTubesShown::Layer;
  text = RewriteSideFile(plain, read.data);
  EXPECT_NE(text.text.find("removed_tubes = 'layer'"), std::string::npos) << text.text;
  EXPECT_NE(text.text.find("fitter = 'J. Doe'"), std::string::npos) << text.text;
  EXPECT_EQ(ParseSideFile(text.text).data, read.data);

  read.data.inlet->RemovedTubes = RemovedTubesShown::Hidden;
  text = RewriteSideFile(text.text, read.data);
  EXPECT_NE(text.text.find("removed_tubes = 'hidden'"), std::string::npos) << text.text;
  EXPECT_EQ(ParseSideFile(text.text).data, read.data);
}

}  // namespace
}  // namespace perfo::design

namespace perfo::design {
namespace {

TEST(ParseSideFile, ReadsTheTubesheetTable) {
  const SideFileRead read = ParseSideFile(
      "[tubesheet]\ntube_wall_thickness = 0.065\nexpansion_depth = 1.5\nthickness = 2\n"
      "design_pressure = 150\nallowable_stress = 17500\ntema_f = 1\ntema_g = 22.5\n"
      "tube_modulus_ratio = 0.95\ntube_stress_ratio = 1.2\ngroove_depth = 0.1875\n"
      "groove_width = 0.375\n");
  ASSERT_TRUE(read.Ok()) << read.problems.front();
  ASSERT_TRUE(read.data.tubesheet);
  const TubesheetSettings& t = *read.data.tubesheet;
  EXPECT_EQ(t.TubeWallThickness, 0.065);
  EXPECT_EQ(t.ExpansionDepth, 1.5);
  EXPECT_EQ(t.Thickness, 2);
  EXPECT_EQ(t.DesignPressure, 150);
  EXPECT_EQ(t.AllowableStress, 17500);
  EXPECT_EQ(t.TemaF, 1);
  EXPECT_EQ(t.TemaG, 22.5);
  EXPECT_EQ(t.TubeModulusRatio, 0.95);
  EXPECT_EQ(t.TubeStressRatio, 1.2);
  EXPECT_EQ(t.GrooveDepth, 0.1875);
  EXPECT_EQ(t.GrooveWidth, 0.375);
  EXPECT_EQ(TubesheetThickness(read.data), 2);
  // A table with only some keys gives only those; no table, no thickness.
  const SideFileRead some = ParseSideFile("[tubesheet]\nthickness = 1.25\n");
  ASSERT_TRUE(some.Ok() && some.data.tubesheet);
  TubesheetSettings thicknessOnly;
  thicknessOnly.Thickness = 1.25;
  EXPECT_EQ(*some.data.tubesheet, thicknessOnly);
  EXPECT_FALSE(TubesheetThickness(ParseSideFile("[tube_passes]\npasses = 2\n").data));
}

TEST(ParseSideFile, BadTubesheetValuesNameTheirKeyAndLine) {
  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"[tubesheet]\nthickness = 0\n",
       "line 2: tubesheet.thickness: must be a tubesheet thickness in inches, above 0 up to 100"},
      {"[tubesheet]\n\nthickness = \"2 in\"\n",
       "line 3: tubesheet.thickness: must be a tubesheet thickness in inches, above 0 up to 100"},
      {"[tubesheet]\ntube_wall_thickness = -0.065\n",
       "line 2: tubesheet.tube_wall_thickness: must be a tube wall in inches, above 0 up to 10"},
      {"[tubesheet]\nexpansion_depth = nan\n",
       "line 2: tubesheet.expansion_depth: must be an expansion depth in inches, 0 to 100"},
      {"[tubesheet]\ndesign_pressure = true\n",
       "line 2: tubesheet.design_pressure: must be a pressure in psi, 0 to 1000000"},
      {"[tubesheet]\nallowable_stress = 0\n",
       "line 2: tubesheet.allowable_stress: must be a stress in psi, above 0 up to 10000000"},
      {"[tubesheet]\ntema_f = 11\n",
       "line 2: tubesheet.tema_f: must be TEMA's F, above 0 up to 10"},
      {"[tubesheet]\ntema_g = inf\n",
       "line 2: tubesheet.tema_g: must be TEMA's G in inches, above 0 up to 1000"},
      {"[tubesheet]\ntube_stress_ratio = 0\n",
       "line 2: tubesheet.tube_stress_ratio: must be a ratio above 0 up to 10"},
      {"[tubesheet]\ngroove_depth = 0\n",
       "line 2: tubesheet.groove_depth: must be a groove depth in inches, above 0 up to 10"},
      {"[tubesheet]\n\ngroove_width = 12\n",
       "line 3: tubesheet.groove_width: must be a groove width in inches, above 0 up to 10"},
      {"tubesheet = 2\n", "line 1: tubesheet: must be a table of keys"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SideFileRead read = ParseSideFile(c.text);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems.front(), c.problem);
    EXPECT_FALSE(TubesheetThickness(read.data));
  }
}

// Save Input Data keeps the tubesheet inputs and the keys beside them the
// program does not know; a design without them writes no table.
TEST(WriteSideFile, TubesheetTableRoundTrips) {
  test::TempDir dir;
  SideData data;
  data.tubesheet = TubesheetSettings{};
  data.tubesheet->TubeWallThickness = 0.049;
  data.tubesheet->Thickness = 1.75;
  data.tubesheet->TemaG = 20;
  data.tubesheet->GrooveDepth = 0.125;
  data.tubesheet->GrooveWidth = 0.3125;
  ASSERT_TRUE(WriteSideFile(dir / "JOB.TOML", data).Ok());
  EXPECT_EQ(ReadSideFile(dir / "JOB.TOML").data, data);

  const std::string original = "[tubesheet]\nthickness = 1.5\nmaterial = \"SA-516 70\"\n";
  SideFileRead read = ParseSideFile(original);
  ASSERT_TRUE(read.Ok());
  read.data.tubesheet->DesignPressure = 300;
  const SideFileText text = RewriteSideFile(original, read.data);
  ASSERT_TRUE(text.problem.empty());
  EXPECT_NE(text.text.find("material = 'SA-516 70'"), std::string::npos) << text.text;
  EXPECT_EQ(ParseSideFile(text.text).data, read.data);

  read.data.tubesheet.reset();
  EXPECT_EQ(RewriteSideFile(original, read.data).text.find("[tubesheet]"), std::string::npos);
}

}  // namespace
}  // namespace perfo::design

namespace perfo::design {
namespace {

// Keys the program does not know, of any spelling TOML allows, are written
// so that the file reads back to the same data: rewriting what was written
// changes nothing, and the program's own values read back as set.
TEST(RewriteSideFile, EveryQuotedKeyReadsBackAsItWas) {
  struct Case {
    const char* name;
    std::string original;
    const char* written;  // a part of the written text; nullptr: none asked for
  };
  const Case cases[] = {
      {"an apostrophe", "[notes]\n\"it's\" = \"customer note\"\n", "\"it's\" = 'customer note'"},
      {"a tab", "[notes]\n\"a\\tb\" = 1\n", "\"a\\u0009b\" = 1"},
      {"a line break", "[notes]\n\"x\\ny\" = 1\n", "\"x\\u000Ay\" = 1"},
      {"a quote and a backslash", "[notes]\n'q\"\\' = 2\n", nullptr},
      {"an empty key", "[notes]\n\"\" = 3\n", nullptr},
      {"a blank", "[notes]\n\"x y\" = 4\n", nullptr},
      {"a table name with an apostrophe", "[\"bob's\"]\nk = 1\n", nullptr},
      {"a nested table", "[a.\"it's\".b]\n\"c'd\" = [1, 2]\n", nullptr},
      {"an inline table", "[notes]\nt = { \"it's\" = 1, plain = \"x\" }\n", nullptr},
      {"an array of tables", "[[rows]]\n\"it's\" = 1\n[[rows]]\n\"tab\\t\" = 2\n", nullptr},
      {"at the top", "\"it's\" = true\n[tube_passes]\npasses = 4\n", nullptr},
  };
  SideData data;
  data.passes.Passes = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SideFileText first = RewriteSideFile(c.original, data);
    ASSERT_EQ(first.problem, "");
    if (c.written != nullptr) {
      EXPECT_NE(first.text.find(c.written), std::string::npos) << first.text;
    }
    const SideFileRead read = ParseSideFile(first.text);
    EXPECT_TRUE(read.problems.empty()) << first.text;
    EXPECT_EQ(read.data.passes.Passes, 6);
    const SideFileText second = RewriteSideFile(first.text, data);
    EXPECT_EQ(second.problem, "");
    EXPECT_EQ(second.text, first.text);
  }
}

TEST(ParseSideFile, HoleEditsReadRoundTripAndRefuseWhatIsNoEdit) {
  const std::string text =
      "[holes]\nplugged = [\"12-7\", \"12-8\"]\nremoved = [\"1-3\"]\ntie_rods = [\"5-1\"]\n"
      "note = \"nozzle N2\"\n[[holes.added]]\nx = 1.25\ny = -3.5\n";
  const SideFileRead read = ParseSideFile(text);
  ASSERT_TRUE(read.Ok()) << read.problems.front();
  ASSERT_TRUE(read.data.holes);
  EXPECT_EQ(read.data.holes->Plugged, (std::vector<std::string>{"12-7", "12-8"}));
  EXPECT_EQ(read.data.holes->Removed, std::vector<std::string>{"1-3"});
  EXPECT_EQ(read.data.holes->TieRods, std::vector<std::string>{"5-1"});
  EXPECT_EQ(read.data.holes->Added, (std::vector<AddedHole>{{1.25, -3.5}}));
  const SideFileText again = RewriteSideFile(text, read.data);
  ASSERT_TRUE(again.problem.empty());
  EXPECT_EQ(ParseSideFile(again.text).data, read.data);
  EXPECT_NE(again.text.find("note = 'nozzle N2'"), std::string::npos) << again.text;

  struct Case {
    const char* text;
    const char* problem;
  };
  const Case cases[] = {
      {"[holes]\nplugged = \"12-7\"\n",
       "line 2: holes.plugged: must be a list of tube ids such as [\"12-7\"]"},
      {"[holes]\nremoved = [\"12-0\"]\n",
       "line 2: holes.removed: must be a list of tube ids such as [\"12-7\"]"},
      {"[holes]\nplugged = [\"3-4\"]\ntie_rods = [\"3-4\"]\n",
       "line 3: holes.tie_rods: tube 3-4 is edited twice"},
      {"[holes]\n[[holes.added]]\nx = 1\n",
       "line 2: holes.added: each added hole needs x and y in inches, -10000 to 10000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const SideFileRead bad = ParseSideFile(c.text);
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_EQ(bad.problems.front(), c.problem);
  }
}

}  // namespace
}  // namespace perfo::design
