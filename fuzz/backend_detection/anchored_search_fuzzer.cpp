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

namespace {

using namespace veskor::backend::detection;

struct Anchored {
  const BuiltinPattern* pattern;
  std::unique_ptr<PcreRegex> regex;
};

const std::vector<Anchored>& anchored_patterns() {
  static const std::vector<Anchored> list = [] {
    std::vector<Anchored> out;
    for (const BuiltinPattern& pattern : builtin_patterns()) {
      if (pattern.anchor != nullptr) out.push_back({&pattern, std::make_unique<PcreRegex>(pattern.expression, true)});
    }
    return out;
  }();
  return list;
}

std::vector<std::pair<std::size_t, std::size_t>> spans(const PcreRegex& regex, std::string_view text,
                                                       const MatchAnchor* anchor) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  auto keep = [&](const ByteSpan* groups, std::size_t) { found.emplace_back(groups[0].begin, groups[0].end); };
  if (anchor != nullptr) for_each_match_near(text, regex, *anchor, keep);
  else regex.for_each_match(text, keep);
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!veskor::backend::util::is_valid_utf8(text)) return 0;
  for (const Anchored& anchored : anchored_patterns()) {
    if (spans(*anchored.regex, text, anchored.pattern->anchor) != spans(*anchored.regex, text, nullptr)) std::abort();
  }
  return 0;
}
