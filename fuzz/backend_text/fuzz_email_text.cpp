// Fuzzes the e-mail readers: MIME messages (structure, encoded headers and
// parameters, charsets, HTML bodies) and, on the same bytes, Outlook
// messages (compound file, properties, compressed RTF bodies).
#include <cstddef>
#include <cstdint>

#include "valid_output.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace veskor;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::require_valid_output(backend::extraction::extract(bytes, "fuzz.eml", "message/rfc822", fuzz::fuzz_limits()));
  fuzz::require_valid_output(
      backend::extraction::extract(bytes, "fuzz.msg", "application/vnd.ms-outlook", fuzz::fuzz_limits()));
  return 0;
}
