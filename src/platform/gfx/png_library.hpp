#pragma once
// libpng, loaded when the first picture is encoded rather than linked into
// the program, so that no command's start loads it (and zlib) for nothing.
// The PNG writer includes this header instead of <png.h>: its calls go to
// forwarders (png_library.cpp) that take each function from the library on
// first use. When the library cannot be loaded, no write structure is made
// and every other call does nothing.

#define png_create_info_struct perfo_png_create_info_struct
#define png_create_write_struct perfo_png_create_write_struct
#define png_destroy_write_struct perfo_png_destroy_write_struct
#define png_get_io_ptr perfo_png_get_io_ptr
#define png_set_IHDR perfo_png_set_IHDR
#define png_set_PLTE perfo_png_set_PLTE
#define png_set_longjmp_fn perfo_png_set_longjmp_fn
#define png_set_write_fn perfo_png_set_write_fn
#define png_write_end perfo_png_write_end
#define png_write_image perfo_png_write_image
#define png_write_info perfo_png_write_info

#include <png.h>
