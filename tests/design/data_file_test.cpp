#include "design/data_file.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "platform/sys/files.hpp"
#include "support/temp_dir.hpp"

namespace perfo::design {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

DesignData SampleDesign() {
  DesignData d = ClearedDesignData();
  d.TubesheetOD = 25.625;
  d.BoltCircleDia = 23.5;
  d.BoltHoleCount = 16;
  d.BoltHoleDia = 0.75f;
  d.ShellID = 20;
  d.TubeOD = 0.75f;
  d.TubePitch = 0.9375;
  d.OffsetX = -2;
  d.OffsetY = 1.0 / 3;
  d.HorizontalLane = 0.02169894985854626;
  return d;
}

TEST(WriteDataFile, ClearedWorkspaceGivesOnesAndZeros) {
  TempDir dir;
  ASSERT_TRUE(WriteDataFile(dir / "NEW.PFG", ClearedDesignData()));
  std::string expected;
  for (int line = 1; line <= 21; ++line) {
    const bool one = line == 1 || line == 11 || line == 14 || line == 17 || line == 19;
    expected += one ? " 1 \r\n" : " 0 \r\n";
  }
  EXPECT_EQ(ReadFile(dir / "NEW.PFG"), expected);
}

TEST(WriteDataFile, LineForms) {
  sys::StringOutput out;
  DesignData d;
  d.TemaClass = 1;
  d.TubesheetOD = 25.625;
  d.BoltCircleDia = 0.75;
  d.BoltHoleCount = -2;
  WriteDataValues(out, FieldValues(d));
  EXPECT_EQ(out.Text().substr(0, 27), " 1 \r\n 25.625 \r\n .75 \r\n-2 \r\n");
}

TEST(ReadDataFile, ReadsBackWhatWasWritten) {
  TempDir dir;
  const DesignData d = SampleDesign();
  ASSERT_TRUE(WriteDataFile(dir / "JOB.PFG", d));
  DesignData back;
  const DataFileReadResult r = ReadDataFile(dir / "JOB.PFG", back);
  EXPECT_TRUE(r.Complete());
  EXPECT_EQ(back, d);
}

TEST(ReadDataFile, CommaAndBlankSeparatedFilesReadAlike) {
  const DesignData d = SampleDesign();
  sys::StringOutput out;
  WriteDataValues(out, FieldValues(d));
  std::string lines = out.Text();
  for (const std::string& sep : {std::string(","), std::string(" ")}) {
    std::string joined;
    std::size_t pos = 0;
    while ((pos = lines.find("\r\n")) != std::string::npos) {
      joined += lines.substr(0, pos) + sep;
      lines.erase(0, pos + 2);
    }
    lines = out.Text();
    sys::StringInput in(joined);
    DesignData back;
    EXPECT_TRUE(ReadDataValues(in, back).valuesStored == 21);
    EXPECT_EQ(back, d);
  }
}

TEST(ReadDataFile, ShortFileKeepsRemainingFields) {
  DesignData d = SampleDesign();
  sys::StringInput in(
      " 3 \r\n 30 \r\n 28 \r\n 8 \r\n .5 \r\n 29 \r\n .25 \r\n 0 \r\n 1 \r\n 1.25 \r\n");
  const DataFileReadResult r = ReadDataValues(in, d);
  EXPECT_EQ(r.valuesStored, 10);
  EXPECT_EQ(r.failures.size(), 11u);
  EXPECT_EQ(r.failures[0], sys::ErrorCode::InputPastEnd);
  EXPECT_EQ(r.firstFailedField, 10);
  EXPECT_EQ(FieldName(r.firstFailedField), "PatternType");
  EXPECT_EQ(d.TemaClass, 3);
  EXPECT_EQ(d.TubePitch, 1.25);
  EXPECT_EQ(d.PatternType, SampleDesign().PatternType);
  EXPECT_EQ(d.OffsetX, -2);
}

TEST(ReadDataFile, ValueThatDoesNotFitKeepsField) {
  DesignData d = SampleDesign();
  std::string text = " 40000 \r\n 1E400 \r\n";
  for (int i = 2; i < 21; ++i) text += " 7 \r\n";
  sys::StringInput in(text);
  const DataFileReadResult r = ReadDataValues(in, d);
  EXPECT_EQ(r.valuesStored, 19);
  EXPECT_EQ(r.firstFailedField, 0);
  EXPECT_EQ(d.TemaClass, 1);
  EXPECT_EQ(d.TubesheetOD, 25.625);
  EXPECT_EQ(d.BoltCircleDia, 7);
}

// The first value that failed is named by its place in the file, wherever
// it lies: the last one, one in the middle, none.
TEST(ReadDataFile, NamesTheFirstValueThatFailed) {
  struct Case {
    const char* name;
    int badLine;  // 1-based; 0 for none
    const char* badText;
    int field;
  };
  const Case cases[] = {
      {"the last value missing", 21, nullptr, 20},
      {"a bolt-hole count beyond an integer", 4, " 40000 ", 3},
      {"an over-long item", 9, nullptr, 8},
      {"all there", 0, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int line = 1; line <= 21; ++line) {
      if (line == c.badLine && c.badText == nullptr && line == 21) break;
      if (line == c.badLine && c.badText == nullptr) {
        text += std::string(kMaxItemLength + 1, '9') + "\r\n";
      } else {
        text += line == c.badLine ? std::string(c.badText) + "\r\n" : std::string(" 1 \r\n");
      }
    }
    DesignData d;
    sys::StringInput in(text);
    const DataFileReadResult r = ReadDataValues(in, d);
    EXPECT_EQ(r.firstFailedField, c.field);
  }
  EXPECT_EQ(FieldName(0), "TemaClass");
  EXPECT_EQ(FieldName(3), "BoltHoleCount");
  EXPECT_EQ(FieldName(20), "VerticalLane");
  EXPECT_EQ(FieldName(21), "");
}

TEST(ReadDataFile, MissingFileChangesNothing) {
  TempDir dir;
  DesignData d = SampleDesign();
  const DataFileReadResult r = ReadDataFile(dir / "NONE.PFG", d);
  EXPECT_EQ(r.openError, sys::ErrorCode::FileNotFound);
  EXPECT_EQ(d, SampleDesign());
}

TEST(ReadDataFile, BadInputNeverCrashes) {
  std::vector<std::string> inputs = {
      std::string(1000000, '7'), std::string(100000, ','), "NaN\r\n1E400\r\n&HFFFFFF\r\n",
      std::string("\0\xff\xfe\x1a", 4), std::string(500000, ' ') + "1"};
  std::string random;
  unsigned s = 1;
  for (int i = 0; i < 100000; ++i) random += static_cast<char>((s = s * 1103515245 + 12345) >> 16);
  inputs.push_back(random);
  for (const std::string& text : inputs) {
    sys::StringInput in(text);
    DesignData d;
    const DataFileReadResult r = ReadDataValues(in, d);
    EXPECT_LE(r.valuesStored, 21);
    for (const FieldValue& f : FieldValues(d)) EXPECT_TRUE(std::isfinite(f.value));
  }
}

// A channel that fails after a number of bytes, as a full disk does.
class FailingOutput final : public sys::OutputChannel {
 public:
  explicit FailingOutput(std::size_t room) : room_(room) {}
  ~FailingOutput() override { AbandonIfOpen(); }

