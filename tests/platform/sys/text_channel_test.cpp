#include "platform/sys/text_channel.hpp"

#include <gtest/gtest.h>

namespace perfo::sys {
namespace {

// The column after a text depends only on what follows its last CR.
TEST(OutputChannel, ColumnAfterTextsWithLineEnds) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    int column;
  };
  const Case cases[] = {
      {"no line end adds up", "abc", "de", 5},
      {"lines ended", "abc", "0\r\nCIRCLE\r\n", 0},
      {"text after the last line end", "abc", "x\r\ny\r\nzz", 2},
      {"control characters after the line end", "abc", "\r\n\x07q\x1b", 1},
      {"a CR alone", "abcdef", "gh\rij", 2},
      {"empty text", "abc", "", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringOutput out;
    out.Put(c.first);
    out.Put(c.second);
    EXPECT_EQ(out.Column(), c.column);
    EXPECT_EQ(out.Text(), std::string(c.first) + c.second);
  }
}

// A device whose first read fails and whose later reads would succeed.
class FailsOnceInput final : public InputChannel {
 protected:
  bool Refill() override {
    if (++reads_ == 1) {
      SetError(ErrorCode::DeviceIoError);
      return false;
    }
    SetBuffer(text_, text_ + 3);
    return true;
  }

 private:
  int reads_ = 0;
  const char* text_ = "OTL";
};

// After a read failure the channel has ended: the bytes a later read would
// give never follow a gap.
TEST(InputChannel, EndsAtTheFirstReadFailure) {
  FailsOnceInput in;
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(in.error(), ErrorCode::DeviceIoError);
  EXPECT_EQ(in.Get(), InputChannel::kEnd);
  EXPECT_TRUE(in.AtEnd());
}

}  // namespace
}  // namespace perfo::sys
