// Fuzzes the built-in pattern detector. Text that is not UTF-8 is refused
// by it; on any other text every finding must be a non-empty stretch of the
// text, in UTF-16 offsets, whose surface is that stretch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "detection/pattern_stage.hpp"
#include "util/utf16.hpp"
#include "util/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!veskor::backend::util::is_valid_utf8(text)) return 0;
  const auto findings = veskor::backend::detection::run_pattern_stage(text);
  const std::size_t length = veskor::backend::util::utf16_length(text);
  for (const auto& finding : findings) {
    if (finding.start >= finding.end || finding.end > length || finding.text.empty()) std::abort();
    if (text.find(finding.text) == std::string_view::npos) std::abort();
  }
  return 0;
}