 protected:
  sys::Status WriteBytes(std::string_view bytes) override {
    if (bytes.size() > room_) return sys::Unexpected(sys::ErrorCode::DiskFull);
    room_ -= bytes.size();
    return {};
  }

 private:
  std::size_t room_;
};

TEST(WriteDataFile, FailingChannelReportsFailure) {
  FailingOutput out(10);
  WriteDataValues(out, FieldValues(SampleDesign()));
  EXPECT_EQ(out.Close().error(), sys::ErrorCode::DiskFull);
}

// Runs a save in a child whose file size limit is smaller than the file.
TEST(WriteDataFile, FullDiskInChildLeavesOldFile) {
  TempDir dir;
  const std::string path = dir / "JOB.PFG";
  WriteFile(path, "old contents\r\n");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit lim {
      40, 40
    };
    ::setrlimit(RLIMIT_FSIZE, &lim);
    const sys::Status s = WriteDataFile(path, SampleDesign());
    ::_exit(s ? 0 : static_cast<int>(s.error()));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(sys::ErrorCode::DiskFull));
  EXPECT_EQ(ReadFile(path), "old contents\r\n");
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
  EXPECT_EQ(files, 1u);
}

TEST(WriteDataFile, FullTmpfsLeavesOldFile) {
  TempDir dir;
  const std::string mnt = dir / "small";
  std::filesystem::create_directory(mnt);
  if (::mount("tmpfs", mnt.c_str(), "tmpfs", 0, "size=8k") != 0) {
    GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << std::strerror(errno);
  }
  const std::string path = mnt + "/JOB.PFG";
  WriteFile(path, "old contents\r\n");
  WriteFile(mnt + "/filler", std::string(8192 - 4096, 'x'));
  DesignData big = SampleDesign();
  // Fill the rest so the new file cannot be written.
  WriteFile(mnt + "/filler2", std::string(4096, 'y'));
  const sys::Status s = WriteDataFile(path, big);
  EXPECT_FALSE(s);
  EXPECT_EQ(ReadFile(path), "old contents\r\n");
  std::size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(mnt)) (void)e, ++files;
  EXPECT_EQ(files, 3u);
  ::umount(mnt.c_str());
}

