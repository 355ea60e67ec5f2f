#include "jobs/load_design.hpp"

namespace perfo::jobs {

LoadedDesign LoadDesign(const std::string& path, design::DesignData& record,
                        design::EditCopy& edit) {
  LoadedDesign loaded;
  loaded.read = design::ReadDataFile(path, record);
  if (loaded.read.openError != sys::ErrorCode::None) return loaded;
  loaded.refreshed = design::RefreshEditCopyData(record, edit);
  design::CommitEditCopy(edit, record);
  return loaded;
}

}  // namespace perfo::jobs
