// The forwarders of cairo_library.hpp: each takes its function from the
// library once, on its first call. This file sees cairo's own names.

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstring>

#include "platform/sys/loaded_library.hpp"

namespace {

template <class Function>
Function Find(const char* name) {
  return reinterpret_cast<Function>(perfo::sys::LibraryFunction("libcairo.so.2", name));
}

}  // namespace

// A forwarder of a function without a result, and of one with a result
// (`fail` when the library is missing).
#define PERFO_CAIRO_CALL(name, params, args)                                  \
  extern "C" void perfo_cairo_##name params {                                 \
    static const auto real = Find<decltype(&::cairo_##name)>("cairo_" #name); \
    if (real) real args;                                                      \
  }
#define PERFO_CAIRO_RESULT(result, name, fail, params, args)                  \
  extern "C" result perfo_cairo_##name params {                               \
    static const auto real = Find<decltype(&::cairo_##name)>("cairo_" #name); \
    return real ? real args : fail;                                           \
  }

PERFO_CAIRO_CALL(arc, (cairo_t * cr, double xc, double yc, double radius, double a1, double a2),
                 (cr, xc, yc, radius, a1, a2))
PERFO_CAIRO_CALL(close_path, (cairo_t * cr), (cr))
PERFO_CAIRO_RESULT(cairo_t*, create, nullptr, (cairo_surface_t * target), (target))
PERFO_CAIRO_CALL(destroy, (cairo_t * cr), (cr))
PERFO_CAIRO_CALL(fill, (cairo_t * cr), (cr))
PERFO_CAIRO_CALL(fill_preserve, (cairo_t * cr), (cr))
PERFO_CAIRO_CALL(line_to, (cairo_t * cr, double x, double y), (cr, x, y))
PERFO_CAIRO_CALL(move_to, (cairo_t * cr, double x, double y), (cr, x, y))
PERFO_CAIRO_CALL(new_sub_path, (cairo_t * cr), (cr))
PERFO_CAIRO_CALL(paint, (cairo_t * cr), (cr))
PERFO_CAIRO_RESULT(cairo_surface_t*, pdf_surface_create_for_stream, nullptr,
                   (cairo_write_func_t write, void* closure, double width, double height),
                   (write, closure, width, height))
PERFO_CAIRO_CALL(pdf_surface_set_metadata,
                 (cairo_surface_t * surface, cairo_pdf_metadata_t metadata, const char* utf8),
                 (surface, metadata, utf8))
PERFO_CAIRO_CALL(restore, (cairo_t * cr), (cr))
PERFO_CAIRO_CALL(rotate, (cairo_t * cr, double angle), (cr, angle))
PERFO_CAIRO_CALL(save, (cairo_t * cr), (cr))
PERFO_CAIRO_CALL(select_font_face,
                 (cairo_t * cr, const char* family, cairo_font_slant_t slant,
                  cairo_font_weight_t weight),
                 (cr, family, slant, weight))
PERFO_CAIRO_CALL(set_dash, (cairo_t * cr, const double* dashes, int count, double offset),
                 (cr, dashes, count, offset))
PERFO_CAIRO_CALL(set_font_size, (cairo_t * cr, double size), (cr, size))
PERFO_CAIRO_CALL(set_line_width, (cairo_t * cr, double width), (cr, width))
PERFO_CAIRO_CALL(set_source_rgb, (cairo_t * cr, double red, double green, double blue),
                 (cr, red, green, blue))
PERFO_CAIRO_CALL(show_page, (cairo_t * cr), (cr))
PERFO_CAIRO_CALL(show_text, (cairo_t * cr, const char* utf8), (cr, utf8))
PERFO_CAIRO_CALL(stroke, (cairo_t * cr), (cr))
PERFO_CAIRO_CALL(surface_destroy, (cairo_surface_t * surface), (surface))
PERFO_CAIRO_CALL(surface_finish, (cairo_surface_t * surface), (surface))
PERFO_CAIRO_RESULT(cairo_status_t, surface_status, CAIRO_STATUS_NO_MEMORY,
                   (cairo_surface_t * surface), (surface))
PERFO_CAIRO_CALL(translate, (cairo_t * cr, double tx, double ty), (cr, tx, ty))

extern "C" void perfo_cairo_text_extents(cairo_t* cr, const char* utf8,
                                         cairo_text_extents_t* extents) {
  static const auto real = Find<decltype(&::cairo_text_extents)>("cairo_text_extents");
  if (real) {
    real(cr, utf8, extents);
  } else {
    std::memset(extents, 0, sizeof *extents);
  }
}
