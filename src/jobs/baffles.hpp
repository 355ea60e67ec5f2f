#pragma once
// The baffles, support plates and tie rods of a bundle, from its design
// and the side file's [baffles] table: the design laid out in the counting
// mode (no file is written), the TEMA figures of the baffles
// (layout/baffle_rules.hpp, tables from "PFGBAFFL.TXT"), the drawing and
// drilling programs of each plate, the bill of materials and the checks
// of the bundle report. Lengths are inches.

#include <string>
#include <vector>

#include "design/design.hpp"
#include "jobs/job_result.hpp"
#include "layout/baffle_rules.hpp"
#include "layout/bundle_analysis.hpp"
#include "layout/tema_defaults.hpp"
#include "output/baffle_drawing.hpp"
#include "output/bill_of_materials.hpp"
#include "output/shop_units.hpp"

namespace perfo::jobs {

// The baffle figures of a design, as a use-case's result.
struct BaffleSet : JobResult, layout::BaffleFigures {};

// The baffle set of a laid-out design from its holes and tie rods; refused
// (the message says why) without a [baffles] table or a stack it gives, or
// for a shell or tube outside the tables.
BaffleSet BaffleSetOf(const design::DesignData& laidOut, const design::SideData& side,
                      std::vector<layout::Point> tubeHoles, std::vector<layout::Point> tieRods,
                      const layout::BaffleTables& tables);

// The tables of "PFGBAFFL.TXT" in the current directory, else in the first
// of `dataDirectories` that has one; a missing file fails as File Not
// Found, a bad one is refused naming its line.
struct BaffleTablesResult : JobResult {
  layout::BaffleTables tables;
};
BaffleTablesResult FindBaffleTables(const std::vector<std::string>& dataDirectories);

// Lays out `design` and makes its baffle set with the tables of
// "PFGBAFFL.TXT" in the current directory, else in the first of
// `dataDirectories` that has one (missing: File Not Found; a bad one is
// refused naming its line).
BaffleSet DesignBaffles(const design::Design& design, layout::PatternQuestions& questions,
                        const std::vector<std::string>& dataDirectories);

// Plate `number` (1 to Plates()): its cut, and exactly the layout's tube
// holes and tie rods whose centres lie on its side of the cut, at the
// baffle hole diameters; the notches of the sealing strips.
output::PlateDrawing PlateDrawingOf(const BaffleSet& set, int number);

// The spacers on one tie rod, from the front tubesheet's face to the last
// baffle it passes through: their lengths, and that baffle's position (0
// when it passes through none). The spacers and the baffles between them
// fill the rod up to that baffle's middle plane.
struct RodSpacers {
  std::vector<double> lengths;
  double lastBaffle = 0;
  int baffles = 0;  // the baffles it passes through
};
RodSpacers SpacersOf(const BaffleSet& set, const layout::Point& rod);

// The bill of materials: the baffles, the support plate, the tie rods
// (threaded 1.5 diameters into the tubesheet, through the stack, two nuts'
// length beyond the last baffle), the spacers and the sealing strips
// (running from the first baffle to the last), equal items counted once.
std::vector<output::BomItem> BillOfMaterials(const BaffleSet& set);

// Writes plate `number`'s drawing (a path ending ".dxf"), G-code (".gcode",
// ".ngc", ".nc") or Excellon drilling program (".drl", ".xln"), any case,
// lengths in `units`, replacing the file only when complete. Refused: a
// number out of 1 to Plates(), or another ending.
JobResult MakePlateFile(const BaffleSet& set, int number, const std::string& path,
                        output::LengthUnit units);
// The same in the form chosen, whatever the path's ending.
enum class PlateForm : unsigned char { Dxf, Gcode, Excellon };
JobResult MakePlateFile(const BaffleSet& set, int number, const std::string& path, PlateForm form,
                        output::LengthUnit units);

// Writes the bill of materials as CSV to `path`, replaced only when complete.
JobResult MakeBomCsv(const BaffleSet& set, const std::string& path);

}  // namespace perfo::jobs
