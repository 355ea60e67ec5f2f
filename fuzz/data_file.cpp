// The data-file reader over any bytes. Properties: the read ends with every
// field accounted for (stored or failed); the record read, written in the
// data-file form and read again, gives the same record and the same text.

#include <string>

#include "platform/sys/text_channel.hpp"
#include "shell/data_file.hpp"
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

  sys::StringOutput rewritten;
  shell::WriteDataValues(rewritten, shell::FieldValues(back));
  PERFO_FUZZ_CHECK(rewritten.Text() == text);
  // Integers and singles are exact in their forms; doubles may lose the
  // seventeenth digit, which the text comparison above covers.
  PERFO_FUZZ_CHECK(back.TemaClass == record.TemaClass && back.BoltHoleCount == record.BoltHoleCount &&
                   back.PatternType == record.PatternType && back.TieRodCount == record.TieRodCount &&
                   back.OffsetMethod == record.OffsetMethod && back.PatternStart == record.PatternStart);
}

}  // namespace perfo::fuzz
