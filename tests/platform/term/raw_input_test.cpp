/*
 * Tests DecodeRawInput, which takes one item from the front of a byte string and reports its kind
 * and the bytes it used. KeysIn calls it until the string is empty and keeps the keys, so the
 * tests can compare whole runs of bytes. The last test calls the decoder directly, because it is
 * about the second argument: whether an unfinished sequence is held back or settled at once.
 */
#include "platform/term/raw_input.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace perfo::term {
namespace {

using kit::InputEvent;
using kit::Key;

// The keys found in a run of bytes, decoded item by item as they would be
// when nothing more comes.
std::vector<InputEvent> KeysIn(std::string bytes) {
  std::vector<InputEvent> keys;
  while (!bytes.empty()) {
    const RawDecoded d = DecodeRawInput(bytes, true);
    // Zero bytes used would loop for ever, and erase would quietly cut a count that is too large,
    // so both count as failures.
    if (d.used == 0 || d.used > bytes.size()) {
      ADD_FAILURE() << "no progress";
      break;
    }
    // Other items are used up but not kept, so an answer from the terminal shows as an empty list.
    if (d.kind == RawDecoded::Kind::Key) keys.push_back(d.key);
    bytes.erase(0, d.used);
  }
  return keys;
}

TEST(DecodeRawInput, KeysAsTerminalsSendThem) {
  struct Case {
    const char* name;
    std::string bytes;
    Key key;
  };
  const Case cases[] = {
      {"enter", "\r", Key::Enter},
      {"tab", "\t", Key::Tab},
      {"back tab", "\x1b[Z", Key::BackTab},
      {"backspace", "\x7f", Key::Backspace},
      {"delete", "\x1b[3~", Key::Delete},
      {"page up", "\x1b[5~", Key::PageUp},
      {"page down", "\x1b[6~", Key::PageDown},
      {"up", "\x1b[A", Key::Up},
      {"up application", "\x1bOA", Key::Up},
      {"left", "\x1b[D", Key::Left},
      {"home", "\x1bOH", Key::Home},
      {"home vt", "\x1b[1~", Key::Home},
      {"end", "\x1b[F", Key::End},
      {"f1", "\x1bOP", Key::F1},
      {"f1 vt", "\x1b[11~", Key::F1},
      {"f10", "\x1b[21~", Key::F10},
      {"shift up", "\x1b[1;2A", Key::Up},
      {"lone escape", "\x1b", Key::Escape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<InputEvent> keys = KeysIn(c.bytes);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, c.key);
  }
}

TEST(DecodeRawInput, CharactersAltAndUtf8) {
  // The literal is split because a hex escape takes every hex digit after it, and "f" is one. The
  // bytes are a, Escape with f (Alt+f), the two bytes of é, and a space: four keys.
  const std::vector<InputEvent> keys = KeysIn(
      "a\x1b"
      "f\xc3\xa9 ");
  ASSERT_EQ(keys.size(), 4u);
  EXPECT_EQ(keys[0].ch, U'a');
  EXPECT_FALSE(keys[0].alt);
  EXPECT_EQ(keys[1].ch, U'f');
  EXPECT_TRUE(keys[1].alt);
  EXPECT_EQ(keys[2].ch, U'é');
  EXPECT_EQ(keys[3].ch, U' ');
}

TEST(DecodeRawInput, AnswersAndMouseReportsAreNoKeys) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  // The x10 mouse report has no closing byte: exactly three bytes follow the M, here a space and
  // two exclamation marks.
  const Case cases[] = {
      {"device attributes", "\x1b[?63;1;2;4;6;9c"},
      {"tmux attributes", "\x1b[?1;2c"},
      {"kitty graphics", "\x1b_Gi=31;OK\x1b\\"},
      {"cursor position", "\x1b[12;40R"},
      {"cell size", "\x1b[6;16;8t"},
      {"sgr mouse press", "\x1b[<0;12;5M"},
      {"sgr mouse release", "\x1b[<0;12;5m"},
      {"x10 mouse", "\x1b[M !!"},
      {"colour answer", "\x1b]4;1;rgb:0000/0000/aaaa\x07"},
      {"dcs", "\x1bP1$r0m\x1b\\"},
      {"ctrl c", "\x03"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(KeysIn(c.bytes).empty());
    // and the key after it is still found
    const std::vector<InputEvent> keys = KeysIn(c.bytes + "k");
    // Taking one byte too many would swallow the k, and one too few would leave a stray key before
    // it.
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].ch, U'k');
  }
}

TEST(DecodeRawInput, WaitsForTheRestOfASequence) {
  const std::string partial[] = {"\x1b",          "\x1b[",    "\x1b[?63;1",
                                 "\x1b_Gi=31;OK", "\x1b[M !", "\xc3"};
  for (const std::string& bytes : partial) {
    // The first byte is unprintable, so it is left out of the trace. For one-byte strings this
    // gives an empty label.
    SCOPED_TRACE(bytes.substr(1));
    EXPECT_EQ(DecodeRawInput(bytes, false).kind, RawDecoded::Kind::Incomplete);
    EXPECT_NE(DecodeRawInput(bytes, true).kind, RawDecoded::Kind::Incomplete);
  }
  // With no bytes there is nothing to settle, so even the final call reports Incomplete.
  EXPECT_EQ(DecodeRawInput("", true).kind, RawDecoded::Kind::Incomplete);
}

}  // namespace
}  // namespace perfo::term
