#include "layout/design_check.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/data_file.hpp"
#include "support/designs.hpp"

namespace perfo::layout {
namespace {

using design::DesignData;

std::string AllText(const std::vector<DesignFinding>& findings) {
  std::string text;
  for (const DesignFinding& f : findings) text += FindingText(f) + "\n";
  return text;
}

design::SideData UTubes(std::optional<double> bendRadius) {
  design::SideData side;
  side.bundle = design::BundleSettings{};
  side.bundle->Head = design::RearHead::U;
  side.bundle->BendRadius = bendRadius;
  return side;
}

// The shared 20 in. shell (25 in. tubesheet, eight 3/4 in. bolt holes on a
// 23 in. circle, 3/4 in. tubes on a 1 in. triangular pitch) with one value
// made wrong.
DesignData Twenty(void (*change)(DesignData&)) {
  DesignData d = test::TwentyInchShell();
  change(d);
  return d;
}

TEST(CheckDesign, NamesEveryImplausibleValueWithItsRule) {
  struct Case {
    const char* name;
    DesignData design;
    std::optional<design::SideData> side;
    const char* finding;  // the whole text of the one finding expected
  };
  const Case cases[] = {
      {"negative tube", Twenty([](DesignData& d) { d.TubeOD = -0.75f; }), std::nullopt,
       "Outside Diameter of Tubes -.75: not above 0 (a tube has an outside diameter above 0)"},
      {"overlapping holes", Twenty([](DesignData& d) { d.TubePitch = 0.7; }), std::nullopt,
       "Tube Pitch .7: the holes overlap: neighbouring centres lie .7 apart with tubes of .75 "
       "(TEMA R-2.5: tube centres at least 1.25 tube diameters apart, .9375)"},
      {"thin ligament", Twenty([](DesignData& d) { d.TubePitch = 0.875; }), std::nullopt,
       "Tube Pitch .875: a ligament of .125 between the holes: neighbouring centres lie .875 "
       "apart (TEMA R-2.5: tube centres at least 1.25 tube diameters apart, .9375)"},
      {"rotated square with overlapping holes", Twenty([](DesignData& d) {
         d.TubePitch = 0.7;
         d.SetPattern(design::PatternType::SquareRotated);
       }),
       std::nullopt,
       "Tube Pitch .7: the holes overlap: neighbouring centres lie .7 apart with tubes of .75 "
       "(TEMA R-2.5: tube centres at least 1.25 tube diameters apart, .9375)"},
      {"negative shell", Twenty([](DesignData& d) { d.ShellID = -20; }), std::nullopt,
       "Shell Inside Diameter -20: not above 0 (a shell has an inside diameter above 0)"},
      {"shell larger than the tubesheet", Twenty([](DesignData& d) {
         d.ShellID = 26;
         d.BoltHoleCount = 0;
       }),
       std::nullopt,
       "Shell Inside Diameter 26: not inside the tubesheet outside diameter 25 (the shell meets "
       "the tubesheet inside its edge)"},
      {"negative tubesheet", Twenty([](DesignData& d) {
         d.TubesheetOD = -25;
         d.BoltHoleCount = 0;
       }),
       std::nullopt,
       "Tubesheet Outside Diameter -25: not above 0 (a tubesheet has an outside diameter above "
       "0)"},
      {"bolt circle inside the shell", Twenty([](DesignData& d) { d.BoltCircleDia = 20.5; }),
       std::nullopt,
       "Diameter of Bolt Circle 20.5: bolt holes of .75 cut into the shell inside diameter 20 "
       "(each bolt hole lies outside the shell: bolt circle less hole diameter above the shell "
       "inside diameter)"},
      {"bolt holes beyond the tubesheet", Twenty([](DesignData& d) { d.BoltCircleDia = 24.5; }),
       std::nullopt,
       "Diameter of Bolt Circle 24.5: bolt holes of .75 break out of the tubesheet outside "
       "diameter 25 (each bolt hole lies inside the tubesheet: bolt circle and hole diameter "
       "within the tubesheet outside diameter)"},
      {"bolt holes overlapping each other", Twenty([](DesignData& d) { d.BoltHoleCount = 100; }),
       std::nullopt,
       "Number of Bolt Holes 100: neighbouring bolt holes of .75 overlap: their centres lie "
       ".7224475 apart on the bolt circle 23 (bolt holes are at least one hole "
       "diameter apart)"},
      {"bolt circle read as 0", Twenty([](DesignData& d) { d.BoltCircleDia = 0; }), std::nullopt,
       "Number of Bolt Holes 8: no bolt hole is drawn: the bolt circle 0 is not larger than the "
       "outer tube limit 0 (bolt holes are drawn on a circle outside the tube field)"},
      {"limit above the shell", Twenty([](DesignData& d) { d.OuterTubeLimit = 21; }), std::nullopt,
       "Outer Tube Limit Diameter 21: above the shell inside diameter 20 (the tubes lie inside "
       "the shell)"},
      {"limit smaller than a tube", Twenty([](DesignData& d) { d.OuterTubeLimit = 0.5; }),
       std::nullopt,
       "Outer Tube Limit Diameter .5: no tube of .75 fits inside it (the outer tube limit holds "
       "at least one tube diameter)"},
      {"lane wider than the bundle", Twenty([](DesignData& d) {
         d.SetStart(design::PatternStart::PassPartitionLanes);
         d.HorizontalLane = 19;
       }),
       std::nullopt,
       "Horizontal Lane 19: wider than the bundle: no tube fits beside it inside the outer tube "
       "limit 19.4375 (a lane and a tube each side of it fit inside the outer tube limit)"},
      {"negative lane", Twenty([](DesignData& d) {
         d.SetStart(design::PatternStart::PassPartitionLanes);
         d.VerticalLane = -0.5;
       }),
       std::nullopt,
       "Vertical Lane -.5: below 0: the tubes on either side of the lane overlap (a lane between "
       "the tube walls is 0 or wider)"},
      {"offset beyond the bundle", Twenty([](DesignData& d) {
         d.SetOffset(design::OffsetMethod::Coordinates);
         d.OffsetX = 12;
       }),
       std::nullopt,
       "Pattern Offset X-Axis 12, Y-Axis 0: larger than the bundle: the field starts 12 from the "
       "centre, beyond the outer tube limit's radius 9.71875 (the pattern offset lies inside the "
       "outer tube limit)"},
      {"window over the whole field", Twenty([](DesignData& d) {
         d.SetOffset(design::OffsetMethod::NoTubeWindow);
         d.WindowSize = 20;
       }),
       std::nullopt,
       "Window Size 20: larger than the bundle: the band from the shell covers the whole outer "
       "tube limit 19.4375 (the no-tube window leaves part of the tube field)"},
      {"U-bend radius leaving no tubes", test::TwentyInchShell(), UTubes(10),
       "U-bend radius 10: leaves no tubes: the innermost legs lie 10 from the centre line, "
       "beyond the outer tube limit's radius 9.71875 (the innermost U-bend fits inside the outer "
       "tube limit)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AllText(CheckDesign({c.design, c.side})), std::string(c.finding) + "\n");
  }
}

TEST(CheckDesign, ClassRulesJudgeThePitchTheyLeave) {
  // Class C sets 1.25 tube diameters over an entered pitch (1.2 for small
  // tubes with expanded joints); class B replaces the pitch of a square.
  DesignData c = test::TwentyInchShell();
  c.SetTema(design::TemaClass::C);
  c.TubePitch = 0.7;
  EXPECT_EQ(AllText(CheckDesign({c, std::nullopt})), "");
  c.TubeOD = 0.625f;
  c.TubePitch = 0.75;  // 1.2 tube diameters: what C-2.5 allows
  EXPECT_EQ(AllText(CheckDesign({c, std::nullopt})), "");
  DesignData b = test::TwentyInchShell();
  b.SetTema(design::TemaClass::B);
  b.SetPattern(design::PatternType::Square);
  b.TubePitch = 0.7;
  EXPECT_EQ(AllText(CheckDesign({b, std::nullopt})), "");
  b.SetPattern(design::PatternType::Triangular);  // an entered pitch stands
  EXPECT_NE(AllText(CheckDesign({b, std::nullopt})).find("TEMA B-2.5"), std::string::npos);
}

// Designs an engineer would draw: the shared test designs in every pattern
// type and start, with offsets, windows, lanes and tie rods, and the samples.
TEST(CheckDesign, PlausibleDesignsHaveNoFinding) {
  struct Case {
    std::string name;
    DesignData design;
    std::optional<design::SideData> side;
  };
  std::vector<Case> cases = {
      {"twenty-inch shell", test::TwentyInchShell(), std::nullopt},
      {"modest shell", test::ModestShell(), std::nullopt},
      {"modest design", test::ModestDesign(), std::nullopt},
      {"large design", test::LargeDesign(), std::nullopt},
      {"U-tubes, default bend", test::TwentyInchShell(), UTubes(std::nullopt)},
      {"eight-bolt 12 in.", test::EightBoltShell(12, 0.75f, 0.9375, 1, 2), std::nullopt},
      {"eight-bolt 10 in. rotated", test::EightBoltShell(10, 0.625f, 0.8125, 2, 3), std::nullopt},
      {"eight-bolt 14 in. square", test::EightBoltShell(14, 1.0f, 1.25, 3, 2), std::nullopt},
      {"eight-bolt 11 in. rotated square", test::EightBoltShell(11, 0.75f, 1.4, 4, 2),
       std::nullopt},
      {"eight-bolt defaults", test::EightBoltShell(20, 0.75f, 0, 1, 2), std::nullopt},
      {"eight-bolt class B square", test::EightBoltShell(11, 0.5f, 0, 3, 2), std::nullopt},
  };
  for (std::int16_t type = 1; type <= 4; ++type) {
    DesignData d = test::TwentyInchShell();
    d.PatternType = type;
    const std::string name = "type " + std::to_string(type);
    cases.push_back({name + " on the centre lines", d, std::nullopt});
    DesignData off = d;
    off.SetStart(design::PatternStart::OffCentreLines);
    off.SetOffset(design::OffsetMethod::Coordinates);
    off.OffsetX = 0.25;
    off.OffsetY = -0.0217;
    cases.push_back({name + " off the centre lines, offset", off, std::nullopt});
    DesignData window = d;
    window.SetOffset(design::OffsetMethod::NoTubeWindow);
    window.WindowArea = static_cast<float>(type);
    window.WindowSize = 3.5;
    window.TieRodCount = -1;
    cases.push_back({name + " window, no tie rods", window, std::nullopt});
    DesignData lanes = d;
    lanes.SetStart(design::PatternStart::PassPartitionLanes);
    lanes.HorizontalLane = 0.5;
    lanes.VerticalLane = 0.625;
    lanes.TieRodCount = 12;
    cases.push_back({name + " lanes", lanes, std::nullopt});
  }
  for (const char* sample : {"TRIANGLE.PFG", "LANES.PFG"}) {
    DesignData d;
    const design::DataFileReadResult read =
        design::ReadDataFile(std::string(PERFO_SOURCE_DIR) + "/examples/" + sample, d);
    ASSERT_TRUE(read.Complete()) << sample;
    cases.push_back({sample, d, std::nullopt});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AllText(CheckDesign({c.design, c.side})), "");
  }
}

TEST(ChangedValues, NamesEachEnteredValueARuleChanged) {
  struct Case {
    const char* name;
    void (*entered)(DesignData&);
    void (*calculated)(DesignData&);
    const char* lines;
  };
  const Case cases[] = {
      {"class C pitch", [](DesignData& d) { d.SetTema(design::TemaClass::C); },
       [](DesignData& d) { d.TubePitch = 0.9375; },
       "Tube Pitch: entered 1, set to .9375 by the class C rule\n"},
      {"class B pitch",
       [](DesignData& d) {
         d.SetTema(design::TemaClass::B);
         d.SetPattern(design::PatternType::Square);
       },
       [](DesignData& d) { d.TubePitch = 1.1875; },
       "Tube Pitch: entered 1, set to 1.1875 by the class B rule\n"},
      {"tie rods of -1",
       [](DesignData& d) {
         d.TieRodCount = -1;
         d.TieRodDia = 0.5f;
       },
       [](DesignData& d) { d.TieRodDia = 0; },
       "Diameter of Tie-Rods: entered .5, set to 0 as the number of tie-rods is -1\n"},
      {"lanes without a lane start", [](DesignData& d) { d.HorizontalLane = 0.5; },
       [](DesignData& d) { d.HorizontalLane = 0; },
       "Horizontal Lane: entered .5, set to 0 as the pattern start has no lanes\n"},
      {"offsets without a method", [](DesignData& d) { d.OffsetY = 0.25; },
       [](DesignData& d) { d.OffsetY = 0; },
       "Pattern Offset Y-Axis: entered .25, set to 0 as the pattern offset is None\n"},
      {"filled in, not changed", [](DesignData& d) { d.TubePitch = 0; },
       [](DesignData& d) {
         d.TubePitch = 0.9375;
         d.BaffleClearance = 0.1875;
         d.TieRodCount = 6;
       },
       ""},
      {"the reached limit", [](DesignData& d) { d.OuterTubeLimit = 19.4375; },
       [](DesignData& d) { d.OuterTubeLimit = 19.25; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignData entered = test::TwentyInchShell();
    c.entered(entered);
    DesignData calculated = entered;
    c.calculated(calculated);
    std::string lines;
    for (const ChangedValue& v : ChangedValues({entered, std::nullopt}, calculated))
      lines += v.text + "\n";
    EXPECT_EQ(lines, c.lines);
  }
}

}  // namespace
}  // namespace perfo::layout
