#include "design/data_file.hpp"

#include "platform/sys/files.hpp"
#include "platform/sys/printable.hpp"

namespace perfo::design {

void WriteDataValues(sys::OutputChannel& out,
                     const std::array<FieldValue, kDesignFieldCount>& values) {
  for (const FieldValue& f : values) PrintNumber(out, f.value, f.kind);
}

sys::Status WriteDataFile(const std::string& path,
                          const std::array<FieldValue, kDesignFieldCount>& values) {
  auto out = sys::CreateForWriting(path, sys::WriteMode::Replace);
  if (!out) return sys::Unexpected(out.error());
  WriteDataValues(**out, values);
  return (*out)->Close();
}

sys::Status WriteDataFile(const std::string& path, const DesignData& data) {
  return WriteDataFile(path, FieldValues(data));
}

sys::Status RewriteDataFile(const std::string& path, const DesignData& data,
                            const sys::FileIdentity& loaded) {
  auto out = sys::CreateForWriting(path, sys::WriteMode::Replace, true, &loaded);
  if (!out) return sys::Unexpected(out.error());
  WriteDataValues(**out, FieldValues(data));
  return (*out)->Close();
}

sys::Status WriteDataFile(const std::string& path, const EditCopy& copy) {
  return WriteDataFile(path, FieldValues(copy));
}

std::string UnclearValueText(const UnclearValue& u) {
  std::string value = FormatNumber(u.value, FieldKind(u.field)).value_or("?");
  if (!value.empty() && value.front() == ' ') value.erase(0, 1);
  return "design value " + std::to_string(u.field + 1) + " of " +
         std::to_string(kDesignFieldCount) + ", " + std::string(FieldName(u.field)) + ": '" +
         sys::Printable(u.item) + "' read as " + value;
}

DataFileReadResult ReadDataValues(sys::InputChannel& in, DesignData& data) {
  DataFileReadResult result;
  std::string item;
  for (int i = 0; i < kDesignFieldCount; ++i) {
    sys::Result<double> v = ReadNumber(in, FieldKind(i), item);
    if (v) {
      SetField(data, i, *v);
      ++result.valuesStored;
      if (!IsWholeNumber(item)) result.unclear.push_back({i, item, *v});
    } else {
      if (result.failures.empty()) result.firstFailedField = i;
      result.failures.push_back(v.error());
    }
  }
  return result;
}

DataFileReadResult ReadDataFile(const std::string& path, DesignData& data) {
  auto in = sys::OpenForReading(path);
  if (!in) {
    DataFileReadResult result;
    result.openError = in.error();
    // Every read after a failed open fails as well.
    result.failures.assign(kDesignFieldCount, in.error());
    result.firstFailedField = 0;
    return result;
  }
  DataFileReadResult result = ReadDataValues(**in, data);
  sys::Status closed = (*in)->Close();
  if (!closed) result.failures.push_back(closed.error());
  return result;
}

}  // namespace perfo::design
