#pragma once
// Digests of byte streams: what binds a work file to the exact bytes of the
// file it belongs to. The digest is XXH64 (seed 0), a fast 64-bit hash of
// good dispersion (no cryptographic strength is asked for: it tells one
// layout file from another, it does not stand against forgery), together
// with the byte count.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/sys/result.hpp"

namespace perfo::sys {

// A file's bytes in short: their count and their XXH64.
struct ByteDigest {
  std::uint64_t size = 0;
  std::uint64_t hash = 0;
  friend bool operator==(const ByteDigest&, const ByteDigest&) = default;
};

// XXH64 over bytes given in pieces of any size.
class StreamDigest {
 public:
  void Update(std::string_view bytes);
  // The digest of every byte given so far.
  ByteDigest Value() const;

 private:
  std::uint64_t lanes_[4] = {0x60EA27EEADC0B5D6ull, 0xC2B2AE3D27D4EB4Full, 0,
                             0x61C8864E7A143579ull};
  unsigned char pending_[32] = {};
  std::size_t pendingSize_ = 0;
  std::uint64_t size_ = 0;
};

// The digest of the regular file under the name (links followed). Fails as
// reading it fails.
Result<ByteDigest> DigestOfFile(const std::string& path);

}  // namespace perfo::sys
