#include "layout/tema_defaults.hpp"

#include "design/number_text.hpp"

namespace perfo::layout {
namespace {

// Pitch factors and cleaning-lane widths are single-precision constants; their
// rounding shows in the printed pitch (0.625 x 1.2 gives .7500000298023224).
constexpr float kPitchFactor = 1.25f;
constexpr float kExpandedPitchFactor = 1.2f;
constexpr float kCleaningLane = 0.25f;
constexpr float kSmallShellCleaningLane = 0.188f;

constexpr std::string_view kIntro = "Tube Pitch will be calculated according";
constexpr std::string_view kCleaningQuestion = "Will a mechanical cleaning device be used?";
constexpr std::string_view kExpandedQuestion = "Will Tube-to-Tubesheet joints be Expanded ONLY?";

constexpr PitchQuestion kClassRQuestion{kIntro, "to TEMA Section R-2.5", kCleaningQuestion};
constexpr PitchQuestion kClassCQuestion{kIntro, "to TEMA Section C-2.5", kExpandedQuestion};
constexpr PitchQuestion kClassBQuestion{kIntro, "to TEMA Section B-2.5", kCleaningQuestion};

using design::IsSquare;
using design::TemaClass;

double DefaultPitch(float tubeOD) {
  return static_cast<double>(kPitchFactor) * static_cast<double>(tubeOD);
}

}  // namespace

std::optional<PitchQuestion> PitchQuestionFor(const design::DesignData& d) {
  if (d.Tema() == TemaClass::R && d.TubePitch == 0 && IsSquare(d.Pattern())) return kClassRQuestion;
  if (d.Tema() == TemaClass::C && static_cast<double>(d.TubeOD) <= 0.625) return kClassCQuestion;
  if (d.Tema() == TemaClass::B && IsSquare(d.Pattern())) return kClassBQuestion;
  return std::nullopt;
}

void ApplyTemaDefaults(design::DesignData& d, PatternQuestions& questions) {
  const double shell = d.ShellID;
  const double tube = static_cast<double>(d.TubeOD);

  // TEMA 4.3: baffle clearance on diameter by shell inside diameter.
  if (d.BaffleClearance == 0) {
    if (shell <= 17)
      d.BaffleClearance = 0.125;
    else if (shell <= 39)
      d.BaffleClearance = 0.1875;
    else if (shell <= 54)
      d.BaffleClearance = 0.25;
    else if (shell <= 60)
      d.BaffleClearance = 0.3125;
    else
      d.BaffleClearance = 0.375;
  }

  // Three clearances inside the shell.
  if (d.OuterTubeLimit == 0) d.OuterTubeLimit = shell - d.BaffleClearance - 2 * d.BaffleClearance;

  const double enteredPitch = d.TubePitch;
  // TEMA: an entered pitch stands; the default is 1.25 tube diameters,
  // widened to leave a 1/4 in. cleaning lane on square patterns.
  if (d.TubePitch == 0) {
    d.TubePitch = DefaultPitch(d.TubeOD);
    if (d.Tema() == TemaClass::R && IsSquare(d.Pattern())) {
      const bool cleaning = questions.Ask(kClassRQuestion);
      d.TubePitch = DefaultPitch(d.TubeOD);
      if (cleaning && tube + static_cast<double>(kCleaningLane) > d.TubePitch)
        d.TubePitch = d.TubePitch + static_cast<double>(kCleaningLane);
    }
  }
  // TEMA C-2.5: 1.25 tube diameters always; expanded-only joints of small
  // tubes allow 1.2.
  if (d.Tema() == TemaClass::C) {
    d.TubePitch = DefaultPitch(d.TubeOD);
    if (tube <= 0.625) {
      if (questions.Ask(kClassCQuestion))
        d.TubePitch = static_cast<double>(kExpandedPitchFactor) * tube;
    }
  }
  // TEMA B-2.5: square patterns with mechanical cleaning get a cleaning lane
  // of 3/16 in. in shells up to 12 in., 1/4 in. above.
  if (d.Tema() == TemaClass::B && IsSquare(d.Pattern())) {
    const bool cleaning = questions.Ask(kClassBQuestion);
    d.TubePitch = DefaultPitch(d.TubeOD);
    if (cleaning) {
      if (shell <= 12 && tube + static_cast<double>(kSmallShellCleaningLane) > d.TubePitch)
        d.TubePitch = d.TubePitch + static_cast<double>(kSmallShellCleaningLane);
      if (shell > 12 && tube + static_cast<double>(kCleaningLane) > d.TubePitch)
        d.TubePitch = d.TubePitch + static_cast<double>(kCleaningLane);
    }
  }

  // A pitch filled in here is kept with the design: it is taken as its
  // data-file text reads back, so the saved design lays out the same field.
  if (d.TubePitch != enteredPitch)
    d.TubePitch = design::ReadBackValue(d.TubePitch, design::NumberKind::Double);

  // TEMA 4.71: tie rods by shell inside diameter (10 also above 60 in.).
  if (d.TieRodCount == 0) {
    if (shell <= 15)
      d.TieRodCount = 4;
    else if (shell <= 33)
      d.TieRodCount = 6;
    else if (shell <= 48)
      d.TieRodCount = 8;
    else
      d.TieRodCount = 10;
  }
  if (d.TieRodDia == 0) {
    if (shell <= 15)
      d.TieRodDia = d.Tema() == TemaClass::R ? 0.375f : 0.25f;
    else if (shell <= 27)
      d.TieRodDia = 0.375f;
    else
      d.TieRodDia = 0.5f;
  }
  // A count of -1 asks for no real tie rods: the placeholder has diameter 0.
  if (d.TieRodCount == -1) d.TieRodDia = 0;
}

void ClearDefaultedValues(design::DesignData& d) {
  d.BaffleClearance = 0;
  d.OuterTubeLimit = 0;
  d.TubePitch = 0;
  if (d.TieRodCount != -1) d.TieRodCount = 0;
  d.TieRodDia = 0;
}

}  // namespace perfo::layout
