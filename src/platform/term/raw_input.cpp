/*
 * Splits the terminal's byte stream into key presses and sequences to be skipped, one item a call.
 * DecodeRawInput looks at the first byte or two and hands over to the decoder for plain
 * characters, CSI, SS3 or string sequences. No state is kept between calls: an Incomplete result
 * takes 0 bytes, so the caller must keep them and pass them again with more behind them. After any
 * other result it drops `used` bytes from the front and calls again.
 */
#include "platform/term/raw_input.hpp"

#include "platform/kit/screen.hpp"

namespace perfo::term {
namespace {

using kit::InputEvent;
using kit::Key;

RawDecoded Make(RawDecoded::Kind kind, std::size_t used, InputEvent key = {}) {
  RawDecoded d;
  d.kind = kind;
  d.used = used;
  d.key = key;
  return d;
}

RawDecoded KeyOf(std::size_t used, Key k) {
  return Make(RawDecoded::Kind::Key, used, InputEvent::KeyPress(k));
}

// One plain byte or UTF-8 sequence, as a key.
RawDecoded DecodePlain(std::string_view bytes, std::size_t start, bool alt, bool final) {
  // `start` is 1 when an Esc stands before the key, and the returned count includes that Esc. Only
  // characters carry `alt`; Enter, Tab and Backspace come out the same with or without it.
  const unsigned char b = static_cast<unsigned char>(bytes[start]);
  switch (b) {
    case '\r':
    case '\n':
      return KeyOf(start + 1, Key::Enter);
    case '\t':
      return KeyOf(start + 1, Key::Tab);
    case 0x7F:
    case 0x08:
      return KeyOf(start + 1, Key::Backspace);
    default:
      break;
  }
  if (b < 0x20) return Make(RawDecoded::Kind::Consumed, start + 1);  // Ctrl+letter: ignored
  // The lead byte tells the length of the sequence. A stray continuation byte (0x80 to 0xBF)
  // counts as one byte, so decoding still moves on.
  std::size_t len = 1;
  if (b >= 0xF0)
    len = 4;
  else if (b >= 0xE0)
    len = 3;
  else if (b >= 0xC0)
    len = 2;
  // A character may be split between two reads: E2 82 waits for its third byte. With `final` set,
  // the two bytes there are decoded as they stand and taken.
  if (start + len > bytes.size()) {
    if (!final) return Make(RawDecoded::Kind::Incomplete, 0);
    len = bytes.size() - start;
  }
  const std::u32string text = kit::DecodeUtf8(bytes.substr(start, len));
  const char32_t ch = text.empty() ? char32_t{0xFFFD} : text.front();
  return Make(RawDecoded::Kind::Key, start + len, InputEvent::Character(ch, alt));
}

// The key of a CSI sequence ending in `final` with first parameter `p1`;
// None when the sequence is no key.
Key CsiKey(char finalByte, int p1) {
  switch (finalByte) {
    case 'A':
      return Key::Up;
    case 'B':
      return Key::Down;
    case 'C':
      return Key::Right;
    case 'D':
      return Key::Left;
    case 'H':
      return Key::Home;
    case 'F':
      return Key::End;
    case 'Z':
      return Key::BackTab;
    case 'P':
      return Key::F1;
    case 'Q':
      return Key::F2;
    // 'R' is left out before this one because a cursor position report ends in it; F3 is
    // recognised as ESC [ 13 ~ or ESC O R.
    case 'S':
      return Key::F4;
    case '~':
      switch (p1) {
        // Terminals differ in their numbers for Home and End, so both 1 and 7, and both 4 and 8,
        // are taken.
        case 1:
        case 7:
          return Key::Home;
        case 3:
          return Key::Delete;
        case 4:
        case 8:
          return Key::End;
        case 5:
          return Key::PageUp;
        case 6:
          return Key::PageDown;
        case 11:
          return Key::F1;
        case 12:
          return Key::F2;
        case 13:
          return Key::F3;
        case 14:
          return Key::F4;
        case 15:
          return Key::F5;
        case 17:
          return Key::F6;
        case 18:
          return Key::F7;
        case 19:
          return Key::F8;
        case 20:
          return Key::F9;
        case 21:
          return Key::F10;
        case 23:
          return Key::F11;
        case 24:
          return Key::F12;
        default:
          return Key::None;  // bracketed paste marks and the like
      }
    default:
      return Key::None;  // 'c' attributes, 'R' cursor, 't' window, 'M'/'m' mouse, ...
  }
}

RawDecoded DecodeCsi(std::string_view bytes, bool final) {
  // bytes[0..1] == ESC [
  std::size_t i = 2;
  // This must come before the general scan, which would end the sequence at 'M' and leave the
  // three raw bytes to be read as typed characters.
  if (i < bytes.size() && bytes[i] == 'M') {
    // X10 mouse report: three raw bytes follow.
    if (bytes.size() >= 6) return Make(RawDecoded::Kind::Consumed, 6);
    return final ? Make(RawDecoded::Kind::Consumed, bytes.size())
                 : Make(RawDecoded::Kind::Incomplete, 0);
  }
  // A private mark makes the sequence an answer or a mouse report whatever its last byte. Without
  // this test a graphics answer such as ESC [ ? 1 ; 0 ; 256 S would be taken for F4.
  const bool privateMark = i < bytes.size() && (bytes[i] == '<' || bytes[i] == '?' ||
                                                bytes[i] == '>' || bytes[i] == '=');
  int p1 = -1;
  bool firstParameter = true;
  for (; i < bytes.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    // Later parameters, such as modifiers, are skipped: ESC [ 3 ; 5 ~ gives p1 = 3, plain Delete.
    if (b == ';') firstParameter = false;
    // The limit stops p1 from growing past 99999, so a long row of digits cannot overflow it.
    if (firstParameter && b >= '0' && b <= '9' && p1 < 10000)
      p1 = (p1 < 0 ? 0 : p1 * 10) + (b - '0');
    if (b >= 0x40 && b <= 0x7E) {
      const Key k = privateMark ? Key::None : CsiKey(static_cast<char>(b), p1 < 0 ? 1 : p1);
      if (k == Key::None) return Make(RawDecoded::Kind::Consumed, i + 1);
      return KeyOf(i + 1, k);
    }
    // The offending byte is not taken, as it may begin the next item: ESC [ 1 ESC [ A gives
    // Consumed with 3 bytes, then Up. `i` is at least 2 here, so the input always gets shorter.
    if (b < 0x20 || b > 0x7E) return Make(RawDecoded::Kind::Consumed, i);  // broken sequence
  }
  return final ? Make(RawDecoded::Kind::Consumed, bytes.size())
               : Make(RawDecoded::Kind::Incomplete, 0);
}

// OSC, DCS, APC, PM, SOS: a string ended by BEL or ESC backslash.
RawDecoded DecodeStringSequence(std::string_view bytes, bool final) {
  for (std::size_t i = 2; i < bytes.size(); ++i) {
    if (bytes[i] == '\a') return Make(RawDecoded::Kind::Consumed, i + 1);
    // An ESC that is the last byte so far ends nothing yet; the result is then Incomplete, and the
    // backslash is found when the string is scanned again with more bytes.
    if (bytes[i] == '\x1b' && i + 1 < bytes.size() && bytes[i + 1] == '\\')
      return Make(RawDecoded::Kind::Consumed, i + 2);
  }
  return final ? Make(RawDecoded::Kind::Consumed, bytes.size())
               : Make(RawDecoded::Kind::Incomplete, 0);
}

RawDecoded DecodeSs3(std::string_view bytes, bool final) {
  if (bytes.size() < 3)
    return final ? Make(RawDecoded::Kind::Consumed, bytes.size())
                 : Make(RawDecoded::Kind::Incomplete, 0);
  switch (bytes[2]) {
    case 'P':
      return KeyOf(3, Key::F1);
    case 'Q':
      return KeyOf(3, Key::F2);
    case 'R':
      return KeyOf(3, Key::F3);
    case 'S':
      return KeyOf(3, Key::F4);
    case 'A':
      return KeyOf(3, Key::Up);
    case 'B':
      return KeyOf(3, Key::Down);
    case 'C':
      return KeyOf(3, Key::Right);
    case 'D':
      return KeyOf(3, Key::Left);
    case 'H':
      return KeyOf(3, Key::Home);
    case 'F':
      return KeyOf(3, Key::End);
    case 'M':
      return KeyOf(3, Key::Enter);
    default:
      return Make(RawDecoded::Kind::Consumed, 3);
  }
}

}  // namespace

RawDecoded DecodeRawInput(std::string_view bytes, bool final) {
  if (bytes.empty()) return Make(RawDecoded::Kind::Incomplete, 0);
  if (bytes[0] != '\x1b') return DecodePlain(bytes, 0, false, final);
  if (bytes.size() == 1)
    return final ? KeyOf(1, Key::Escape) : Make(RawDecoded::Kind::Incomplete, 0);
  switch (bytes[1]) {
    case '[':
      return DecodeCsi(bytes, final);
    case 'O':
      return DecodeSs3(bytes, final);
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X':
      return DecodeStringSequence(bytes, final);
    // Only one byte is taken, so the second Esc can still open a sequence: ESC ESC [ A gives
    // Escape, then Up.
    case '\x1b':
      return KeyOf(1, Key::Escape);  // Esc pressed twice: the first one
    default:
      return DecodePlain(bytes, 1, true, final);  // Alt + key
  }
}

}  // namespace perfo::term
