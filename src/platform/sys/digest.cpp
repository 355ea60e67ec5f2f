#include "platform/sys/digest.hpp"

#include <cstring>
#include <memory>

#include "platform/sys/files.hpp"

namespace perfo::sys {
namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87ull;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Full;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9ull;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63ull;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5ull;

std::uint64_t Rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

// Little-endian words, whatever the machine's order.
std::uint64_t Read64(const unsigned char* p) {
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}
std::uint32_t Read32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t Round(std::uint64_t acc, std::uint64_t input) {
  acc += input * kPrime2;
  return Rotate(acc, 31) * kPrime1;
}

std::uint64_t Merge(std::uint64_t acc, std::uint64_t lane) {
  acc ^= Round(0, lane);
  return acc * kPrime1 + kPrime4;
}

void Stripe(std::uint64_t (&lanes)[4], const unsigned char* p) {
  for (int i = 0; i < 4; ++i) lanes[i] = Round(lanes[i], Read64(p + 8 * i));
}

}  // namespace

void StreamDigest::Update(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t n = bytes.size();
  size_ += n;
  if (pendingSize_ > 0) {
    const std::size_t take = std::min(n, sizeof pending_ - pendingSize_);
    std::memcpy(pending_ + pendingSize_, p, take);
    pendingSize_ += take;
    p += take;
    n -= take;
    if (pendingSize_ < sizeof pending_) return;
    Stripe(lanes_, pending_);
    pendingSize_ = 0;
  }
  for (; n >= 32; p += 32, n -= 32) Stripe(lanes_, p);
  if (n > 0) std::memcpy(pending_, p, n);
  pendingSize_ = n;
}

ByteDigest StreamDigest::Value() const {
  std::uint64_t h;
  if (size_ >= 32) {
    h = Rotate(lanes_[0], 1) + Rotate(lanes_[1], 7) + Rotate(lanes_[2], 12) + Rotate(lanes_[3], 18);
    for (std::uint64_t lane : lanes_) h = Merge(h, lane);
  } else {
    h = kPrime5;  // a short input starts from its constant, the seed being 0
  }
  h += size_;
  const unsigned char* p = pending_;
  std::size_t n = pendingSize_;
  for (; n >= 8; p += 8, n -= 8) h = Rotate(h ^ Round(0, Read64(p)), 27) * kPrime1 + kPrime4;
  if (n >= 4) {
    h = Rotate(h ^ (Read32(p) * kPrime1), 23) * kPrime2 + kPrime3;
    p += 4;
    n -= 4;
  }
  for (; n > 0; ++p, --n) h = Rotate(h ^ (*p * kPrime5), 11) * kPrime1;
  h ^= h >> 33;
  h *= kPrime2;
  h ^= h >> 29;
  h *= kPrime3;
  h ^= h >> 32;
  return {size_, h};
}

Result<ByteDigest> DigestOfFile(const std::string& path) {
  auto in = OpenForReading(path);
  if (!in) return Unexpected(in.error());
  StreamDigest digest;
  InputChannel& channel = **in;
  while (!channel.AtEnd() || channel.Current() != channel.BufferEnd()) {
    // Peek refilled the buffer: take all of it, Ctrl-Z bytes too.
    const std::size_t n = static_cast<std::size_t>(channel.BufferEnd() - channel.Current());
    if (n == 0) break;
    digest.Update(std::string_view(channel.Current(), n));
    channel.Advance(n);
  }
  if (channel.error() != ErrorCode::None) return Unexpected(channel.error());
  if (Status closed = channel.Close(); !closed) return Unexpected(closed.error());
  return digest.Value();
}

}  // namespace perfo::sys
