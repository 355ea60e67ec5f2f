#pragma once
// The flat faces of the tubesheet solid cut into cells. CAD kernels handle a
// face with tens of thousands of hole loops badly: writing and reading such
// a face costs time in the square of its loops. So a large tubesheet face
// is cut into cells of a bounded number of holes along straight lines that
// pass between the holes: first lines across the disc in the gaps between
// the rows of holes (bands), then, within a band that holds too many holes,
// short cuts across it in the gaps between its holes. A cut never crosses
// a hole, so every hole lies whole in one cell and every cell is convex
// (a rectangle of the cut lines within the disc). The directions tried are
// those of the tube patterns' rows (0, 90, 45, 135, 30, 60, 120, 150
// degrees); the one with the smallest cells wins.
//
// Pure plane geometry in the model's unit; the solid builder turns the
// subdivision into faces with shared edges.

#include <vector>

#include "output/tubesheet_solid.hpp"

namespace perfo::output::step {

struct CellPoint {
  double x = 0, y = 0;
};

// An edge of the subdivision: a straight segment from `from` to `to`, or an
// arc of the rim counter-clockwise from angle a0 to a1 (radians, a0 < a1).
struct CellEdge {
  int from = 0, to = 0;
  bool arc = false;
  double a0 = 0, a1 = 0;
};

// An edge as a cell's boundary runs along it: forward from `from` to `to`.
struct EdgeUse {
  int edge = 0;
  bool forward = true;
};

struct FaceCell {
  std::vector<EdgeUse> loop;  // the boundary, counter-clockwise, closed
  std::vector<int> holes;     // indices of the holes inside
};

struct FaceCells {
  std::vector<CellPoint> points;
  std::vector<CellEdge> edges;
  std::vector<FaceCell> cells;
  // The arcs of the rim counter-clockwise, the first starting at the angle
  // `seamAngle` (where the rim's cylinder has its seam).
  std::vector<int> rimArcs;
  double seamAngle = 0;
};

// Cuts the disc of `radius` holding `holes` (which neither meet nor reach
// the rim) into cells of at most `maxHolesPerCell` holes where the rows of
// holes leave room for the cuts; a pattern without gaps stays one cell. A
// disc of at most `maxHolesPerCell` holes is one cell bounded by one arc.
FaceCells PlanFaceCells(double radius, const std::vector<SolidHole>& holes, int maxHolesPerCell);

}  // namespace perfo::output::step
