// The data-file reader over any bytes. Properties: the read ends with every
// field accounted for (stored or failed); the record read, written in the
// data-file form and read again, gives every field back (integers exactly,
// reals to the digits their form keeps).

#include "design/data_file.hpp"

#include <string>

#include "platform/sys/text_channel.hpp"
#include "targets.hpp"

namespace perfo::fuzz {

void DataFile(const std::uint8_t* data, std::size_t size) {
  sys::StringInput in(std::string(reinterpret_cast<const char*>(data), size));
  design::DesignData record = design::ClearedDesignData();
  const design::DataFileReadResult read = design::ReadDataValues(in, record);
  PERFO_FUZZ_CHECK(read.valuesStored + static_cast<int>(read.failures.size()) ==
                   design::kDesignFieldCount);

  sys::StringOutput written;
  design::WriteDataValues(written, design::FieldValues(record));
  PERFO_FUZZ_CHECK(!written.Failed());
  const std::string text = written.Text();

  sys::StringInput again(text);
  design::DesignData back;
  const design::DataFileReadResult reread = design::ReadDataValues(again, back);
  PERFO_FUZZ_CHECK(reread.valuesStored == design::kDesignFieldCount);
  PERFO_FUZZ_CHECK(again.AtEnd());

  const auto first = design::FieldValues(record);
  const auto second = design::FieldValues(back);
  for (int i = 0; i < design::kDesignFieldCount; ++i) {
    if (first[i].kind == design::NumberKind::Integer) {
      PERFO_FUZZ_CHECK(second[i].value == first[i].value);
    } else {
      PERFO_FUZZ_CHECK(SameToPrintedDigits(first[i].value, second[i].value,
                                           first[i].kind == design::NumberKind::Single));
    }
  }
}

}  // namespace perfo::fuzz
