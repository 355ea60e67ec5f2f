#include "platform/gfx/png_writer.hpp"

#include <csetjmp>
#include <vector>

#include "platform/gfx/palette.hpp"
#include "platform/gfx/png_library.hpp"
#include "platform/sys/files.hpp"

namespace perfo::gfx {

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

void NoFlush(png_structp) {}

// libpng reports failures by longjmp; nothing with a destructor lives in
// this frame, so the jump is safe.
bool Encode(int width, int height, png_bytepp rows, std::string* out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_color palette[kColourCount];
  for (int i = 0; i < kColourCount; ++i) {
    palette[i].red = kVgaPalette[i].r;
    palette[i].green = kVgaPalette[i].g;
    palette[i].blue = kVgaPalette[i].b;
  }
  png_set_write_fn(png, out, AppendBytes, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_set_PLTE(png, info, palette, kColourCount);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

sys::Result<std::string> EncodePng(ImageView image) {
  if (image.width < 1 || image.height < 1 || image.pixels == nullptr)
    return sys::Unexpected(sys::ErrorCode::DeviceIoError);
  // Two pixels a byte, the left one in the high half.
  const std::size_t stride = (static_cast<std::size_t>(image.width) + 1) / 2;
  std::vector<png_byte> packed(stride * static_cast<std::size_t>(image.height), 0);
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    png_bytep row = packed.data() + stride * static_cast<std::size_t>(y);
    rows[static_cast<std::size_t>(y)] = row;
    int x = 0;
    for (; x + 1 < image.width; x += 2) {
      const unsigned left = image.At(x, y) & 15u;
      const unsigned right = image.At(x + 1, y) & 15u;
      row[x / 2] = static_cast<png_byte>(left << 4 | right);
    }
    if (x < image.width) row[x / 2] = static_cast<png_byte>((image.At(x, y) & 15u) << 4);
  }
  std::string out;
  if (!Encode(image.width, image.height, rows.data(), &out))
    return sys::Unexpected(sys::ErrorCode::DeviceIoError);
  return out;
}

sys::Status WritePng(ImageView image, const std::string& path) {
  sys::Result<std::string> bytes = EncodePng(image);
  if (!bytes) return sys::Unexpected(bytes.error());
  sys::Result<std::unique_ptr<sys::OutputChannel>> file =
      sys::CreateForWriting(path, sys::WriteMode::Replace);
  if (!file) return sys::Unexpected(file.error());
  (*file)->Put(*bytes);
  return (*file)->Close();
}

}  // namespace perfo::gfx
