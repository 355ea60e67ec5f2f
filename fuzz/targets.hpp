#pragma once
// The fuzzed entry points. Each takes arbitrary bytes, runs one reader (or
// the whole pattern sort) over them and checks the properties that must hold
// for any input; a broken property aborts with a message. The libFuzzer
// executables call them, and the regression test runs every kept input
// through the same functions in the normal test build.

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

struct Target {
  std::string_view name;  // also the folder name under fuzz/corpus and fuzz/regressions
  Entry entry;
};

// Every target with its name.
inline constexpr Target kTargets[] = {
    {"item_readers", ItemReaders},
    {"data_file", DataFile},
    {"geometry_reader", GeometryReader},
};

// Reports a broken property and aborts (a crash to the fuzzer, a failed
// test to CTest).
[[noreturn]] void Broken(const char* what);

}  // namespace perfo::fuzz

#define PERFO_FUZZ_CHECK(condition) \
  do {                              \
    if (!(condition)) ::perfo::fuzz::Broken(#condition); \
  } while (false)
