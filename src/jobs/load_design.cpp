#include "jobs/load_design.hpp"

namespace perfo::jobs {

LoadedDesign LoadDesign(const std::string& path, design::DesignData& record,
                        design::EditCopy& edit) {
  LoadedDesign loaded;
  // A value the file does not hold (it ends early, or the value does not
  // convert) is a cleared workspace's, never the previous design's: a save
  // must not write a mixture of two designs under the new name.
  design::DesignData read = design::ClearedDesignData();
  loaded.read = design::ReadDataFile(path, read);
  if (loaded.read.openError != sys::ErrorCode::None) return loaded;
  record = read;
  loaded.refreshed = design::RefreshEditCopyData(record, edit);
  design::CommitEditCopy(edit, record);
  return loaded;
}

LoadedDesign LoadBatchDesign(const std::string& path, design::DesignData& record) {
  design::EditCopy edit;  // an area beyond range stays 0, as on the page
  LoadedDesign loaded = LoadDesign(path, record, edit);
  if (loaded.read.openError != sys::ErrorCode::None) return loaded;
  for (std::int16_t* choice :
       {&record.TemaClass, &record.PatternType, &record.OffsetMethod, &record.PatternStart}) {
    if (*choice == 0) *choice = 1;
  }
  if (record.WindowArea == 0) record.WindowArea = 1;
  return loaded;
}

DesignLoad LoadDesign(const std::string& path) {
  DesignLoad load;
  load.read = LoadBatchDesign(path, load.design.record).read;
  if (!load.DataFileOk()) return load;
  load.sidePath = design::SideFilePath(path);
  load.side = design::ReadSideFile(load.sidePath);
  if (load.side.present && load.side.Ok()) load.design.side = load.side.data;
  return load;
}

}  // namespace perfo::jobs
