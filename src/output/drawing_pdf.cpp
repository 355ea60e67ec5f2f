#include "output/drawing_pdf.hpp"

#include <cmath>
#include <memory>

#include "output/cairo_library.hpp"

namespace perfo::output {
namespace {

constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kPi = 3.141592653589793;

cairo_status_t WriteBytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<sys::OutputChannel*>(closure);
  out->Put(std::string_view(reinterpret_cast<const char*>(data), length));
  return out->Failed() ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

// The pen of a layer: line width (mm) and grey level.
struct Pen {
  double widthMm, grey;
};
Pen PenOf(DrawingLayer layer) {
  switch (layer) {
    case DrawingLayer::Outline:
    case DrawingLayer::Frame:
      return {0.35, 0};
    case DrawingLayer::PassLanes:
      return {0.5, 0};
    case DrawingLayer::Plugged:
      return {0.18, 0.55};
    case DrawingLayer::Removed:
      return {0.18, 0.45};
    default:
      return {0.18, 0};
  }
}

class Painter {
 public:
  Painter(cairo_t* cr, const DrawingSheet& s) : cr_(cr), s_(s) {}

  double X(double mm) const { return mm * kPointsPerMm; }
  double Y(double mm) const { return (s_.sheet.heightMm - mm) * kPointsPerMm; }

  void Pen(DrawingLayer layer, bool dashed) {
    const output::Pen pen = PenOf(layer);
    cairo_set_line_width(cr_, pen.widthMm * kPointsPerMm);
    cairo_set_source_rgb(cr_, pen.grey, pen.grey, pen.grey);
    if (dashed) {
      const double dash[] = {2 * kPointsPerMm, 1 * kPointsPerMm};
      cairo_set_dash(cr_, dash, 2, 0);
    } else {
      cairo_set_dash(cr_, nullptr, 0, 0);
    }
  }

  void Line(double x1, double y1, double x2, double y2) {
    cairo_move_to(cr_, X(x1), Y(y1));
    cairo_line_to(cr_, X(x2), Y(y2));
    cairo_stroke(cr_);
  }

  void Text(double xMm, double yMm, double heightMm, const std::string& text, TextAlign align,
            double degrees = 0) {
    cairo_select_font_face(cr_, "Helvetica", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, heightMm * kPointsPerMm * 1.4);
    cairo_text_extents_t e;
    cairo_text_extents(cr_, text.c_str(), &e);
    double dx = 0;
    if (align == TextAlign::Centre) dx = -e.x_advance / 2;
    if (align == TextAlign::Right) dx = -e.x_advance;
    cairo_save(cr_);
    cairo_translate(cr_, X(xMm), Y(yMm));
    cairo_rotate(cr_, -degrees * kPi / 180);
    cairo_move_to(cr_, dx, 0);
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_show_text(cr_, text.c_str());
    cairo_restore(cr_);
  }

  // An arrow head at (x, y) mm pointing along (ux, uy).
  void Arrow(double x, double y, double ux, double uy) {
    const double len = 2.5, half = 0.6;
    cairo_move_to(cr_, X(x), Y(y));
    cairo_line_to(cr_, X(x - ux * len - uy * half), Y(y - uy * len + ux * half));
    cairo_line_to(cr_, X(x - ux * len + uy * half), Y(y - uy * len - ux * half));
    cairo_close_path(cr_);
    cairo_fill(cr_);
  }

  void Dimension(const SheetDimension& d) {
    Pen(DrawingLayer::Dimensions, false);
    const double ax = s_.PaperX(d.x1), ay = s_.PaperY(d.y1);
    const double bx = s_.PaperX(d.x2), by = s_.PaperY(d.y2);
    double p1x = ax, p1y = ay, p2x = bx, p2y = by;
    if (d.kind == DimensionKind::Horizontal) {
      p1y = p2y = s_.PaperY(d.line);
      Line(ax, ay, p1x, p1y);
      Line(bx, by, p2x, p2y);
    } else if (d.kind == DimensionKind::Vertical) {
      p1x = p2x = s_.PaperX(d.line);
      Line(ax, ay, p1x, p1y);
      Line(bx, by, p2x, p2y);
    }
    Line(p1x, p1y, p2x, p2y);
    const double len = std::hypot(p2x - p1x, p2y - p1y);
    if (len > 0) {
      const double ux = (p2x - p1x) / len, uy = (p2y - p1y) / len;
      Arrow(p2x, p2y, ux, uy);
      Arrow(p1x, p1y, -ux, -uy);
    }
    const double tx = s_.PaperX(d.textX), ty = s_.PaperY(d.textY);
    if (d.kind == DimensionKind::Diameter || d.kind == DimensionKind::Aligned) {
      // A leader from the dimension line's end to the text.
      Line(p1x, p1y, tx, ty);
    }
    Text(tx, ty, 2.5, d.text, TextAlign::Left);
  }

 private:
  cairo_t* cr_;
  const DrawingSheet& s_;
};

}  // namespace

OutputStatus WriteDrawingPdf(const DrawingSheet& s, sys::OutputChannel& out) {
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
      cairo_pdf_surface_create_for_stream(WriteBytes, &out, s.sheet.widthMm * kPointsPerMm,
                                          s.sheet.heightMm * kPointsPerMm),
      cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return OutputStatus::WriteFailure(sys::ErrorCode::DeviceIoError);
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, "Tube layout");
  cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "perfograph");
  std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
  Painter p(cr.get(), s);
  cairo_set_source_rgb(cr.get(), 1, 1, 1);
  cairo_paint(cr.get());
  for (const SheetCircle& c : s.circles) {
    p.Pen(c.layer, c.dashed);
    cairo_new_sub_path(cr.get());
    cairo_arc(cr.get(), p.X(s.PaperX(c.x)), p.Y(s.PaperY(c.y)), c.r * 25.4 * s.scale * kPointsPerMm,
              0, 2 * kPi);
    if (c.filled) {
      cairo_fill_preserve(cr.get());
    }
    cairo_stroke(cr.get());
  }
  for (const SheetLine& l : s.lines) {
    p.Pen(l.layer, l.dashed);
    p.Line(s.PaperX(l.x1), s.PaperY(l.y1), s.PaperX(l.x2), s.PaperY(l.y2));
  }
  for (const SheetDimension& d : s.dimensions) p.Dimension(d);
  for (const SheetText& t : s.texts)
    p.Text(s.PaperX(t.x), s.PaperY(t.y), t.heightMm, t.text, t.align);
  for (const SheetLine& l : s.paperLines) {
    p.Pen(l.layer, l.dashed);
    p.Line(l.x1, l.y1, l.x2, l.y2);
  }
  for (const SheetText& t : s.paperTexts) p.Text(t.x, t.y, t.heightMm, t.text, t.align);
  cairo_show_page(cr.get());
  cr.reset();
  cairo_surface_finish(surface.get());
  if (out.Failed()) return OutputStatus::WriteFailure(out.error());
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return OutputStatus::WriteFailure(sys::ErrorCode::DeviceIoError);
  return {};
}

}  // namespace perfo::output
