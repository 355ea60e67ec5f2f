// Number and text items read one after another from any bytes. Properties:
// every read ends; a read that succeeds consumes at least one byte; the end
// of the input stays the end; a number that was read has a number text that
// reads back to the same value, to the digits the form keeps.

#include <string>

#include "platform/sys/text_channel.hpp"
#include "design/number_text.hpp"
#include "targets.hpp"

namespace perfo::fuzz {
namespace {

using design::NumberKind;

enum class Read { Integer, Integer32, Single, Double, Text };

// Prints a value in its form and reads it back as the same kind.
void CheckNumberTextIsFixedPoint(double value, Read read) {
  const NumberKind kind = read == Read::Single   ? NumberKind::Single
                          : read == Read::Double ? NumberKind::Double
                                                 : NumberKind::Integer;
  sys::Result<std::string> text = design::FormatNumber(value, kind);
  PERFO_FUZZ_CHECK(text.has_value());  // a value that was read is finite
  sys::StringInput again(*text + " ");
  sys::Result<double> back =
      read == Read::Integer32 ? design::ReadNumber32(again) : design::ReadNumber(again, kind);
  PERFO_FUZZ_CHECK(back.has_value());
  if (kind == NumberKind::Integer) {
    PERFO_FUZZ_CHECK(*back == value);
  } else {
    PERFO_FUZZ_CHECK(SameToPrintedDigits(value, *back, kind == NumberKind::Single));
  }
  PERFO_FUZZ_CHECK(again.AtEnd());
}

}  // namespace

void ItemReaders(const std::uint8_t* data, std::size_t size) {
  // The first two bytes choose the kinds of the reads, three bits each, in
  // turn; the rest is the input.
  unsigned schedule = 0;
  if (size >= 2) {
    schedule = static_cast<unsigned>(data[0]) | static_cast<unsigned>(data[1]) << 8;
    data += 2;
    size -= 2;
  }
  sys::StringInput in(std::string(reinterpret_cast<const char*>(data), size));
  bool ended = false;
  for (std::size_t step = 0; step <= size + 1; ++step) {
    const Read read = static_cast<Read>((schedule >> (3 * (step % 5))) % 5);
    const char* before = in.Current();
    const bool wasAtEnd = in.AtEnd();
    if (read == Read::Text) {
      sys::Result<std::string> text = design::ReadText(in);
      if (!text) {
        PERFO_FUZZ_CHECK(text.error() == sys::ErrorCode::InputPastEnd);
        PERFO_FUZZ_CHECK(wasAtEnd || in.AtEnd());
        ended = true;
        break;
      }
      PERFO_FUZZ_CHECK(in.Current() > before);
      continue;
    }
    sys::Result<double> value = read == Read::Integer32 ? design::ReadNumber32(in)
                                : read == Read::Integer ? design::ReadNumber(in, NumberKind::Integer)
                                : read == Read::Single  ? design::ReadNumber(in, NumberKind::Single)
                                                        : design::ReadNumber(in, NumberKind::Double);
    if (!value && value.error() == sys::ErrorCode::InputPastEnd) {
      PERFO_FUZZ_CHECK(in.AtEnd());
      ended = true;
      break;
    }
    PERFO_FUZZ_CHECK(!wasAtEnd);
    PERFO_FUZZ_CHECK(in.Current() > before);
    if (!value) {
      PERFO_FUZZ_CHECK(value.error() == sys::ErrorCode::Overflow);
      continue;
    }
    CheckNumberTextIsFixedPoint(*value, read);
  }
  // Each read took at least one byte, so the end came within size + 1 reads.
  PERFO_FUZZ_CHECK(ended);
  // Once at the end, every further read is past it.
  PERFO_FUZZ_CHECK(design::ReadText(in).error() == sys::ErrorCode::InputPastEnd);
  PERFO_FUZZ_CHECK(design::ReadNumber(in, NumberKind::Double).error() ==
                   sys::ErrorCode::InputPastEnd);
}

}  // namespace perfo::fuzz
