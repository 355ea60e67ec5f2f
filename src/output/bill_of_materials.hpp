#pragma once
// The bill of materials of a bundle's baffles, support plates, tie rods,
// spacers and sealing strips: as text lines for a terminal or a result
// window, and as a CSV table with the columns item, quantity, size_in and
// length_in (a plate's size is its OD and its length its thickness; a rod's
// or spacer's size its diameter; a strip's size its width). Lengths are
// inches, written with four decimals.

#include <string>
#include <vector>

#include "output/output_status.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::output {

struct BomItem {
  std::string item;  // "baffle", "support plate", "tie rod", "spacer", "sealing strip"
  int quantity = 0;
  double size = 0;    // in.
  double length = 0;  // in.
  friend bool operator==(const BomItem&, const BomItem&) = default;
};

// "Bill of materials", the column heads and one line an item (at most 60
// columns each).
std::vector<std::string> BomLines(const std::vector<BomItem>& items);

// The CSV table's lines: the header, then one line an item.
std::vector<std::string> BomCsvLines(const std::vector<BomItem>& items);
// The CSV table as a file, lines ended by CR LF as spreadsheets expect. A
// failed channel is returned.
OutputStatus WriteBomCsv(const std::vector<BomItem>& items, sys::OutputChannel& out);

}  // namespace perfo::output
