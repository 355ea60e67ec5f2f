#include "layout/baffle_rules.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace perfo::layout {
namespace {

const BaffleTables& Installed() {
  static const BaffleTablesRead read = ReadBaffleTables(PERFO_SOURCE_DIR "/data/PFGBAFFL.TXT");
  EXPECT_EQ(read.error, "");
  return read.tables;
}

constexpr std::int16_t kClassR = 1, kClassC = 2, kClassB = 3;

TEST(BaffleClearanceOf, TableRowsAtTheirEdges) {
  struct Case {
    double shellID;
    double clearance;  // 0: refused
    const char* row;
  };
  const Case cases[] = {
      {5.49, 0, nullptr},
      {5.5, 0.125, "TEMA RCB-4.3, nominal shell 6 to 17 in."},
      {17.49, 0.125, "TEMA RCB-4.3, nominal shell 6 to 17 in."},
      {17.5, 0.1875, "TEMA RCB-4.3, nominal shell 18 to 39 in."},
      {39.49, 0.1875, "TEMA RCB-4.3, nominal shell 18 to 39 in."},
      {39.5, 0.25, "TEMA RCB-4.3, nominal shell 40 to 54 in."},
      {69.4, 0.3125, "TEMA RCB-4.3, nominal shell 55 to 69 in."},
      {84.5, 0.4375, "TEMA RCB-4.3, nominal shell 85 to 100 in."},
      {100.49, 0.4375, "TEMA RCB-4.3, nominal shell 85 to 100 in."},
      {100.5, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shellID);
    const TableFigure f = BaffleClearanceOf(Installed(), c.shellID);
    if (c.row == nullptr) {
      EXPECT_NE(f.problem.find("no baffle clearance (TEMA RCB-4.3) for a shell of"),
                std::string::npos)
          << f.problem;
      EXPECT_NE(f.problem.find("in PFGBAFFL.TXT"), std::string::npos) << f.problem;
      continue;
    }
    EXPECT_EQ(f.problem, "");
    EXPECT_EQ(f.value, c.clearance);
    EXPECT_EQ(f.row, c.row);
  }
}

TEST(BaffleThicknessOf, ClassAndSpanColumnsAtTheirEdges) {
  struct Case {
    std::int16_t temaClass;
    double shellID, unsupported;
    double thickness;  // 0: refused
    const char* row;
  };
  const Case cases[] = {
      {kClassR, 14, 24, 0.125, "TEMA R-4.41, nominal shell 6 to 14 in., span up to 24 in."},
      {kClassR, 14, 24.01, 0.1875,
       "TEMA R-4.41, nominal shell 6 to 14 in., span over 24 up to 36 in."},
      {kClassR, 14.5, 24, 0.1875, "TEMA R-4.41, nominal shell 15 to 28 in., span up to 24 in."},
      {kClassR, 14, 60, 0.375, "TEMA R-4.41, nominal shell 6 to 14 in., span over 48 up to 60 in."},
      {kClassR, 100, 60.01, 0.75, "TEMA R-4.41, nominal shell 61 to 100 in., span over 60 in."},
      {kClassR, 33, 30, 0.3125,
       "TEMA R-4.41, nominal shell 29 to 38 in., span over 24 up to 36 in."},
      {kClassC, 14, 12, 0.0625, "TEMA CB-4.41, nominal shell 6 to 14 in., span up to 12 in."},
      {kClassB, 14, 12.01, 0.125,
       "TEMA CB-4.41, nominal shell 6 to 14 in., span over 12 up to 24 in."},
      {kClassB, 60, 61, 0.625, "TEMA CB-4.41, nominal shell 39 to 60 in., span over 60 in."},
      {kClassR, 5.4, 24, 0, nullptr},
      {kClassC, 101, 24, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.temaClass) + " " + std::to_string(c.shellID) + " " +
                 std::to_string(c.unsupported));
    const TableFigure f = BaffleThicknessOf(Installed(), c.temaClass, c.shellID, c.unsupported);
    if (c.row == nullptr) {
      EXPECT_NE(f.problem.find("no baffle thickness (TEMA"), std::string::npos) << f.problem;
      continue;
    }
    EXPECT_EQ(f.problem, "");
    EXPECT_EQ(f.value, c.thickness);
    EXPECT_EQ(f.row, c.row);
  }
}

