#pragma once
// Every record of a layout scratch-file text, in order, for the tests of the
// layout and of the outputs that read it. Header only: the tests that use it
// link the layout library, the support library does not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "platform/sys/text_channel.hpp"

namespace perfo::test {

// Fails the test on a read failure and returns the records before it.
inline std::vector<layout::GeometryRecord> ReadRecords(const std::string& text) {
  sys::StringInput in(text);
  layout::GeometryReader reader(in);
  std::vector<layout::GeometryRecord> records;
  layout::GeometryRecord r;
  for (;;) {
    const sys::Result<bool> next = reader.Next(r);
    EXPECT_TRUE(next) << "read failure " << static_cast<int>(next.error());
    if (!next || !*next) break;
    records.push_back(r);
  }
  return records;
}

}  // namespace perfo::test
