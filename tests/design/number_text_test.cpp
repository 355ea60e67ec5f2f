/*
 * Checks how numbers and texts are turned into print items and read back. FormatNumber makes the
 * text, PrintNumber adds the blank and separator and sends it to a channel, and ReadNumber and
 * ReadText take items off an input again. Two caches are compared with the direct conversions they
 * stand in for, and must give the same result after collisions too. Errors stay with the channel
 * or the result: overflow, end of input and over-long items. Random tests use fixed seeds, so a
 * failure comes back in the next run.
 */
#include "design/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/sys/files.hpp"
#include "support/temp_dir.hpp"

namespace perfo::design {
namespace {

std::string Format(double v, NumberKind k) {
  auto r = FormatNumber(v, k);
  return r ? *r : std::string("<fail>");
}

TEST(FormatNumber, SingleDoubleAndIntegerForms) {
  using K = NumberKind;
  struct Case { const char* name; double value; K kind; const char* text; };
  // A number is written without an exponent while its digits fit in seven places for a single or
  // sixteen for a double. So .0000001 stays plain with seven decimals, but 1.5E-07 would need
  // eight. 1E15 has sixteen digits and stays plain, while 1E16 turns into 1D+16. Singles use E and
  // doubles D. Rounding comes first: 9999999.6 becomes 10000000, which has eight digits and so
  // prints as 1E+07.
  const Case cases[] = {
      {"third as single", 1.0 / 3, K::Single, " .3333333"},
      {"two thirds as single", 2.0 / 3, K::Single, " .6666667"},
      {"seven digits", 1234567, K::Single, " 1234567"},
      {"eight digits round", 12345678, K::Single, " 1.234568E+07"},
      {"ten million", 1e7, K::Single, " 1E+07"},
      {"one million", 1e6, K::Single, " 1000000"},
      {"ten thousandth", 0.0001, K::Single, " .0001"},
      {"fifteen millionths", 0.000015, K::Single, " .000015"},
      {"1.5E-07", 0.00000015, K::Single, " 1.5E-07"},
      {"ten millionth", 0.0000001, K::Single, " .0000001"},
      {"single 0.1", 0.1, K::Single, " .1"},
      {"single 25.625", 25.625, K::Single, " 25.625"},
      {"double 25.625", 25.625, K::Double, " 25.625"},
      {"double 0.1", 0.1, K::Double, " .1"},
      {"double third", 1.0 / 3, K::Double, " .3333333333333333"},
      {"1E15", 1e15, K::Double, " 1000000000000000"},
      {"1E16", 1e16, K::Double, " 1D+16"},
      {"double 0.75", 0.75, K::Double, " .75"},
      {"double -0.5", -0.5, K::Double, "-.5"},
      {"negative zero", -0.0, K::Double, " 0"},
      {"single negative zero", -0.0, K::Single, " 0"},
      {"integer zero", 0, K::Integer, " 0"},
      {"integer min", -32768, K::Integer, "-32768"},
      {"pitch 1.2 x .625", 0.625 * static_cast<double>(1.2f), K::Double, " .7500000298023224"},
      {"offset with exponent", 0.02169894985854626, K::Double, " 2.169894985854626D-02"},
      {"single 0.188", static_cast<double>(0.188f), K::Double, " .1879999935626984"},
      {"carry out of first digit", 9999999.6, K::Single, " 1E+07"},
      {"three digit exponent", 1e-300, K::Double, " 1D-300"},
      {"single 100", 100, K::Single, " 100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Format(c.value, c.kind), c.text);
  }
}

TEST(DoubleDigitsCeiling, SmallestSixteenDigitDecimalNotBelow) {
  struct Case { const char* name; double value; int unitsAbove; const char* text; };
  // The result is the value rounded up to sixteen significant digits, plus unitsAbove steps of the
  // last digit. 23.288865032077922 would round to a last digit of 2, which lies below it, so the
  // ceiling ends in 3. A value that needs no rounding, such as .75, stays as it is.
  const Case cases[] = {
      {"rounds up where the nearest decimal lies below", 23.288865032077922, 0,
       " 23.28886503207793"},
      {"an exact decimal stays", 0.75, 0, " .75"},
      {"one unit above an exact decimal", 0.75, 1, " .7500000000000001"},
      {"a third rounds up", 1.0 / 3, 0, " .3333333333333334"},
      {"just below one", 1 - 0x1p-53, 0, " .9999999999999999"},
      {"the unit above carries into a new digit", 1 - 0x1p-53, 1, " 1"},
      {"a tiny value", 1e-300 / 3, 0, " 3.333333333333334D-301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double ceiling = DoubleDigitsCeiling(c.value, c.unitsAbove);
    EXPECT_GE(ceiling, c.value);
    EXPECT_EQ(Format(ceiling, NumberKind::Double), c.text);
  }
  EXPECT_EQ(DoubleDigitsCeiling(0), 0);
  // Zero and this negative value come back unchanged.
  EXPECT_EQ(DoubleDigitsCeiling(-2.5), -2.5);
  // Every ceiling reads back as itself from its own text.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    // The shift leaves 53 random bits, as many as a double holds, and the scaling puts them below
    // 8. The small addend keeps the value away from zero.
    const double v = std::ldexp(static_cast<double>(random() >> 11), -50) + 1e-3;
    const double ceiling = DoubleDigitsCeiling(v);
    ASSERT_GE(ceiling, v);
    const std::string text = Format(ceiling, NumberKind::Double);
    bool overflow = false;
    // Dropping the first character removes the blank in the sign column. The comparison is exact,
    // so printing a ceiling and reading it again must not move it below the original value.
    ASSERT_EQ(ConvertNumberItem(std::string_view(text).substr(1), &overflow), ceiling) << text;
  }
}

TEST(NumberTextCache, TextsAreTheNumberFormsOnAColumnLikeStream) {
  // Lattice coordinates recur; a small cache makes the slots collide often.
  std::mt19937_64 random(11);
  struct Case { NumberKind kind; char letter; unsigned bits; };
  for (const Case c : {Case{NumberKind::Double, 0, 3}, Case{NumberKind::Double, 'E', 14},
                       Case{NumberKind::Single, 0, 2}, Case{NumberKind::Integer, 0, 4}}) {
    NumberTextCache cache(c.kind, c.letter, c.bits);
    for (int i = 0; i < 20000; ++i) {
      // About one draw in four is a fresh value below 8192; the others are one of 64 multiples
      // that keep coming back. The cache therefore meets both repeated values and ones that push
      // others out.
      const double v = random() % 4 == 0 ? std::ldexp(static_cast<double>(random() >> 11), -40)
                                         : static_cast<double>(random() % 64) * 1.0825317547305484;
      // Integers are rounded first and stay positive, well inside the 16-bit range.
      const double value = c.kind == NumberKind::Integer ? std::round(v) : (random() % 2 ? v : -v);
      char expected[kMaxNumberText], cached[kMaxNumberText];
      const std::size_t n = FormatNumberTo(expected, value, c.kind, c.letter);
      ASSERT_EQ(cache.FormatTo(cached, value), n);
      // The lengths are compared first, then just that many characters, because the rest of the
      // buffers is not set.
      ASSERT_EQ(std::string(cached, n), std::string(expected, n));
    }
    char out[kMaxNumberText];
    // A number without a text form gives length 0, and the cache must pass that on.
    EXPECT_EQ(cache.FormatTo(out, std::numeric_limits<double>::infinity()), 0u);
  }
  // Zero and negative zero differ in their bits, not in their text.
  NumberTextCache cache(NumberKind::Double);
  char a[kMaxNumberText], b[kMaxNumberText];
  EXPECT_EQ(std::string(a, cache.FormatTo(a, 0.0)), " 0");
  EXPECT_EQ(std::string(b, cache.FormatTo(b, -0.0)), " 0");
}

TEST(NumberValueCache, KeptValuesComeBackOnlyForEqualTexts) {
  NumberValueCache cache(2);
  double v = 0;
  EXPECT_FALSE(cache.Find("1.5", v));
  cache.Keep("1.5", 1.5);
  ASSERT_TRUE(cache.Find("1.5", v));
  EXPECT_EQ(v, 1.5);
  // The key is the text, not the number: "1.50" has the same value but was not kept.
  EXPECT_FALSE(cache.Find("1.50", v));
  EXPECT_FALSE(cache.Find("", v));
  // Four slots for many texts: whatever is found is the text's own value.
  for (int i = 0; i < 1000; ++i) {
    const std::string text = std::to_string(i) + ".25";
    cache.Keep(text, i + 0.25);
  }
  for (int i = 0; i < 1000; ++i) {
    const std::string text = std::to_string(i) + ".25";
    // A miss is allowed, since later texts take over the slots of earlier ones. A hit with the
    // value of another text is not.
    if (cache.Find(text, v)) {
      EXPECT_EQ(v, i + 0.25) << text;
    }
  }
  // A text this long is not kept, so looking it up misses even right after Keep.
  const std::string tooLong(30, '1');
  cache.Keep(tooLong, 1);
  EXPECT_FALSE(cache.Find(tooLong, v));
}

TEST(FormatNumber, NotFiniteIsOverflow) {
  for (double v : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    for (NumberKind k : {NumberKind::Integer, NumberKind::Single, NumberKind::Double}) {
      EXPECT_EQ(FormatNumber(v, k).error(), sys::ErrorCode::Overflow);
    }
  }
  // A double too large for a single has no single form.
  EXPECT_EQ(FormatNumber(1e300, NumberKind::Single).error(), sys::ErrorCode::Overflow);
  sys::StringOutput out;
  PrintNumber(out, std::nan(""), NumberKind::Double);
  // PrintNumber has no result to test; the error is recorded in the channel and nothing is
  // written.
  EXPECT_EQ(out.error(), sys::ErrorCode::Overflow);
  EXPECT_EQ(out.Text(), "");
}

TEST(PrintNumber, ItemsSeparatorsAndZones) {
  sys::StringOutput out;
  PrintNumber(out, 1, NumberKind::Integer, Separator::Comma);
  PrintNumber(out, 2, NumberKind::Integer, Separator::Comma);
  PrintNumber(out, 3, NumberKind::Integer);
  PrintNumber(out, 0.75, NumberKind::Double, Separator::Semicolon);
  PrintText(out, "x", Separator::Semicolon);
  PrintNumber(out, -0.5, NumberKind::Double);
  // A comma moves on to the next zone of 14 columns. " 1 " takes three, so eleven blanks follow. A
  // semicolon adds nothing, and an item without a separator ends the line.
  const std::string gap(11, ' ');
  EXPECT_EQ(out.Text(), " 1 " + gap + " 2 " + gap + " 3 \r\n .75 x-.5 \r\n");
  EXPECT_EQ(out.Column(), 0);
}

TEST(OutputChannel, ControlCharactersDoNotAdvanceColumn) {
  sys::StringOutput out;
  out.Put("ab\x07\x1b");
  // The two control characters are written but take up no column, and a carriage return sets the
  // column back to 0.
  EXPECT_EQ(out.Column(), 2);
  out.Put("\r");
  EXPECT_EQ(out.Column(), 0);
}

double Read(const std::string& text, NumberKind kind) {
  sys::StringInput in(text);
  auto v = ReadNumber(in, kind);
  EXPECT_TRUE(v) << text;
  // No case expects -999, so a failed read also fails the comparison in the test.
  return v ? *v : -999;
}

TEST(ReadNumber, ItemsAndConversions) {
  using K = NumberKind;
  struct Case { const char* text; K kind; double value; };
  // An item is read as far as it makes a number: "12abc" gives 12, while "abc", "NaN" and an empty
  // item give 0. Integers round halves to even, so 2.5 gives 2 and 3.5 gives 4. &HFFFF fills
  // sixteen bits and reads as -1. A line feed is dropped before and inside an item, which joins
  // "1\n2" to 12, and a value too small for a double becomes 0.
  const Case cases[] = {
      {" 1 \r\n", K::Integer, 1},
      {"25.625", K::Double, 25.625},
      {" .75 ", K::Double, 0.75},
      {"-2", K::Integer, -2},
      {"1D+16", K::Double, 1e16},
      {"1.5e-07", K::Single, static_cast<double>(1.5e-07f)},
      {"2.169894985854626D-02", K::Double, 0.02169894985854626},
      {"&H1F", K::Integer, 31},
      {"&HFFFF", K::Integer, -1},
      {"&O17", K::Integer, 15},
      {"2.5", K::Integer, 2},
      {"3.5", K::Integer, 4},
      {"-32768", K::Integer, -32768},
      {"12abc", K::Double, 12},
      {"abc", K::Double, 0},
      {"NaN", K::Double, 0},
      {",", K::Double, 0},
      {"1E-400", K::Double, 0},
      {"0.1", K::Single, static_cast<double>(0.1f)},
      {"\n\n 7", K::Integer, 7},
      {"1\n2", K::Integer, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Read(c.text, c.kind), c.value);
  }
}

TEST(ReadNumber, OverflowAndEnd) {
  struct Case { const char* text; NumberKind kind; sys::ErrorCode error; };
  // The range is checked after rounding: 32767.6 becomes 32768, one more than an integer holds.
  // The size of hex numbers is limited too, even when a double is wanted. Blanks alone are the end
  // of the input and not an empty item, and so is a Ctrl-Z in front of a number.
  const Case cases[] = {
      {"40000", NumberKind::Integer, sys::ErrorCode::Overflow},
      {"32767.6", NumberKind::Integer, sys::ErrorCode::Overflow},
      {"1E400", NumberKind::Double, sys::ErrorCode::Overflow},
      {"1E39", NumberKind::Single, sys::ErrorCode::Overflow},
      {"&HFFFFFF", NumberKind::Integer, sys::ErrorCode::Overflow},
      {"&H123456789", NumberKind::Double, sys::ErrorCode::Overflow},
      {"", NumberKind::Double, sys::ErrorCode::InputPastEnd},
      {"   \n  ", NumberKind::Double, sys::ErrorCode::InputPastEnd},
      {"\x1a 5", NumberKind::Double, sys::ErrorCode::InputPastEnd},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    sys::StringInput in(c.text);
    EXPECT_EQ(ReadNumber(in, c.kind).error(), c.error);
  }
}

TEST(ReadNumber, SeparatorsAndLineEnds) {
  // The items end in turn at a blank with CR and LF, a blank, a comma, a lone CR and a CR with LF.
  sys::StringInput in(" 1 \r\n2 3,4\r5\r\n\r\n6 \x1a 7");
  std::vector<double> got;
  while (true) {
    auto v = ReadNumber(in, NumberKind::Double);
    if (!v) {
      EXPECT_EQ(v.error(), sys::ErrorCode::InputPastEnd);
      break;
    }
    got.push_back(*v);
  }
  // The empty line reads as an empty item (0); Ctrl-Z ends the file.
  EXPECT_EQ(got, (std::vector<double>{1, 2, 3, 4, 5, 0, 6}));
}

TEST(ReadNumber, LineOfBlankOneBlankLeavesReaderAtNextLine) {
  sys::StringInput in(" 1 \r\nX");
  EXPECT_EQ(*ReadNumber(in, NumberKind::Integer), 1);
  // The blank, the CR and the LF after the item are consumed with it, so the next read starts on
  // the new line.
  EXPECT_EQ(in.Peek(), 'X');
}

TEST(ReadText, KeywordsAndQuotes) {
  // Blanks around an unquoted text are dropped and those inside it are kept. Quotes protect the
  // comma in "a, b", which would otherwise end the item.
  sys::StringInput in("TubeHole ,  1.25 , \"a, b\" ,Plain text  \r\nOTL, 0");
  EXPECT_EQ(*ReadText(in), "TubeHole");
  EXPECT_EQ(*ReadNumber(in, NumberKind::Double), 1.25);
  EXPECT_EQ(*ReadText(in), "a, b");
  EXPECT_EQ(*ReadText(in), "Plain text");
  EXPECT_EQ(*ReadText(in), "OTL");
  EXPECT_EQ(*ReadNumber(in, NumberKind::Double), 0);
  EXPECT_EQ(ReadText(in).error(), sys::ErrorCode::InputPastEnd);
}

// An input that never ends: the same chunk again and again, as a device
// like /dev/zero or a file that grows without end.
class EndlessInput final : public sys::InputChannel {
 public:
  explicit EndlessInput(std::string chunk) : chunk_(std::move(chunk)) {}
  // Counts the bytes handed to the reader, whether or not it has used them.
  std::size_t bytesGiven() const { return given_; }

 protected:
  bool Refill() override {
    given_ += chunk_.size();
    // The buffer points into chunk_ itself, so the string must stay unchanged while the channel is
    // read.
    SetBuffer(chunk_.data(), chunk_.data() + chunk_.size());
    // Returning true without end means that the reader has to stop by its own limit.
    return true;
  }

 private:
  std::string chunk_;
  std::size_t given_ = 0;
};

// An item longer than kMaxItemLength fails with Line Buffer Overflow,
// wherever it lies; one of that length still reads.
TEST(ReadItems, OverlongItemIsLineBufferOverflow) {
  // The leading zeros bring the item to full length while its value stays 7, so a failure comes
  // from the length and not from the size of the number.
  const std::string longest = std::string(kMaxItemLength - 1, '0') + "7";
  const std::string tooLong = longest + "0";
  struct Case {
    const char* name;
    std::string text;
    bool number;
    bool fails;
  };
  // Blanks in front of an item count towards the limit, so a single 7 after too many of them
  // fails. The quoted case has exactly one character too many between its quotes.
  const Case cases[] = {
      {"number of the longest length", longest + " ", true, false},
      {"number one byte longer", tooLong + " ", true, true},
      {"blanks before a number", std::string(kMaxItemLength + 1, ' ') + "7", true, true},
      {"keyword of the longest length", std::string(kMaxItemLength, 'K') + ",", false, false},
      {"keyword one byte longer", std::string(kMaxItemLength + 1, 'K') + ",", false, true},
      {"quoted text one byte longer", "\"" + std::string(kMaxItemLength + 1, 'Q') + "\"", false, true},
      {"blanks before a keyword", std::string(kMaxItemLength + 1, ' ') + "OTL,", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sys::StringInput in(c.text);
    const sys::ErrorCode error = c.number ? ReadNumber(in, NumberKind::Double).error()
                                          : ReadText(in).error();
    // A read that succeeds has ErrorCode::None as its error, so one comparison serves both
    // outcomes.
    EXPECT_EQ(error, c.fails ? sys::ErrorCode::LineBufferOverflow : sys::ErrorCode::None);
  }
}

// An input that never ends an item ends in an error after a bounded read,
// instead of filling memory.
TEST(ReadItems, EndlessInputEndsInAnError) {
  struct Case {
    const char* name;
    std::string chunk;
  };
  // None of these chunks contains something that would complete an item: zero bytes and digits
  // extend it for ever, and line feeds and blanks come before one that never starts.
  const Case cases[] = {
      {"zero bytes", std::string(4096, '\0')},
      {"digits", std::string(1000, '9')},
      {"line feeds", std::string(512, '\n')},
      {"blanks", std::string(300, ' ')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EndlessInput numbers(c.chunk);
    EXPECT_EQ(ReadNumber(numbers, NumberKind::Single).error(), sys::ErrorCode::LineBufferOverflow);
    // The reader takes whole chunks, so it may go past the limit by part of one; the bound leaves
    // room for two.
    EXPECT_LE(numbers.bytesGiven(), kMaxItemLength + 2 * c.chunk.size());
    EndlessInput texts(c.chunk);
    EXPECT_EQ(ReadText(texts).error(), sys::ErrorCode::LineBufferOverflow);
    EXPECT_LE(texts.bytesGiven(), kMaxItemLength + 2 * c.chunk.size());
  }
}

// Every print item reads back to a value that prints as the same item: the
// form keeps 7 (single) or 16 (double) significant digits, no more.
TEST(NumberText, PrintItemsReadBack) {
  std::mt19937_64 rng(42);
  std::uniform_real_distribution<double> mant(-1, 1);
  std::uniform_int_distribution<int> expo(-30, 30);  // normal singles
  for (int i = 0; i < 20000; ++i) {
    const double v = mant(rng) * std::pow(10.0, expo(rng));
    for (NumberKind k : {NumberKind::Single, NumberKind::Double}) {
      sys::StringOutput out;
      PrintNumber(out, v, k);
      sys::StringInput in(out.Text());
      auto back = ReadNumber(in, k);
      ASSERT_TRUE(back) << out.Text();
      sys::StringOutput again;
      PrintNumber(again, *back, k);
      // The texts are compared and not the numbers, since a random value can lose digits in its
      // first printing.
      EXPECT_EQ(again.Text(), out.Text());
      // Rounding to seven digits moves a value by up to 5 parts in 10 million, and to sixteen
      // digits by up to 5 in 10^16. Both are allowed ten times over, and the tiny addend below
      // keeps the tolerance above zero for a value of 0.
      const double tolerance = k == NumberKind::Single ? 5.001e-7 * 10 : 5.001e-16 * 10;
      EXPECT_NEAR(*back, v, std::fabs(v) * tolerance + 1e-300) << out.Text();
      // The item's trailing blank and line end must have been read with it.
      EXPECT_TRUE(in.AtEnd());
    }
  }
}

// The reading rules written out plainly over a whole text: blanks are
// skipped and line feeds left out before and inside an item; the item ends at
// a blank, comma, CR or the end (a Ctrl-Z ends the text); then blanks, and
// one comma or one CR with the line feed after it. Each item of the texts
// below is a plain decimal number, so strtod gives its value.
std::vector<double> ReadByTheRules(const std::string& text) {
  // find gives the largest possible number when there is no Ctrl-Z, so the smaller of the two is
  // then the size of the text.
  const std::size_t end = std::min(text.find('\x1a'), text.size());
  std::vector<double> values;
  std::size_t i = 0;
  for (;;) {
    while (i < end && (text[i] == ' ' || text[i] == '\n')) ++i;
    if (i >= end) return values;
    // The item stays empty when a separator follows at once, and strtod turns the empty text into
    // 0, as ReadNumber does for an empty line.
    std::string item;
    for (; i < end && text[i] != ' ' && text[i] != ',' && text[i] != '\r'; ++i) {
      // strtod does not know D as an exponent letter, so it is changed to E.
      if (text[i] != '\n') item += text[i] == 'D' ? 'E' : text[i];
    }
    while (i < end && text[i] == ' ') ++i;
    // One separator is taken at most. In "1\r\r\n2" the first CR ends the 1 and the second ends an
    // empty item, which gives 1, 0, 2.
    if (i < end && text[i] == ',') {
      ++i;
    } else if (i < end && text[i] == '\r') {
      ++i;
      if (i < end && text[i] == '\n') ++i;
    }
    values.push_back(std::strtod(item.c_str(), nullptr));
  }
}

std::string RandomItemsText(std::mt19937_64& rng, std::size_t length) {
  const char* const gaps[] = {"", " ", "  ", "\n", " \n"};
  // Each of these ends an item, so neighbouring numbers cannot run together. In "\n " it is the
  // blank that does so, because the line feed is dropped.
  const char* const separators[] = {" ", " \r\n", "\r\n", ",", " , ", "\r", "\r\r\n", "\n "};
  std::uniform_int_distribution<int> digit(0, 9);
  std::string text;
  // The length is a lower bound: the text ends with the item that reaches it.
  while (text.size() < length) {
    text += gaps[rng() % 5];
    std::string item = (rng() % 3 == 0) ? "-" : "";
    for (int n = 1 + static_cast<int>(rng() % 6); n > 0; --n) item += static_cast<char>('0' + digit(rng));
    // Appended and inserted a character at a time: g++ 12 at -O3 reports a
    // false overlap (-Wrestrict) for a string inserted into a string here.
    // The exponent is drawn before its letter, as the texts were always made.
    if (rng() % 2) {
      item += '.';
      item += std::to_string(rng() % 1000);
    }
    if (rng() % 4 == 0) {
      // Exponents from -20 to 20 on at most six digits stay far inside the range of a double, so
      // no item overflows and ends the reading early.
      const int exponent = static_cast<int>(rng() % 41) - 20;
      item += rng() % 2 ? 'D' : 'E';
      item += std::to_string(exponent);
    }
    // A line feed inside an item is left out.
    if (rng() % 10 == 0 && item.size() > 1) {
      // The position runs from 1 to one less than the size, so the line feed falls between two
      // characters of the item.
      const auto at = static_cast<std::ptrdiff_t>(1 + rng() % (item.size() - 1));
      item.insert(item.begin() + at, '\n');
    }
    text += item;
    text += separators[rng() % 8];
  }
  return text;
}

std::vector<double> ReadAll(sys::InputChannel& in) {
  std::vector<double> values;
  for (;;) {
    auto v = ReadNumber(in, NumberKind::Double);
    if (!v) {
      // Another error would also end the loop, and the values read so far would then look
      // complete, so the reason for stopping is checked.
      EXPECT_EQ(v.error(), sys::ErrorCode::InputPastEnd);
      return values;
    }
    values.push_back(*v);
  }
}

// Property: in memory and from a file (items across the reader's buffer
// boundaries), ReadNumber yields exactly the items and values of the rules.
TEST(ReadNumber, AgreesWithTheReadingRulesOnRandomTexts) {
  std::mt19937_64 rng(7);
  test::TempDir dir;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    // The first 30 texts are short; the last ten are long enough for items to lie across the
    // borders of the file reader's buffer.
    std::string text = RandomItemsText(rng, round < 30 ? 200 : 150000);
    // In rounds 3, 10, 17, 24, 31 and 38 the text is cut in the middle, possibly inside an item.
    // What stands before the Ctrl-Z still counts, and the 99 and the rest must not appear.
    if (round % 7 == 3) text.insert(text.size() / 2, "\x1a 99 ");
    const std::vector<double> expected = ReadByTheRules(text);
    sys::StringInput memory(text);
    EXPECT_EQ(ReadAll(memory), expected);
    // The long texts are read a second time from a file and must give the same values as from
    // memory.
    if (round >= 30) {
      test::WriteFile(dir / "items.txt", text);
      auto file = sys::OpenForReading(dir / "items.txt");
      ASSERT_TRUE(file);
      EXPECT_EQ(ReadAll(**file), expected);
    }
  }
}

}  // namespace
}  // namespace perfo::design
