// The forwarders of png_library.hpp: each takes its function from the
// library once, on its first call. This file sees libpng's own names.

#include <png.h>

#include "platform/sys/loaded_library.hpp"

namespace {

template <class Function>
Function Find(const char* name) {
  return reinterpret_cast<Function>(perfo::sys::LibraryFunction("libpng16.so.16", name));
}

}  // namespace

// A forwarder of a function without a result, and of one with a result
// (`fail` when the library is missing).
#define PERFO_PNG_CALL(name, params, args)                   \
  extern "C" void perfo_##name params {                      \
    static const auto real = Find<decltype(&::name)>(#name); \
    if (real) real args;                                     \
  }
#define PERFO_PNG_RESULT(result, name, fail, params, args)   \
  extern "C" result perfo_##name params {                    \
    static const auto real = Find<decltype(&::name)>(#name); \
    return real ? real args : fail;                          \
  }

PERFO_PNG_RESULT(png_infop, png_create_info_struct, nullptr, (png_const_structrp png), (png))
PERFO_PNG_RESULT(png_structp, png_create_write_struct, nullptr,
                 (png_const_charp version, png_voidp error, png_error_ptr onError,
                  png_error_ptr onWarning),
                 (version, error, onError, onWarning))
PERFO_PNG_CALL(png_destroy_write_struct, (png_structpp png, png_infopp info), (png, info))
PERFO_PNG_RESULT(png_voidp, png_get_io_ptr, nullptr, (png_const_structrp png), (png))
PERFO_PNG_CALL(png_set_IHDR,
               (png_const_structrp png, png_inforp info, png_uint_32 width, png_uint_32 height,
                int depth, int colour, int interlace, int compression, int filter),
               (png, info, width, height, depth, colour, interlace, compression, filter))
PERFO_PNG_CALL(png_set_PLTE,
               (png_structrp png, png_inforp info, png_const_colorp palette, int count),
               (png, info, palette, count))
PERFO_PNG_RESULT(jmp_buf*, png_set_longjmp_fn, nullptr,
                 (png_structrp png, png_longjmp_ptr jump, size_t size), (png, jump, size))
PERFO_PNG_CALL(png_set_write_fn,
               (png_structrp png, png_voidp io, png_rw_ptr write, png_flush_ptr flush),
               (png, io, write, flush))
PERFO_PNG_CALL(png_write_end, (png_structrp png, png_inforp info), (png, info))
PERFO_PNG_CALL(png_write_image, (png_structrp png, png_bytepp image), (png, image))
PERFO_PNG_CALL(png_write_info, (png_structrp png, png_const_inforp info), (png, info))
