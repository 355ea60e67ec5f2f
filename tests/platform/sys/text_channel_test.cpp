#include "platform/sys/text_channel.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Text assembled in place with Reserve and Commit reaches the device and
// moves the column as the same text given to Put, in lines short and long,
// across many buffer fills.
TEST(OutputChannel, CommittedTextIsAsPut) {
  struct Case {
    const char* name;
    std::string line;
    int repeats;
  };
  const Case cases[] = {
      {"one line", "TubeHole ,  1.5  ,  2.25  ,  .1  5 \r\n", 1},
      {"text without a line end", "abc", 3},
      {"control characters after the last CR", "x\r\x07yz", 2},
      {"lines filling the buffer many times", "TieRod,  12.125  , -3.5  ,  .75  12 \r\n", 20000},
      {"spans of the longest size", std::string(OutputChannel::kMaxSpan - 2, 'q') + "\r\n", 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StringOutput put, committed;
    for (int i = 0; i < c.repeats; ++i) {
      put.Put(c.line);
      // More room than the line takes, up to the longest span.
      char* room = committed.Reserve(std::min(c.line.size() + 7, OutputChannel::kMaxSpan));
      c.line.copy(room, c.line.size());
      committed.Commit(c.line.size());
    }
    EXPECT_EQ(committed.Column(), put.Column());
    EXPECT_EQ(committed.Text(), put.Text());
  }
}

// The sizes of the device's writes.
class RecordingOutput final : public OutputChannel {
 public:
  ~RecordingOutput() override { AbandonIfOpen(); }
  std::vector<std::size_t> writes;
  std::string text;

 protected:
  Status WriteBytes(std::string_view bytes) override {
    writes.push_back(bytes.size());
    text.append(bytes);
    return {};
  }
};

// A text longer than the buffer goes to the device in one write, after what
// was buffered before it.
TEST(OutputChannel, TextLongerThanTheBufferIsWrittenWhole) {
  RecordingOutput out;
  const std::string big(300 * 1024, 'b');
  out.Put("head");
  out.Put(big);
  out.PutPlain("tail");
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(out.text, "head" + big + "tail");
  EXPECT_EQ(out.writes, (std::vector<std::size_t>{4, big.size(), 4}));
  EXPECT_EQ(out.Column(), static_cast<int>(big.size()) + 8);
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
