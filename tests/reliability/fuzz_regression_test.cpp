// Every input kept under fuzz/regressions/<target>/ (inputs that once broke
// something) and every seed under fuzz/corpus/<target>/, run through the
// same entry points as the fuzz targets, in the normal build and under the
// sanitizer preset. A broken property aborts the test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "targets.hpp"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(std::string_view folder, std::string_view target) {
  std::vector<fs::path> inputs;
  const fs::path dir = fs::path(PERFO_FUZZ_DIR) / folder / target;
  if (!fs::is_directory(dir)) return inputs;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') inputs.push_back(e.path());
  }
  return inputs;
}

void RunAll(std::string_view folder) {
  for (const perfo::fuzz::Target& t : perfo::fuzz::kTargets) {
    for (const fs::path& input : InputsOf(folder, t.name)) {
      SCOPED_TRACE(input.string());
      std::ifstream f(input, std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
      ASSERT_TRUE(f.good() || f.eof());
      t.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
  }
}

TEST(FuzzRegressions, KeptInputsHoldEveryProperty) { RunAll("regressions"); }

TEST(FuzzRegressions, SeedInputsHoldEveryProperty) {
  // Seeds are files the program itself wrote; each target must have some.
  for (const perfo::fuzz::Target& t : perfo::fuzz::kTargets) {
    SCOPED_TRACE(std::string(t.name));
    EXPECT_FALSE(InputsOf("corpus", t.name).empty());
  }
  RunAll("corpus");
}

TEST(FuzzRegressions, EmptyAndTinyInputs) {
  const std::string tiny[] = {"",   " ",  ",", "\r", "\n", "\x1a",    "\"",
                              "&H", "&O", "-", "E",  "1D", "\r\n\r\n"};
  for (const perfo::fuzz::Target& t : perfo::fuzz::kTargets) {
    for (const std::string& bytes : tiny) {
      SCOPED_TRACE(std::string(t.name) + " on \"" + bytes + "\"");
      t.entry(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
  }
}

}  // namespace
