#pragma once

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "detection/anchored_search.hpp"

namespace veskor::backend::testing {

// The byte spans of an expression's matches: searched only near `anchor`, or
// over the whole text when there is none.
inline std::vector<std::pair<std::size_t, std::size_t>> match_spans(const detection::PcreRegex& regex,
                                                                    std::string_view text,
                                                                    const detection::MatchAnchor* anchor) {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  auto keep = [&](const detection::ByteSpan* groups, std::size_t) { found.emplace_back(groups[0].begin, groups[0].end); };
  if (anchor != nullptr) detection::for_each_match_near(text, regex, *anchor, keep);
  else regex.for_each_match(text, keep);
  return found;
}

}  // namespace veskor::backend::testing
