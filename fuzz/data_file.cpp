// The data-file reader over any bytes. Properties: the read ends with every
// field accounted for (stored or failed); the record read, written in the
// data-file form and read again, gives every field back (integers exactly,
// reals to the digits their form keeps).

#include "shell/data_file.hpp"

#include <string>

#include "platform/sys/text_channel.hpp"
#include "targets.hpp"

namespace perfo::fuzz {

void DataFile(const std::uint8_t* data, std::size_t size) {
  sys::StringInput in(std::string(reinterpret_cast<const char*>(data), size));
  shell::DesignData record = shell::ClearedDesignData();
  const shell::DataFileReadResult read = shell::ReadDataValues(in, record);
  PERFO_FUZZ_CHECK(read.valuesStored + static_cast<int>(read.failures.size()) ==
                   shell::kDesignFieldCount);

  sys::StringOutput written;
  shell::WriteDataValues(written, shell::FieldValues(record));
  PERFO_FUZZ_CHECK(!written.Failed());
  const std::string text = written.Text();

  sys::StringInput again(text);
  shell::DesignData back;
  const shell::DataFileReadResult reread = shell::ReadDataValues(again, back);
  PERFO_FUZZ_CHECK(reread.valuesStored == shell::kDesignFieldCount);
  PERFO_FUZZ_CHECK(again.AtEnd());

  const auto first = shell::FieldValues(record);
  const auto second = shell::FieldValues(back);
  for (int i = 0; i < shell::kDesignFieldCount; ++i) {
    if (first[i].kind == shell::NumberKind::Integer) {
      PERFO_FUZZ_CHECK(second[i].value == first[i].value);
    } else {
      PERFO_FUZZ_CHECK(SameToPrintedDigits(first[i].value, second[i].value,
                                           first[i].kind == shell::NumberKind::Single));
    }
  }
}

}  // namespace perfo::fuzz
