// The pattern sort as a whole: any bytes as "PERFOGRA.TMP" in a private
// directory, sorted. Properties: a sort that rewrote the file keeps every
// tube hole exactly once (as single-precision values through its
// intermediate files' single form) and every other record in
// its order, and its output reads back cleanly; sorting the sorted file
// again gives the same hole order; a sort that failed or found no hole
// leaves the file byte for byte; no intermediate or temporary file is left.

#include "output/pattern_sort.hpp"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "layout/geometry_record.hpp"
#include "platform/sys/files.hpp"
#include "design/number_text.hpp"
#include "targets.hpp"

namespace perfo::fuzz {
namespace {

using layout::GeometryRecord;
using layout::RecordKind;

struct Layout {
  bool clean = true;                  // read to its end without a failure
  std::vector<GeometryRecord> holes;  // tube holes in file order
  std::vector<RecordKind> others;     // the other records' kinds in order
};

Layout ReadLayout(const std::string& bytes) {
  Layout layout;
  sys::StringInput in(bytes);
  layout::GeometryReader reader(in);
  GeometryRecord r;
  for (;;) {
    sys::Result<bool> more = reader.Next(r);
    if (!more) {
      layout.clean = false;
      break;
    }
    if (!*more) break;
    if (r.kind == RecordKind::TubeHole)
      layout.holes.push_back(r);
    else
      layout.others.push_back(r.kind);
  }
  return layout;
}

std::string ReadBytes(const char* path) {
  std::string bytes;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

void WriteBytes(const char* path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  PERFO_FUZZ_CHECK(f != nullptr);
  PERFO_FUZZ_CHECK(size == 0 || std::fwrite(data, 1, size, f) == size);
  PERFO_FUZZ_CHECK(std::fclose(f) == 0);
}

// Only the layout file is left in the directory.
bool OnlyTheLayoutFile() {
  DIR* d = ::opendir(".");
  if (d == nullptr) return false;
  bool only = true;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != ".." && n != layout::kLayoutFileName) only = false;
  }
  ::closedir(d);
  return only;
}

bool SameSingle(double a, double b) {
  return SameToPrintedDigits(static_cast<float>(a), static_cast<float>(b), true);
}

// A coordinate as the sort passes it through its intermediate files: a
// single, written in the single form and read back, twice.
float ThroughIntermediateFiles(double v) {
  for (int pass = 0; pass < 2; ++pass) {
    sys::Result<std::string> text =
        design::FormatNumber(static_cast<float>(v), design::NumberKind::Single);
    PERFO_FUZZ_CHECK(text.has_value());
    sys::StringInput in(*text + " ");
    sys::Result<double> back = design::ReadNumber(in, design::NumberKind::Single);
    PERFO_FUZZ_CHECK(back.has_value());
    v = *back;
  }
  return static_cast<float>(v);
}

// The holes as single-precision pairs, in an order that does not depend on
// the file's; `expected` passes them through the intermediate files first.
std::vector<std::pair<float, float>> Sorted(const std::vector<GeometryRecord>& holes,
                                            bool expected) {
  std::vector<std::pair<float, float>> v;
  for (const GeometryRecord& h : holes) {
    if (expected) {
      v.emplace_back(ThroughIntermediateFiles(h.x), ThroughIntermediateFiles(h.y));
    } else {
      v.emplace_back(static_cast<float>(h.x), static_cast<float>(h.y));
    }
  }
  std::sort(v.begin(), v.end());
  return v;
}

std::string gPrivateDirectory;

void LeavePrivateDirectory() {
  if (::chdir("/") == 0) ::rmdir(gPrivateDirectory.c_str());
}

void EnterPrivateDirectory() {
  if (!gPrivateDirectory.empty()) return;
  const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string dir = std::string(base) + "/perfo-fuzz-sort-XXXXXX";
  PERFO_FUZZ_CHECK(::mkdtemp(dir.data()) != nullptr);
  PERFO_FUZZ_CHECK(::chdir(dir.c_str()) == 0);
  gPrivateDirectory = dir;
  std::atexit(LeavePrivateDirectory);
}

}  // namespace

void PatternSort(const std::uint8_t* data, std::size_t size) {
  EnterPrivateDirectory();
  WriteBytes(layout::kLayoutFileName, data, size);
  const std::string input(reinterpret_cast<const char*>(data), size);
  const Layout before = ReadLayout(input);

  output::SortSummary summary;
  const output::OutputStatus sorted = output::SortPattern(&summary);
  PERFO_FUZZ_CHECK(OnlyTheLayoutFile());
  const std::string after = ReadBytes(layout::kLayoutFileName);
  if (!sorted || !summary.rewritten) {
    PERFO_FUZZ_CHECK(after == input);
    ::unlink(layout::kLayoutFileName);
    return;
  }
  // A rewrite needs the whole file read.
  PERFO_FUZZ_CHECK(before.clean);
  PERFO_FUZZ_CHECK(summary.tubeHoles == static_cast<std::int64_t>(before.holes.size()));
  const Layout once = ReadLayout(after);
  PERFO_FUZZ_CHECK(once.clean);
  PERFO_FUZZ_CHECK(once.others == before.others);
  PERFO_FUZZ_CHECK(once.holes.size() == before.holes.size());
  PERFO_FUZZ_CHECK(Sorted(before.holes, true) == Sorted(once.holes, false));

  // Sorted again: the same hole order.
  const output::OutputStatus again = output::SortPattern(&summary);
  PERFO_FUZZ_CHECK(again.has_value() && summary.rewritten);
  PERFO_FUZZ_CHECK(OnlyTheLayoutFile());
  const Layout twice = ReadLayout(ReadBytes(layout::kLayoutFileName));
  PERFO_FUZZ_CHECK(twice.clean && twice.holes.size() == once.holes.size());
  for (std::size_t i = 0; i < once.holes.size(); ++i) {
    PERFO_FUZZ_CHECK(SameSingle(once.holes[i].x, twice.holes[i].x) &&
                     SameSingle(once.holes[i].y, twice.holes[i].y));
  }
  ::unlink(layout::kLayoutFileName);
}

}  // namespace perfo::fuzz
