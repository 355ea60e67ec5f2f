#pragma once
// Data files (*.PFG): the 21 design values of a job, one print item a line in
// field order, each line ended by CR LF; no header, nothing else.

#include <array>
#include <string>
#include <vector>

#include "design/design_data.hpp"
#include "platform/sys/files.hpp"
#include "platform/sys/result.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::design {

// Writes the 21 values to a channel (it is not closed).
void WriteDataValues(sys::OutputChannel& out,
                     const std::array<FieldValue, kDesignFieldCount>& values);

// Writes a data file, replacing the file only when every byte was written
// and flushed to disk. Returns the first failing step's error.
sys::Status WriteDataFile(const std::string& path,
                          const std::array<FieldValue, kDesignFieldCount>& values);
sys::Status WriteDataFile(const std::string& path, const DesignData& data);
// As WriteDataFile, put in place only while the file under the name still
// has the identity `loaded` (the file the design was read from): a file
// changed meanwhile stays and the write fails with PathFileAccessError.
sys::Status RewriteDataFile(const std::string& path, const DesignData& data,
                            const sys::FileIdentity& loaded);
sys::Status WriteDataFile(const std::string& path, const EditCopy& copy);

// A value read from an item that is not a number in full ("2O", "abc", an
// empty item): read by its leading number, or as 0, and named for the user.
struct UnclearValue {
  int field = -1;    // 0-based
  std::string item;  // the item as the file has it
  double value = 0;  // what it was read as
};
// "design value 6 of 21, ShellID: '2O' read as 2" (the item shown safely).
std::string UnclearValueText(const UnclearValue& unclear);

// What a read did. Failing steps are skipped: a field whose value could not
// be read or converted keeps the value it had.
struct DataFileReadResult {
  sys::ErrorCode openError = sys::ErrorCode::None;  // the file could not be opened
  int valuesStored = 0;                             // fields that took a value from the file
  std::vector<sys::ErrorCode> failures;             // each failed read or conversion, in order
  int firstFailedField = -1;  // the field (0-based) whose value failed first; -1 when none did
  std::vector<UnclearValue> unclear;  // values read from items that are no number in full
  bool Complete() const {
    return openError == sys::ErrorCode::None && valuesStored == kDesignFieldCount;
  }
};

// Reads the 21 values in file order from a channel into the record.
DataFileReadResult ReadDataValues(sys::InputChannel& in, DesignData& data);
// Opens, reads and closes a data file.
DataFileReadResult ReadDataFile(const std::string& path, DesignData& data);

}  // namespace perfo::design
