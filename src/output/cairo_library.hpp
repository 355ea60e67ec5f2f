#pragma once
// cairo, the PDF library, loaded when the first PDF drawing is made rather
// than linked into the program: linked, it and the libraries it needs (X11,
// fontconfig, freetype, pixman and more) would be loaded at every start of
// every command. The PDF drawing includes this header instead of cairo's:
// its calls of cairo's functions go to forwarders (cairo_library.cpp) that
// take each function from the library on first use. When the library cannot
// be loaded, a surface is never made (its status is CAIRO_STATUS_NO_MEMORY)
// and every other call does nothing.

#define cairo_arc perfo_cairo_arc
#define cairo_close_path perfo_cairo_close_path
#define cairo_create perfo_cairo_create
#define cairo_destroy perfo_cairo_destroy
#define cairo_fill perfo_cairo_fill
#define cairo_fill_preserve perfo_cairo_fill_preserve
#define cairo_line_to perfo_cairo_line_to
#define cairo_move_to perfo_cairo_move_to
#define cairo_new_sub_path perfo_cairo_new_sub_path
#define cairo_paint perfo_cairo_paint
#define cairo_pdf_surface_create_for_stream perfo_cairo_pdf_surface_create_for_stream
#define cairo_pdf_surface_set_metadata perfo_cairo_pdf_surface_set_metadata
#define cairo_restore perfo_cairo_restore
#define cairo_rotate perfo_cairo_rotate
#define cairo_save perfo_cairo_save
#define cairo_select_font_face perfo_cairo_select_font_face
#define cairo_set_dash perfo_cairo_set_dash
#define cairo_set_font_size perfo_cairo_set_font_size
#define cairo_set_line_width perfo_cairo_set_line_width
#define cairo_set_source_rgb perfo_cairo_set_source_rgb
#define cairo_show_page perfo_cairo_show_page
#define cairo_show_text perfo_cairo_show_text
#define cairo_stroke perfo_cairo_stroke
#define cairo_surface_destroy perfo_cairo_surface_destroy
#define cairo_surface_finish perfo_cairo_surface_finish
#define cairo_surface_status perfo_cairo_surface_status
#define cairo_text_extents perfo_cairo_text_extents
#define cairo_translate perfo_cairo_translate

#include <cairo-pdf.h>
#include <cairo.h>
