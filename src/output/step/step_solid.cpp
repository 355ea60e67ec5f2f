#include "output/step/step_solid.hpp"

#include <APIHeaderSection_MakeHeader.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRep_Builder.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Interface_Static.hxx>
#include <Message.hxx>
#include <Message_Messenger.hxx>
#include <Message_PrinterOStream.hxx>
#include <Message_ProgressIndicator.hxx>
#include <Message_ProgressScope.hxx>
#include <Precision.hxx>
#include <STEPControl_Writer.hxx>
#include <StepBasic_Product.hxx>
#include <StepData_Protocol.hxx>
#include <StepData_StepModel.hxx>
#include <StepData_StepWriter.hxx>
#include <TCollection_HAsciiString.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <XSControl_WorkSession.hxx>
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "output/step/face_cells.hpp"

namespace perfo::output::step {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
const double kTolerance = Precision::Confusion();

// Puts the faces together: every edge is made once, with its curves on
// both faces it bounds, and used by both.
class SolidMaker {
 public:
  explicit SolidMaker(const TubesheetSolid& solid) : solid_(solid) { b_.MakeShell(shell_); }

  TopoDS_Solid Make(const SolidProgress& progress, int maxHolesPerFace) {
    const std::size_t n = solid_.holes.size();
    auto going = [&](std::size_t done) {
      return !progress || (done % 1024 != 0) ||
             progress(0.5 * static_cast<double>(done) / (static_cast<double>(n) + 1));
    };
    const FaceCells cells = PlanFaceCells(solid_.outerDiameter / 2, solid_.holes, maxHolesPerFace);
    bottom_ = Plane(0);
    top_ = Plane(solid_.thickness);
    // The holes' cylinders with their circles at both ends.
    std::vector<TopoDS_Edge> holeBottom(n), holeTop(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (!going(i)) return {};
      const SolidHole& h = solid_.holes[i];
      const double r = h.diameter / 2;
      const bool blind = h.depth > 0;
      const double z1 = blind ? h.depth : solid_.thickness;
      const Handle(Geom_Plane) end = blind ? Plane(z1) : top_;
      const TopoDS_Vertex v0 = Vertex(h.x + r, h.y, 0), v1 = Vertex(h.x + r, h.y, z1);
      holeBottom[i] = CircleEdge(h.x, h.y, r, 0, 0, kTwoPi, v0, v0, bottom_);
      holeTop[i] = CircleEdge(h.x, h.y, r, z1, 0, kTwoPi, v1, v1, end);
      // The hole's wall faces the hole's axis: the cylinder reversed.
      AddFace(CylinderFace(h.x, h.y, r, 0, {holeBottom[i]}, {holeTop[i]}, v0, v1).Reversed());
      if (blind) {
        // The flat bottom faces down into the hole.
        TopoDS_Face disc;
        b_.MakeFace(disc, end, kTolerance);
        b_.Add(disc, Wire({holeTop[i]}));
        AddFace(disc.Reversed());
      }
    }
    // Both flat sides, cell by cell, made facing up; the shell side is
    // turned to face down.
    std::vector<TopoDS_Edge> rimBottom, rimTop;
    TopoDS_Vertex seamBottom, seamTop;
    for (const bool topSide : {false, true}) {
      const double z = topSide ? solid_.thickness : 0;
      const Handle(Geom_Plane)& plane = topSide ? top_ : bottom_;
      std::vector<TopoDS_Vertex> vertices;
      vertices.reserve(cells.points.size());
      for (const CellPoint& p : cells.points) vertices.push_back(Vertex(p.x, p.y, z));
      std::vector<TopoDS_Edge> edges;
      edges.reserve(cells.edges.size());
      for (const CellEdge& e : cells.edges)
        edges.push_back(e.arc ? CircleEdge(0, 0, solid_.outerDiameter / 2, z, e.a0, e.a1,
                                           vertices[e.from], vertices[e.to], plane)
                              : LineEdge(cells.points[e.from], cells.points[e.to], z,
                                         vertices[e.from], vertices[e.to], plane));
      for (const FaceCell& cell : cells.cells) {
        TopoDS_Face face;
        b_.MakeFace(face, plane, kTolerance);
        TopoDS_Wire outer;
        b_.MakeWire(outer);
        for (const EdgeUse& u : cell.loop)
          b_.Add(outer, edges[u.edge].Oriented(u.forward ? TopAbs_FORWARD : TopAbs_REVERSED));
        outer.Closed(Standard_True);
        b_.Add(face, outer);
        for (const int i : cell.holes) {
          const bool blind = solid_.holes[i].depth > 0;
          if (topSide && blind) continue;
          // A hole's loop runs clockwise seen from the face's side.
          b_.Add(face, Wire({TopoDS::Edge((topSide ? holeTop[i] : holeBottom[i]).Reversed())}));
        }
        AddFace(topSide ? TopoDS_Shape(face) : face.Reversed());
      }
      std::vector<TopoDS_Edge>& rim = topSide ? rimTop : rimBottom;
      for (const int e : cells.rimArcs) rim.push_back(edges[e]);
      (topSide ? seamTop : seamBottom) = vertices[cells.edges[cells.rimArcs.front()].from];
    }
    AddFace(CylinderFace(0, 0, solid_.outerDiameter / 2, cells.seamAngle, rimBottom, rimTop,
                         seamBottom, seamTop));
    shell_.Closed(Standard_True);
    TopoDS_Solid made;
    b_.MakeSolid(made);
    b_.Add(made, shell_);
    return made;
  }

