#pragma once
// A design as one value: the 21-value record of its data file and, when the
// data file has a side file beside it, the side data (tube passes, rear
// head, shell inlet, baffle cut). Whatever a command needs of a design, it
// takes this whole value, so that no command can forget a part of it.

#include <optional>

#include "design/design_data.hpp"
#include "design/side_file.hpp"

namespace perfo::design {

struct Design {
  DesignData record;
  std::optional<SideData> side;  // nothing: no side file, the design as it always was
  friend bool operator==(const Design&, const Design&) = default;
};

}  // namespace perfo::design
