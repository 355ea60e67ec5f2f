#pragma once
// TEMA design defaults: the baffle clearance (TEMA 4.3), the outer tube limit,
// the tube pitch with the class rules of TEMA, C-2.5 and B-2.5, and the
// number and diameter of the tie rods (TEMA 4.71), filled into the design
// data where the user left them at 0. Lengths are inches.
//
// The pitch rules of some classes depend on how the exchanger is built; the
// step then asks one yes/no question through PatternQuestions, which the
// shell answers with a window and the batch command with its options.

#include <optional>
#include <string_view>

#include "design/design_data.hpp"

namespace perfo::layout {

// The three lines of a pitch question window, in the program's words.
struct PitchQuestion {
  std::string_view intro;     // "Tube Pitch will be calculated according"
  std::string_view section;   // "to TEMA Section R-2.5" (C-2.5, B-2.5)
  std::string_view question;  // "Will a mechanical cleaning device be used?" ...
};

// Asks a yes/no question; true is YES.
class PatternQuestions {
 public:
  virtual ~PatternQuestions() = default;
  virtual bool Ask(const PitchQuestion& question) = 0;
};

// Answers every question alike: a command-line --yes or --no, the trial
// layouts of a search (safe to ask from many threads).
class FixedAnswer final : public PatternQuestions {
 public:
  explicit FixedAnswer(bool yes) : yes_(yes) {}
  bool Ask(const PitchQuestion&) override { return yes_; }

 private:
  bool yes_;
};

// The question the pitch rules will ask for this design, if any (the same
// test ApplyTemaDefaults makes, for a front end that must know beforehand).
std::optional<PitchQuestion> PitchQuestionFor(const design::DesignData& data);

// Fills the zero defaults into `data` in the order baffle clearance, outer
// tube limit, pitch, tie-rod count, tie-rod diameter, and clears the tie-rod
// diameter for a count of -1. Asks at most one question. Never fails: no
// value is tested for plausibility.
void ApplyTemaDefaults(design::DesignData& data, PatternQuestions& questions);

// Sets back to 0 every value ApplyTemaDefaults fills in where it is 0 (the
// baffle clearance, the outer tube limit, the pitch, the tie-rod count and
// diameter), so that a calculation takes them all afresh. A tie-rod count of
// -1 is a choice (no tie rods) and stays.
void ClearDefaultedValues(design::DesignData& data);

}  // namespace perfo::layout