 private:
  Handle(Geom_Plane) Plane(double z) const {
    return new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, z), gp::DZ(), gp::DX()));
  }
  TopoDS_Vertex Vertex(double x, double y, double z) {
    TopoDS_Vertex v;
    b_.MakeVertex(v, gp_Pnt(x, y, z), kTolerance);
    return v;
  }
  void Bound(TopoDS_Edge& e, const TopoDS_Vertex& from, const TopoDS_Vertex& to, double first,
             double last) {
    b_.Add(e, from.Oriented(TopAbs_FORWARD));
    b_.Add(e, to.Oriented(TopAbs_REVERSED));
    b_.Range(e, first, last);
  }
  // A straight edge in the plane at `z`, with its curve in the plane.
  TopoDS_Edge LineEdge(const CellPoint& a, const CellPoint& c, double z, const TopoDS_Vertex& from,
                       const TopoDS_Vertex& to, const Handle(Geom_Plane) & plane) {
    const double length = std::hypot(c.x - a.x, c.y - a.y);
    const gp_Dir2d d(c.x - a.x, c.y - a.y);
    TopoDS_Edge e;
    b_.MakeEdge(e, new Geom_Line(gp_Pnt(a.x, a.y, z), gp_Dir(d.X(), d.Y(), 0)), kTolerance);
    b_.UpdateEdge(e, new Geom2d_Line(gp_Pnt2d(a.x, a.y), d), plane, TopLoc_Location(), kTolerance);
    Bound(e, from, to, 0, length);
    return e;
  }
  // An arc of the circle of radius r about (cx, cy) at height z, counter-
  // clockwise from angle a0 to a1 (its parameter), with its curve in the
  // plane.
  TopoDS_Edge CircleEdge(double cx, double cy, double r, double z, double a0, double a1,
                         const TopoDS_Vertex& from, const TopoDS_Vertex& to,
                         const Handle(Geom_Plane) & plane) {
    TopoDS_Edge e;
    b_.MakeEdge(e, new Geom_Circle(gp_Ax2(gp_Pnt(cx, cy, z), gp::DZ(), gp::DX()), r), kTolerance);
    b_.UpdateEdge(e, new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(cx, cy), gp_Dir2d(1, 0)), r), plane,
                  TopLoc_Location(), kTolerance);
    Bound(e, from, to, a0, a1);
    return e;
  }
  TopoDS_Wire Wire(const std::vector<TopoDS_Edge>& edges) {
    TopoDS_Wire w;
    b_.MakeWire(w);
    for (const TopoDS_Edge& e : edges) b_.Add(w, e);
    w.Closed(Standard_True);
    return w;
  }
  // The face of the cylinder of radius r about the vertical through (cx,
  // cy), bounded below by the arcs `bottom` and above by `top` (each
  // counter-clockwise from the seam at angle `seam`, vertices v0 below and
  // v1 above), facing away from the axis. The arcs get their curves on it.
  TopoDS_Face CylinderFace(double cx, double cy, double r, double seam,
                           const std::vector<TopoDS_Edge>& bottom,
                           const std::vector<TopoDS_Edge>& top, const TopoDS_Vertex& v0,
                           const TopoDS_Vertex& v1) {
    const gp_Dir seamDir(std::cos(seam), std::sin(seam), 0);
    const Handle(Geom_CylindricalSurface) surface =
        new Geom_CylindricalSurface(gp_Ax3(gp_Pnt(cx, cy, 0), gp::DZ(), seamDir), r);
    const gp_Pnt p0 = BRep_Tool::Pnt(v0), p1 = BRep_Tool::Pnt(v1);
    for (const std::vector<TopoDS_Edge>* arcs : {&bottom, &top})
      for (const TopoDS_Edge& arc : *arcs) {
        const double z = arcs == &bottom ? p0.Z() : p1.Z();
        b_.UpdateEdge(arc, new Geom2d_Line(gp_Pnt2d(-seam, z), gp_Dir2d(1, 0)), surface,
                      TopLoc_Location(), kTolerance);
      }
    TopoDS_Edge seamEdge;
    b_.MakeEdge(seamEdge, new Geom_Line(p0, gp::DZ()), kTolerance);
    b_.UpdateEdge(seamEdge, new Geom2d_Line(gp_Pnt2d(kTwoPi, p0.Z()), gp_Dir2d(0, 1)),
                  new Geom2d_Line(gp_Pnt2d(0, p0.Z()), gp_Dir2d(0, 1)), surface, TopLoc_Location(),
                  kTolerance);
    Bound(seamEdge, v0, v1, 0, p1.Z() - p0.Z());
    // Around the face's parameter square: along the bottom, up the seam at
    // 2 pi, back along the top, down the seam at 0.
    TopoDS_Wire w;
    b_.MakeWire(w);
    for (const TopoDS_Edge& e : bottom) b_.Add(w, e);
    b_.Add(w, seamEdge);
    for (auto e = top.rbegin(); e != top.rend(); ++e) b_.Add(w, e->Reversed());
    b_.Add(w, seamEdge.Reversed());
    w.Closed(Standard_True);
    TopoDS_Face face;
    b_.MakeFace(face, surface, kTolerance);
    b_.Add(face, w);
    return face;
  }
  void AddFace(const TopoDS_Shape& face) { b_.Add(shell_, face); }

  const TubesheetSolid& solid_;
  BRep_Builder b_;
  TopoDS_Shell shell_;
  Handle(Geom_Plane) bottom_, top_;
};

