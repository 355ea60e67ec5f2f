#include "layout/tema_defaults.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace perfo::layout {
namespace {

using design::DesignData;

// Answers every question the same way and keeps the section lines asked.
class Answers final : public PatternQuestions {
 public:
  explicit Answers(bool yes) : yes_(yes) {}
  bool Ask(const PitchQuestion& q) override {
    EXPECT_EQ(q.intro, "Tube Pitch will be calculated according");
    asked.push_back(std::string(q.section) + " / " + std::string(q.question));
    return yes_;
  }
  std::vector<std::string> asked;

 private:
  bool yes_;
};

DesignData Design(std::int16_t temaClass, double shell, float tube, std::int16_t type) {
  DesignData d = design::ClearedDesignData();
  d.TemaClass = temaClass;
  d.ShellID = shell;
  d.TubesheetOD = shell + 4;
  d.TubeOD = tube;
  d.PatternType = type;
  return d;
}

TEST(ApplyTemaDefaults, ClearanceLimitAndTieRodsByShellDiameter) {
  struct Case {
    double shell;
    double clearance;
    std::int16_t rods;
  };
  const Case cases[] = {
      {10, 0.125, 4},     {15, 0.125, 4},  {15.5, 0.125, 6},   {17, 0.125, 6},
      {17.01, 0.1875, 6}, {33, 0.1875, 6}, {39, 0.1875, 8},    {39.5, 0.25, 8},
      {48, 0.25, 8},      {54, 0.25, 10},  {54.5, 0.3125, 10}, {60, 0.3125, 10},
      {60.5, 0.375, 10},  {72, 0.375, 10}, {-5, 0.125, 4},     {1e300, 0.375, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    DesignData d = Design(1, c.shell, 0.75f, 1);
    Answers answers(false);
    ApplyTemaDefaults(d, answers);
    EXPECT_EQ(d.BaffleClearance, c.clearance);
    EXPECT_EQ(d.OuterTubeLimit, c.shell - c.clearance - 2 * c.clearance);
    EXPECT_EQ(d.TieRodCount, c.rods);
    EXPECT_TRUE(answers.asked.empty());
  }
  DesignData d = Design(1, 20, 0.75f, 1);
  Answers answers(false);
  ApplyTemaDefaults(d, answers);
  EXPECT_EQ(d.BaffleClearance, 0.1875);
  EXPECT_EQ(d.OuterTubeLimit, 19.4375);
}

TEST(ApplyTemaDefaults, EnteredValuesStand) {
  DesignData d = Design(1, 30, 0.75f, 1);
  d.BaffleClearance = 0.5;
  d.TubePitch = 1.1;
  d.TieRodCount = 7;
  d.TieRodDia = 0.3f;
  Answers answers(true);
  ApplyTemaDefaults(d, answers);
  EXPECT_EQ(d.BaffleClearance, 0.5);
  EXPECT_EQ(d.OuterTubeLimit, 28.5);
  EXPECT_EQ(d.TubePitch, 1.1);
  EXPECT_EQ(d.TieRodCount, 7);
  EXPECT_EQ(d.TieRodDia, 0.3f);
}

TEST(ApplyTemaDefaults, TieRodDiameterByClassAndShell) {
  struct Case {
    std::int16_t temaClass;
    double shell;
    float dia;
  };
  const Case cases[] = {{1, 15, 0.375f}, {2, 15, 0.25f},  {3, 15, 0.25f},
                        {1, 27, 0.375f}, {2, 27, 0.375f}, {3, 16, 0.375f},
                        {1, 27.5, 0.5f}, {2, 60, 0.5f},   {3, 61, 0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.temaClass) + " " + std::to_string(c.shell));
    DesignData d = Design(c.temaClass, c.shell, 0.75f, 1);
    Answers answers(false);
    ApplyTemaDefaults(d, answers);
    EXPECT_EQ(d.TieRodDia, c.dia);
  }
}

TEST(ApplyTemaDefaults, NoTieRodsHaveDiameterZero) {
  DesignData d = Design(1, 20, 0.75f, 1);
  d.TieRodCount = -1;
  d.TieRodDia = 0.5f;
  Answers answers(false);
  ApplyTemaDefaults(d, answers);
  EXPECT_EQ(d.TieRodCount, -1);
  EXPECT_EQ(d.TieRodDia, 0.0f);
}

TEST(ApplyTemaDefaults, PitchRulesOfTheClasses) {
  struct Case {
    const char* name;
    std::int16_t temaClass;
    double shell;
    float tube;
    std::int16_t type;
    double enteredPitch;
    bool yes;
    double pitch;
    const char* asked;  // section / question, or "" for none
  };
  const char* kCleanR = "to TEMA Section R-2.5 / Will a mechanical cleaning device be used?";
  const char* kCleanB = "to TEMA Section B-2.5 / Will a mechanical cleaning device be used?";
  const char* kExpand = "to TEMA Section C-2.5 / Will Tube-to-Tubesheet joints be Expanded ONLY?";
  const Case cases[] = {
      {"R triangular", 1, 20, 0.75f, 1, 0, true, 0.9375, ""},
      // 1.25 x .9 single is 1.1249999701976776: the pitch kept is the one
      // its 16-digit text reads back as.
      {"R triangular .9 in. tube", 1, 20, 0.9f, 1, 0, true, 1.124999970197678, ""},
      {"R square yes", 1, 20, 0.75f, 3, 0, true, 1.1875, kCleanR},
      {"R square no", 1, 20, 0.75f, 3, 0, false, 0.9375, kCleanR},
      {"R rotated square yes", 1, 20, 0.75f, 4, 0, true, 1.1875, kCleanR},
      {"R square big tube yes", 1, 20, 1.0f, 3, 0, true, 1.25, kCleanR},
      {"R entered pitch", 1, 20, 0.75f, 3, 1.5, true, 1.5, ""},
      {"C entered pitch replaced", 2, 20, 0.75f, 1, 1, true, 0.9375, ""},
      {"C small tube yes", 2, 20, 0.625f, 1, 0, true, 0.7500000298023224, kExpand},
      {"C small tube no", 2, 20, 0.625f, 3, 0, false, 0.78125, kExpand},
      {"B square small shell yes", 3, 10, 0.5f, 3, 0, true, 0.8129999935626984, kCleanB},
      {"B square shell 12 yes", 3, 12, 0.5f, 4, 0, true, 0.8129999935626984, kCleanB},
      {"B square large shell yes", 3, 20, 0.5f, 3, 0, true, 0.875, kCleanB},
      {"B square no", 3, 20, 0.5f, 3, 2, false, 0.625, kCleanB},
      {"B square small shell big tube", 3, 10, 0.76f, 3, 0, true, 1.25 * static_cast<double>(0.76f),
       kCleanB},
      {"B triangular entered", 3, 20, 0.5f, 1, 2, true, 2, ""},
      {"B triangular default", 3, 20, 0.5f, 2, 0, true, 0.625, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DesignData d = Design(c.temaClass, c.shell, c.tube, c.type);
    d.TubePitch = c.enteredPitch;
    const std::optional<PitchQuestion> expected = PitchQuestionFor(d);
    Answers answers(c.yes);
    ApplyTemaDefaults(d, answers);
    EXPECT_EQ(d.TubePitch, c.pitch);
    if (*c.asked == 0) {
      EXPECT_TRUE(answers.asked.empty());
      EXPECT_FALSE(expected.has_value());
    } else {
      ASSERT_EQ(answers.asked.size(), 1u);
      EXPECT_EQ(answers.asked[0], c.asked);
      ASSERT_TRUE(expected.has_value());
      EXPECT_EQ(std::string(expected->section) + " / " + std::string(expected->question), c.asked);
    }
  }
}

}  // namespace
}  // namespace perfo::layout
