// Feeds arbitrary text to the processing log's date-time filter reader and
// checks that whatever it accepts comes out in the one stored form.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "processing_log/filter_time.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string value(reinterpret_cast<const char*>(data), size);
  const auto normalized = veskor::backend::processing_log::normalized_filter_time(value);
  if (normalized) {
    // "YYYY-MM-DDTHH:MM:SSZ", and reading it again answers itself.
    if (normalized->size() != 20 || (*normalized)[10] != 'T' || normalized->back() != 'Z') std::abort();
    if (veskor::backend::processing_log::normalized_filter_time(*normalized) != normalized) std::abort();
  }
  return 0;
}
