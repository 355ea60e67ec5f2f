#include "output/bill_of_materials.hpp"

#include "output/shop_units.hpp"

namespace perfo::output {
namespace {

std::string Padded(std::string text, std::size_t width, bool right) {
  if (text.size() >= width) return text;
  const std::string pad(width - text.size(), ' ');
  return right ? pad + text : text + pad;
}

}  // namespace

std::vector<std::string> BomLines(const std::vector<BomItem>& items) {
  std::vector<std::string> lines = {"Bill of materials",
                                    "Item              Quantity      Size in    Length in"};
  for (const BomItem& i : items) {
    lines.push_back(Padded(i.item, 16, false) + Padded(std::to_string(i.quantity), 10, true) +
                    Padded(FixedText(i.size, 4), 13, true) +
                    Padded(FixedText(i.length, 4), 13, true));
  }
  return lines;
}

std::vector<std::string> BomCsvLines(const std::vector<BomItem>& items) {
  std::vector<std::string> lines = {"item,quantity,size_in,length_in"};
  for (const BomItem& i : items)
    lines.push_back(i.item + "," + std::to_string(i.quantity) + "," + FixedText(i.size, 4) + "," +
                    FixedText(i.length, 4));
  return lines;
}

OutputStatus WriteBomCsv(const std::vector<BomItem>& items, sys::OutputChannel& out) {
  for (const std::string& line : BomCsvLines(items)) out.Put(line + "\r\n");
  if (out.error() != sys::ErrorCode::None) return OutputStatus::WriteFailure(out.error());
  return {};
}

}  // namespace perfo::output
