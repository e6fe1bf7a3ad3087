// Fuzzes the plain text and CSV readers (encoding detection, byte order
// marks, UTF-16 without a mark, control characters).
#include <cstddef>
#include <cstdint>

#include "valid_output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::require_valid_output(backend::extraction::extract(bytes, "fuzz.txt", "text/plain", fuzz::fuzz_limits()));
  fuzz::require_valid_output(backend::extraction::extract(bytes, "fuzz.csv", "text/csv", fuzz::fuzz_limits()));
  return 0;
}
