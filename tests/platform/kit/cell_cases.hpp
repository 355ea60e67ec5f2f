#pragma once
// The check the kit's tests make on a drawn screen: the character and the
// attribute at chosen cells, one named case a cell.

#include <gtest/gtest.h>

#include <span>

#include "platform/kit/screen.hpp"

namespace perfo::kit {

struct CellCase {
  const char* name;
  int row, col;  // 1-based screen position
  char32_t ch;
  int attr;
};

inline void ExpectCells(const Screen& s, std::span<const CellCase> cases) {
  for (const CellCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(s.CharAt(c.row, c.col), c.ch);
    EXPECT_EQ(s.AttributeAt(c.row, c.col), c.attr);
  }
}

}  // namespace perfo::kit