TEST(SpanLimitOf, ByTubeAndMaterialGroup) {
  struct Case {
    double tubeOD;
    design::SpanMaterial material;
    double limit;  // 0: refused
  };
  const Case cases[] = {
      {0.25, design::SpanMaterial::Steel, 26},      {0.75, design::SpanMaterial::Steel, 60},
      {0.7505, design::SpanMaterial::Steel, 60},    {0.75, design::SpanMaterial::Nonferrous, 52},
      {3.0, design::SpanMaterial::Nonferrous, 110}, {0.8, design::SpanMaterial::Steel, 0},
      {0.2, design::SpanMaterial::Steel, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tubeOD);
    const TableFigure f = SpanLimitOf(Installed(), c.tubeOD, c.material);
    if (c.limit == 0) {
      EXPECT_NE(f.problem.find("no unsupported span (TEMA RCB-4.52) for"), std::string::npos);
      continue;
    }
    EXPECT_EQ(f.value, c.limit);
  }
  EXPECT_EQ(SpanLimitOf(Installed(), 0.75, design::SpanMaterial::Nonferrous).row,
            "TEMA RCB-4.52, 0.750 in. tubes, nonferrous");
}

TEST(TieRodsOf, CountAndDiameterByShellAndClass) {
  struct Case {
    std::int16_t temaClass;
    double shellID;
    double diameter;  // 0: refused
    int count;
  };
  const Case cases[] = {
      {kClassR, 15, 0.375, 4}, {kClassR, 15.5, 0.375, 6}, {kClassC, 15, 0.25, 4},
      {kClassB, 27, 0.375, 6}, {kClassB, 28, 0.5, 6},     {kClassR, 48, 0.5, 8},
      {kClassR, 84, 0.5, 10},  {kClassR, 85, 0.5, 12},    {kClassR, 5, 0, 0},
      {kClassC, 100.6, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shellID);
    const TieRodFigure f = TieRodsOf(Installed(), c.temaClass, c.shellID);
    if (c.diameter == 0) {
      EXPECT_NE(f.problem.find("no tie rods (TEMA"), std::string::npos) << f.problem;
      continue;
    }
    EXPECT_EQ(f.diameter, c.diameter);
    EXPECT_EQ(f.count, c.count);
  }
  EXPECT_EQ(TieRodsOf(Installed(), kClassC, 20).row, "TEMA CB-4.71, nominal shell 16 to 27 in.");
}

TEST(BaffleHoleDiameter, OneSixtyFourthOverForSmallTubesOnLongSpans) {
  struct Case {
    double tubeOD, span, hole;
  };
  const Case cases[] = {
      {0.75, 36, 0.78125},   {0.75, 36.01, 0.765625}, {1.25, 48, 1.265625},
      {1.251, 48, 1.282250}, {1.5, 48, 1.53125},      {1.25, 36, 1.28125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.tubeOD) + " " + std::to_string(c.span));
    EXPECT_NEAR(BaffleHoleDiameter(c.tubeOD, c.span), c.hole, 1e-12);
  }
  EXPECT_EQ(TieRodHoleDiameter(0.375), 0.40625);
}

TEST(ParseBaffleTables, BadRowsNameTheirLine) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"clearance 6 17\n", "line 1: not a baffle table row"},
      {"# a comment\nthickness R 6 14 0.125\n", "line 2: not a baffle table row"},
      {"spans R 24 36\nthickness R 6 14 0.125 0.1875\n", "line 2: not a baffle table row"},
      {"spans R 36 24\n", "line 1: not a baffle table row"},
      {"tie_rods X 6 15 0.375 4\n", "line 1: not a baffle table row"},
      {"tie_rods R 15 6 0.375 4\n", "line 1: not a baffle table row"},
      {"baffle 1 2\n", "line 1: not a baffle table row"},
      {"clearance 6 17 0.125\n", "no class R thickness rows"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseBaffleTables(c.text).error, c.error);
  }
  EXPECT_EQ(ReadBaffleTables("/nonexistent/PFGBAFFL.TXT").error, "ERROR (53): File Not Found");
}

