#pragma once
// The designs the tests share, as a user would type them on the input pages
// (choices not named are the first ones, numbers not named are 0: the TEMA
// defaults), and a design's data-file text.

#include <string>

#include "design/design_data.hpp"

namespace perfo::test {

// A 20 in. shell of 3/4 in. tubes on a 1 in. triangular pitch, started on the
// centre lines, in a 25 in. tubesheet with eight 3/4 in. bolt holes on a
// 23 in. circle.
design::DesignData TwentyInchShell();

// A 19 1/4 in. shell of 3/4 in. tubes on a 15/16 in. triangular pitch in a
// 25 5/8 in. tubesheet, started on the centre lines; no bolting.
design::DesignData ModestShell();
// The modest shell bolted (sixteen 3/4 in. holes on a 23 1/2 in. circle)
// with four 3/8 in. tie rods: a design that calculates quickly.
design::DesignData ModestDesign();

// A 132 in. shell of 0.1 in. tubes on a 1/8 in. pitch: about a million tube
// holes, a calculation long enough to interrupt.
design::DesignData LargeDesign();

// A shell of `shell` in. in a tubesheet 6 in. larger with eight 3/4 in.
// bolt holes on a circle 4 in. larger, holding tubes of `tube` in. on
// `pitch` (0: the TEMA default) with the pattern type and start numbered as
// on the input page; the rest are the TEMA defaults. The sizing searches vary
// these five.
design::DesignData EightBoltShell(double shell, float tube, double pitch, int type, int start);

// The data file of a design, byte for byte as the program writes it.
std::string DesignText(const design::DesignData& d);

}  // namespace perfo::test
