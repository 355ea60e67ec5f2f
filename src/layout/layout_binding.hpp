#pragma once
// The bond between the layout file ("PERFOGRA.TMP") and the work files that
// travel beside it (the pass file, the file of the tubes removed under the
// inlet): each work file names the exact layout it belongs to by the size
// and the digest of its bytes, and a reader takes it only for a layout file
// of those bytes. A work file left by another layout, whatever order a
// calculation was stopped in, is then no file of this one.
//
// A work file holds one line per layout it belongs to (a sort, which
// reorders the holes of a layout, adds the sorted file's):
//   Layout, SIZE , DIGEST      the byte count and 16 hexadecimal digits

#include <optional>
#include <vector>

#include "platform/sys/digest.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::layout {

using LayoutDigest = sys::ByteDigest;

// The most layouts a work file names; a rewrite keeps the latest.
constexpr std::size_t kMaxLayoutsBound = 4;

// Writes one "Layout" line per layout.
void WriteLayoutLines(sys::OutputChannel& out, const std::vector<LayoutDigest>& layouts);

// Reads the rest of a "Layout" line after its keyword; nothing when it is
// no such line (a count that is no byte count, a digest that is not 16
// hexadecimal digits).
std::optional<LayoutDigest> ReadLayoutLine(sys::InputChannel& in);

// Adds `layout` to `layouts` (when not there yet), keeping the latest
// kMaxLayoutsBound.
void AddLayout(std::vector<LayoutDigest>& layouts, const LayoutDigest& layout);

// Whether `layouts` names `layout`.
bool NamesLayout(const std::vector<LayoutDigest>& layouts, const LayoutDigest& layout);

// Whether the work file under `path` has a "Layout" line of `layout` (a
// file that is not there or cannot be read has none).
bool WorkFileNames(const char* path, const LayoutDigest& layout);

// The digest of the layout file as it is now. Fails as reading it fails.
sys::Result<LayoutDigest> CurrentLayoutDigest();

}  // namespace perfo::layout
