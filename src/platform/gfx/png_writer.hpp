#pragma once
// Saves an indexed picture as a PNG: 4 bits a pixel with the 16-colour VGA
// palette, so a drawing of the graphics screen keeps its exact colours and
// makes a small file.

#include <string>

#include "platform/gfx/image.hpp"
#include "platform/sys/result.hpp"

namespace perfo::gfx {

// The PNG file's bytes. An empty image, or a failure of the PNG library, is
// DeviceIoError.
sys::Result<std::string> EncodePng(ImageView image);

// Writes the picture to a file, replacing it only when every byte was
// written. Fails with the file's error number, or as EncodePng does.
sys::Status WritePng(ImageView image, const std::string& path);

}  // namespace perfo::gfx
