// The libFuzzer entry of one target; PERFO_FUZZ_ENTRY names its function.
#include "targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  perfo::fuzz::PERFO_FUZZ_ENTRY(data, size);
  return 0;
}
