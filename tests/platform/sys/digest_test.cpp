#include "platform/sys/digest.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "platform/sys/files.hpp"
#include "platform/sys/text_channel.hpp"
#include "support/temp_dir.hpp"

namespace perfo::sys {
namespace {

ByteDigest Whole(const std::string& bytes) {
  StreamDigest d;
  d.Update(bytes);
  return d.Value();
}

std::string RandomBytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// The published XXH64 values (seed 0), and the same value whatever pieces
// the bytes come in.
TEST(StreamDigest, KnownValuesInAnyPieces) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint64_t hash;
  };
  const Case cases[] = {
      {"nothing", "", 0xEF46DB3751D8E999ull},
      {"abc", "abc", 0x44BC2CF5AD770999ull},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Whole(c.bytes), (ByteDigest{c.bytes.size(), c.hash}));
  }
  for (std::size_t n : {1u, 31u, 32u, 33u, 64u, 100u, 1000u, 70000u}) {
    SCOPED_TRACE(n);
    const std::string bytes = RandomBytes(n, static_cast<unsigned>(n));
    const ByteDigest whole = Whole(bytes);
    for (std::size_t piece : {1u, 7u, 32u, 45u}) {
      StreamDigest d;
      for (std::size_t at = 0; at < n; at += piece)
        d.Update(std::string_view(bytes).substr(at, piece));
      EXPECT_EQ(d.Value(), whole) << "pieces of " << piece;
    }
    // One byte more or changed is another digest.
    std::string changed = bytes;
    changed[n / 2] = static_cast<char>(changed[n / 2] ^ 1);
    EXPECT_NE(Whole(changed).hash, whole.hash);
  }
}

// A channel's digest covers what it wrote, and a file's digest what it
// holds: the same, and the value xxhsum gives where it is installed.
TEST(DigestOfFile, TheBytesAChannelWroteAsXxhsumSeesThem) {
  test::TempDir dir;
  const std::string bytes = RandomBytes(200000, 7) + std::string(1, '\x1a') + "after Ctrl-Z";
  StreamDigest written;
  {
    auto out = CreateForWriting("FILE", WriteMode::Replace);
    ASSERT_TRUE(out);
    (*out)->KeepDigest(&written);
    (*out)->Put(bytes.substr(0, 10));
    (*out)->Put(bytes.substr(10));
    ASSERT_TRUE((*out)->Close());
  }
  const Result<ByteDigest> read = DigestOfFile("FILE");
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, written.Value());
  EXPECT_EQ(*read, Whole(bytes));
  EXPECT_FALSE(DigestOfFile("MISSING"));
  if (std::FILE* p = ::popen("xxhsum -H1 FILE 2>/dev/null", "r")) {
    char line[64] = {};
    const bool got = std::fgets(line, sizeof line, p) != nullptr;
    ::pclose(p);
    if (got) {
      EXPECT_EQ(std::stoull(std::string(line, 16), nullptr, 16), read->hash);
    }
  }
}

}  // namespace
}  // namespace perfo::sys