// A data file of the sample design whose value 6 (the shell) is `item`.
std::string WithShellItem(const std::string& item) {
  sys::StringOutput out;
  WriteDataValues(out, FieldValues(SampleDesign()));
  std::string text = out.Text();
  std::size_t at = 0;
  for (int line = 1; line < 6; ++line) at = text.find("\r\n", at) + 2;
  const std::size_t end = text.find("\r\n", at);
  return text.substr(0, at) + item + text.substr(end);
}

TEST(ReadDataValues, NamesAValueThatIsNoNumberInFull) {
  struct Case {
    const char* item;
    double read;
    const char* named;  // nullptr: a number in full, nothing said
  };
  const Case cases[] = {
      {" 20 ", 20, nullptr},
      {"-12.5", -12.5, nullptr},
      {".5", 0.5, nullptr},
      {"5.", 5, nullptr},
      {"+3", 3, nullptr},
      {"1D+1", 10, nullptr},
      {"2.5e-1", 0.25, nullptr},
      {"&H1F", 31, nullptr},
      {"&O17", 15, nullptr},
      {"2O", 2, "design value 6 of 21, ShellID: '2O' read as 2"},
      {"20in", 20, "design value 6 of 21, ShellID: '20in' read as 20"},
      {"1.5E", 1.5, "design value 6 of 21, ShellID: '1.5E' read as 1.5"},
      {"abc", 0, "design value 6 of 21, ShellID: 'abc' read as 0"},
      {"-", 0, "design value 6 of 21, ShellID: '-' read as 0"},
      {"&HZZ", 0, "design value 6 of 21, ShellID: '&HZZ' read as 0"},
      {"2\x1b[0m", 2, "design value 6 of 21, ShellID: '2\\x1b[0m' read as 2"},
      {"", 0, "design value 6 of 21, ShellID: '' read as 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    sys::StringInput in(WithShellItem(c.item));
    DesignData d;
    const DataFileReadResult read = ReadDataValues(in, d);
    EXPECT_EQ(read.valuesStored, kDesignFieldCount);
    EXPECT_EQ(d.ShellID, c.read);
    EXPECT_EQ(d.TubeOD, 0.75f);  // the values after it read as before
    if (c.named == nullptr) {
      EXPECT_TRUE(read.unclear.empty());
    } else {
      ASSERT_EQ(read.unclear.size(), 1u);
      EXPECT_EQ(UnclearValueText(read.unclear[0]), c.named);
    }
  }
}

}  // namespace
}  // namespace perfo::design