// Passes on OpenCASCADE's progress as the share from `from` to `to` of ours.
class Indicator : public Message_ProgressIndicator {
 public:
  Indicator(const SolidProgress& progress, double from, double to)
      : progress_(progress), from_(from), to_(to) {}
  Standard_Boolean UserBreak() override { return stopped_; }
  void Show(const Message_ProgressScope&, const Standard_Boolean) override {
    if (progress_ && !progress_(from_ + (to_ - from_) * GetPosition())) stopped_ = true;
  }
  bool Stopped() const { return stopped_; }

 private:
  const SolidProgress& progress_;
  double from_, to_;
  bool stopped_ = false;
};

Handle(TCollection_HAsciiString) Text(const std::string& s) {
  return new TCollection_HAsciiString(s.c_str());
}

}  // namespace

TopoDS_Solid BuildSolid(const TubesheetSolid& solid, const SolidProgress& progress,
                        int maxHolesPerFace) {
  return SolidMaker(solid).Make(progress, maxHolesPerFace);
}

TopoDS_Solid CutGrooves(const TopoDS_Solid& made, const TubesheetSolid& solid,
                        const SolidProgress& progress, std::string& problem) {
  TopTools_ListOfShape arguments, tools;
  arguments.Append(made);
  for (const SolidGroove& g : solid.grooves) {
    // The box stands out above the face by its depth, so that no face of it
    // lies in the face it is cut from.
    const double x0 = std::min(g.x1, g.x2) - (g.horizontal ? 0 : g.width / 2);
    const double y0 = std::min(g.y1, g.y2) - (g.horizontal ? g.width / 2 : 0);
    const double length = g.Length();
    const gp_Pnt corner(x0, y0, solid.thickness - g.depth);
    tools.Append(BRepPrimAPI_MakeBox(corner, g.horizontal ? length : g.width,
                                     g.horizontal ? g.width : length, 2 * g.depth)
                     .Shape());
  }
  BRepAlgoAPI_Cut cut;
  cut.SetArguments(arguments);
  cut.SetTools(tools);
  cut.SetRunParallel(Standard_False);
  const Handle(Indicator) indicator = new Indicator(progress, 0.3, 0.5);
  cut.Build(indicator->Start());
  if (indicator->Stopped()) return {};
  if (!cut.IsDone() || cut.HasErrors()) {
    problem = "OpenCASCADE could not cut the pass-partition grooves";
    return {};
  }
  TopoDS_Solid result;
  int solids = 0;
  for (TopExp_Explorer x(cut.Shape(), TopAbs_SOLID); x.More(); x.Next(), ++solids)
    result = TopoDS::Solid(x.Current());
  // The faces the cut left as they were are the built solid's, valid as
  // built; the faces it made or split are checked, with their edges. (The
  // whole solid's check takes some fifty times the cut's own time.)
  TopTools_IndexedMapOfShape built;
  TopExp::MapShapes(made, TopAbs_FACE, built);
  bool valid = solids == 1;
  int checked = 0;
  for (TopExp_Explorer x(result, TopAbs_FACE); valid && x.More(); x.Next()) {
    if (built.Contains(x.Current())) continue;
    if (progress && ++checked % 16 == 0 && !progress(0.5)) return {};
    valid = BRepCheck_Analyzer(x.Current()).IsValid();
  }
  if (!valid) {
    problem = "cutting the pass-partition grooves gave no single valid solid";
    return {};
  }
  return result;
}

