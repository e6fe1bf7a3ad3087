// The built-in expressions searched only near their anchors must find, on any
// text, exactly what a scan of the whole text finds.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "detection/anchored_search.hpp"
#include "detection/pattern_catalog.hpp"
#include "util/utf8.hpp"
#include "../../backend/tests/support/match_spans.hpp"

namespace {

using namespace veskor::backend::detection;
using veskor::backend::testing::match_spans;

// Pairs a built-in pattern that has an anchor with its own compiled expression; pattern points
// into the list builtin_patterns() returns.
struct Anchored {
  const BuiltinPattern* pattern;
  std::unique_ptr<PcreRegex> regex;
};

const std::vector<Anchored>& anchored_patterns() {
  // Built once, on the first call, and reused for every later input; patterns with a null anchor
  // are left out.
  static const std::vector<Anchored> list = [] {
    std::vector<Anchored> out;
    for (const BuiltinPattern& pattern : builtin_patterns()) {
      if (pattern.anchor != nullptr) out.push_back({&pattern, std::make_unique<PcreRegex>(pattern.expression, true)});
    }
    return out;
  }();
  return list;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!veskor::backend::util::is_valid_utf8(text)) return 0;
  for (const Anchored& anchored : anchored_patterns()) {
    // The same compiled expression runs twice, once limited by the anchor and once with nullptr
    // over the whole text; any difference in the spans found aborts.
    if (match_spans(*anchored.regex, text, anchored.pattern->anchor) != match_spans(*anchored.regex, text, nullptr)) {
      std::abort();
    }
  }
  return 0;
}
