/*
 * Checks decoding of UTF-8 against fixed tables and encoding by a round trip through AppendUtf8
 * and DecodeUtf8Char.
 */
#include "platform/sys/utf8.hpp"

#include <gtest/gtest.h>

namespace perfo::sys {
namespace {

TEST(DecodeUtf8, WellFormedSequencesOnlyInTheirShortestForm) {
  struct Case {
    const char* name;
    std::string_view bytes;
    std::u32string chars;
  };
  // A malformed sequence gives one U+FFFD for each of its bytes, so the three bytes of a surrogate
  // become three marks.
  const Case cases[] = {
      {"ascii", "A.PFG", U"A.PFG"},
      {"two bytes", "caf\xC3\xA9", U"caf\u00E9"},
      {"three bytes", "\xE2\x95\x90", U"\u2550"},
      {"four bytes", "\xF0\x9F\x98\x80", U"\U0001F600"},
      {"latin-1 byte", "caf\xE9", U"caf\uFFFD"},
      {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
      {"surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut off", "\xE2\x95", U"\uFFFD\uFFFD"},
      {"lone continuation", "\x80x", U"\uFFFDx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.chars);
  }
}

TEST(AppendUtf8, EncodesWhatDecodeReads) {
  // These take one to four bytes. U+007F is the last one-byte character and U+0800 the first with
  // three.
  for (char32_t c : {U'A', U'\u00E9', U'\u2550', U'\U0001F600', U'\u007F', U'\u0800'}) {
    SCOPED_TRACE(static_cast<int>(c));
    std::string bytes;
    AppendUtf8(bytes, c);
    const Utf8Char back = DecodeUtf8Char(bytes);
    EXPECT_TRUE(back.valid);
    EXPECT_EQ(back.ch, c);
    EXPECT_EQ(back.length, bytes.size());
  }
}

}  // namespace
}  // namespace perfo::sys
