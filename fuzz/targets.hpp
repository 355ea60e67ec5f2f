#pragma once
// The fuzzed entry points. Each takes arbitrary bytes, runs one reader (or
// the whole pattern sort) over them and checks the properties that must hold
// for any input; a broken property aborts with a message. The libFuzzer
// executables call them, and the regression test runs every kept input
// through the same functions in the normal test build.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace perfo::fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

// Number and text items read one after another, the kind of each read
// chosen by the first bytes.
void ItemReaders(const std::uint8_t* data, std::size_t size);
// The 21 values of a data file.
void DataFile(const std::uint8_t* data, std::size_t size);
// Every record of a layout scratch file.
void GeometryReader(const std::uint8_t* data, std::size_t size);
// The pattern sort over a layout scratch file, in a private directory (the
// process's current directory changes to it on the first call).
void PatternSort(const std::uint8_t* data, std::size_t size);
// The DXF drawing, the coordinate listing and the pattern view of a layout
// scratch file (the first byte picks the graphics mode).
void Outputs(const std::uint8_t* data, std::size_t size);

// The side file: parsed, rewritten with what it gave, parsed again.
void SideFile(const std::uint8_t* data, std::size_t size);
// The pass file: parsed, every pass index checked, written and parsed again.
void PassFile(const std::uint8_t* data, std::size_t size);
// The removed-tubes file: parsed, written and parsed again.
void RemovedTubesFile(const std::uint8_t* data, std::size_t size);
// The shop's table files (the drilled hole sizes, the baffle tables): parsed,
// and a table taken answered for any shell, span and tube.
void ShopTables(const std::uint8_t* data, std::size_t size);

struct Target {
  std::string_view name;  // also the folder name under fuzz/corpus and fuzz/regressions
  Entry entry;
};

// Every target with its name.
inline constexpr Target kTargets[] = {
    {"item_readers", ItemReaders},
    {"data_file", DataFile},
    {"geometry_reader", GeometryReader},
    {"pattern_sort", PatternSort},
    {"outputs", Outputs},
    {"side_file", SideFile},
    {"pass_file", PassFile},
    {"removed_tubes", RemovedTubesFile},
    {"shop_tables", ShopTables},
};

// Whether a value read back from its printed form is the value printed, to
// the digits the form keeps: 16 significant digits for a double and 7 for a
// single do not always name one binary value, so a value may come back one
// unit of its last printed digit away (1.0000000000000004E34 prints as
// 1D+34, which reads back as 9.9999999999999995E33).
inline bool SameToPrintedDigits(double printed, double readBack, bool single) {
  const double scale = std::fmax(std::fabs(printed), std::fabs(readBack));
  const double tolerance = single ? 1.5e-6 : 1.5e-15;
  return std::fabs(printed - readBack) <= scale * tolerance + 1e-300;
}

// Reports a broken property and aborts (a crash to the fuzzer, a failed
// test to CTest).
[[noreturn]] void Broken(const char* what);

}  // namespace perfo::fuzz

#define PERFO_FUZZ_CHECK(condition)                      \
  do {                                                   \
    if (!(condition)) ::perfo::fuzz::Broken(#condition); \
  } while (false)
