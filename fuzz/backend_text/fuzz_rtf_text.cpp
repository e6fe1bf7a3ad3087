// Fuzzes the RTF reader, directly and behind the compressed-RTF decoder that
// Outlook messages keep their bodies in.
#include <cstddef>
#include <cstdint>
#include <string>

#include "extraction/compressed_rtf.hpp"
#include "valid_output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::require_valid_output(backend::extraction::extract(bytes, "fuzz.rtf", "application/rtf", fuzz::fuzz_limits()));
  if (auto rtf = backend::extraction::decompress_rtf(bytes, 1u << 20)) {
    fuzz::require_valid_output(backend::extraction::extract(*rtf, "fuzz.rtf", "application/rtf", fuzz::fuzz_limits()));
  }
  return 0;
}