StepWritten WriteStep(const TopoDS_Shape& shape, const TubesheetSolid& solid, std::ostream& out,
                      const SolidProgress& progress) {
  StepWritten result;
  // OpenCASCADE's messages would go to standard output.
  Message::DefaultMessenger()->RemovePrinters(STANDARD_TYPE(Message_PrinterOStream));
  STEPControl_Writer writer;
  const bool inches = solid.units == LengthUnit::Inch;
  Interface_Static::SetCVal("write.step.unit", inches ? "INCH" : "MM");
  Interface_Static::SetCVal("xstep.cascade.unit", inches ? "INCH" : "MM");
  // Without the curves of the edges on their faces the file is less than
  // half as large and written in two thirds of the time; readers make them
  // again at once for planes and cylinders.
  Interface_Static::SetIVal("write.surfacecurve.mode", 0);
  writer.Model()->SetLocalLengthUnit(inches ? 25.4 : 1.0);
  writer.Model()->SetWriteLengthUnit(inches ? 25.4 : 1.0);
  const Handle(Indicator) indicator = new Indicator(progress, 0.5, 0.9);
  const IFSelect_ReturnStatus transferred =
      writer.Transfer(shape, STEPControl_AsIs, Standard_True, indicator->Start());
  if (indicator->Stopped()) {
    result.stopped = true;
    return result;
  }
  if (transferred != IFSelect_RetDone) {
    result.problem = "OpenCASCADE could not turn the solid into STEP entities";
    return result;
  }
  const Handle(StepData_StepModel) model = writer.Model();
  // The product (the part CAD shows) is the job.
  for (Standard_Integer i = 1; i <= model->NbEntities(); ++i) {
    const Handle(StepBasic_Product) product = Handle(StepBasic_Product)::DownCast(model->Value(i));
    if (product.IsNull()) continue;
    product->SetId(Text(solid.job));
    product->SetName(Text(solid.job));
    product->SetDescription(Text("tubesheet"));
    break;
  }
  APIHeaderSection_MakeHeader header(model);
  header.SetName(Text(solid.job));
  header.SetOriginatingSystem(Text("Perfograph"));
  header.SetDescriptionValue(1, Text("tubesheet of " + solid.job));
  header.Apply(model);
  StepData_StepWriter text(model);
  text.SendModel(Handle(StepData_Protocol)::DownCast(writer.WS()->Protocol()));
  if (progress && !progress(0.9)) {
    result.stopped = true;
    return result;
  }
  if (!text.Print(out) || !out) {
    result.problem = "the STEP text could not be written";
    return result;
  }
  result.done = true;
  return result;
}

}  // namespace perfo::output::step
