/*
 * Turns a picture into kitty escape sequences by encoding it as PNG, converting that to base64 and
 * cutting the text into chunks.
 */
#include "platform/term/picture/kitty.hpp"

#include "platform/gfx/png_writer.hpp"

namespace perfo::term {

std::string Base64(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  // One or two bytes are left over; missing ones count as zero bits and '=' fills the group to
  // four characters, so "M" becomes "TQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                       (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0u);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += two ? kAlphabet[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

sys::Result<std::string> EncodeKitty(gfx::ImageView image) {
  sys::Result<std::string> png = gfx::EncodePng(image);
  if (!png) return sys::Unexpected(png.error());
  const std::string data = Base64(*png);
  constexpr std::size_t kChunk = 4096;
  std::string out;
  for (std::size_t at = 0; at < data.size(); at += kChunk) {
    // m=1 announces another chunk and m=0 ends the picture; only the first chunk carries the
    // display settings. 5000 characters go as 4096 and 904. 4096 is a multiple of 4, so no base64
    // group is split.
    const bool last = at + kChunk >= data.size();
    out += "\x1b_G";
    if (at == 0) out += "a=T,f=100,C=1,q=2,";
    out += last ? "m=0;" : "m=1;";
    out.append(data, at, kChunk);
    out += "\x1b\\";
  }
  return out;
}

}  // namespace perfo::term