TEST(StackOf, CountOrTubeLength) {
  design::BaffleCut cut;
  cut.Spacing = 12;
  cut.InletSpacing = 15;
  cut.OutletSpacing = 14;
  cut.TubeLength = 96;
  BaffleStack s = StackOf(cut);
  ASSERT_EQ(s.problem, "");
  EXPECT_EQ(s.positions, (std::vector<double>{15, 27, 39, 51, 63, 75}));
  EXPECT_EQ(s.outletSpace, 21);
  // Exactly whole spacings: the last baffle at the outlet spacing.
  cut.TubeLength = 89;
  s = StackOf(cut);
  EXPECT_EQ(s.positions.size(), 6u);
  EXPECT_EQ(s.outletSpace, 14);
  cut.TubeLength.reset();
  cut.Count = 5;
  s = StackOf(cut);
  EXPECT_EQ(s.positions, (std::vector<double>{15, 27, 39, 51, 63}));
  EXPECT_EQ(s.tubeLength, 77);
  cut.Count.reset();
  EXPECT_NE(StackOf(cut).problem, "");
  cut.TubeLength = 20;
  EXPECT_NE(StackOf(cut).problem.find("shorter than the inlet and outlet spacings"),
            std::string::npos);
  cut.Spacing.reset();
  EXPECT_EQ(StackOf(cut).problem, "the side file's [baffles] table gives no spacing");
}

TEST(LongestSpan, WindowTubesSkipEveryOtherBaffle) {
  BaffleStack s;
  s.positions = {15, 27, 39};
  s.spacing = 12;
  s.tubeLength = 53;
  EXPECT_EQ(LongestSpan(s, false), 15);
  // Top-window tubes rest on baffle 2 only: 27 and 26; bottom-window ones
  // on baffles 1 and 3: 15, 24, 14.
  EXPECT_EQ(LongestSpan(s, true), 27);
  EXPECT_EQ(CentralUnsupportedLength(s, false), 12);
  EXPECT_EQ(CentralUnsupportedLength(s, true), 24);
}

TEST(PlateOf, CutsAlternateAndHolesOnTheSolidSide) {
  design::BaffleCut cut;
  cut.CutPercent = 25;
  const BafflePlate one = PlateOf(1, cut, 20, 19.8125);
  const BafflePlate two = PlateOf(2, cut, 20, 19.8125);
  EXPECT_EQ(one.side, CutSide::Top);
  EXPECT_EQ(two.side, CutSide::Bottom);
  EXPECT_EQ(one.tip, 5);
  EXPECT_TRUE(OnPlate(one, 0, 5));
  EXPECT_FALSE(OnPlate(one, 0, 5.001));
  EXPECT_TRUE(OnPlate(two, 0, -5));
  EXPECT_FALSE(OnPlate(two, 0, -5.001));
  cut.Orientation = design::CutOrientation::Vertical;
  EXPECT_EQ(PlateOf(1, cut, 20, 19.8125).side, CutSide::Right);
  EXPECT_EQ(PlateOf(4, cut, 20, 19.8125).side, CutSide::Left);
  EXPECT_FALSE(OnPlate(PlateOf(3, cut, 20, 19.8125), 6, 0));
}

TEST(SealingNotches, PairsBetweenTheTipsOnTheEdge) {
  design::BaffleCut cut;
  const BafflePlate plate = PlateOf(1, cut, 20, 19.8125);
  const std::vector<Notch> n = SealingNotches(plate, 2, 1.5, plate.tip);
  ASSERT_EQ(n.size(), 4u);
  for (const Notch& k : n) {
    EXPECT_NEAR(std::sqrt(k.x * k.x + k.y * k.y), plate.od / 2, 1e-9);
    EXPECT_LT(std::fabs(k.y), plate.tip);
    EXPECT_EQ(k.width, 1.5 + 1.0 / 32);
  }
  EXPECT_TRUE(SealingNotches(plate, 0, 1.5, plate.tip).empty());
}

}  // namespace
}  // namespace perfo::layout
