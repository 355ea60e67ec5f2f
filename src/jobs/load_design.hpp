#pragma once
// Loading a design from a data file as Get Input Data does: the file's
// values into the record, the record through the edit copy (so that the
// no-tube window's area becomes the whole area the input page shows) and
// back into the record.

#include <string>

#include "design/data_file.hpp"
#include "design/design.hpp"
#include "design/design_data.hpp"
#include "design/side_file.hpp"
#include "platform/sys/result.hpp"

namespace perfo::jobs {

struct LoadedDesign {
  design::DataFileReadResult read;
  // Overflow when the file's window area does not fit the edit copy's
  // integer (that member of the edit copy then keeps its value).
  sys::Status refreshed;
};

// Reads the data file at `path` into `record`; a field whose value cannot be
// read (the file ends early, or the value does not convert) takes the value
// of a cleared workspace (design::ClearedDesignData). Unless the file could not be opened (then
// neither record nor edit copy change), copies the record into the edit copy
// and commits the edit copy back.
LoadedDesign LoadDesign(const std::string& path, design::DesignData& record,
                        design::EditCopy& edit);

// Loads a design for a batch command, the same way for every command that
// takes a data file: LoadDesign into `record` (a record of zeros for a
// fresh job) with an edit copy of its own, then a choice left at 0 (TEMA
// class, pattern type, offset method, pattern start, window area) taken as
// the first choice, as the input pages show it.
LoadedDesign LoadBatchDesign(const std::string& path, design::DesignData& record);

// A whole design loaded for a batch command: the data file as
// LoadBatchDesign reads it, then (when that was read) the side file beside
// it (design::SideFilePath).
struct DesignLoad {
  design::Design design;            // side data only when a side file was read whole
  design::DataFileReadResult read;  // the data file: opened, and each value read
  std::string sidePath;
  design::SideFileRead side;  // the side file: opened, and each key read
  // Whether the data file was opened and every value read.
  bool DataFileOk() const {
    return read.openError == sys::ErrorCode::None && read.failures.empty();
  }
};
DesignLoad LoadDesign(const std::string& path);

}  // namespace perfo::jobs
