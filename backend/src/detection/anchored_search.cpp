#include "detection/anchored_search.hpp"

#include <algorithm>
#include <vector>

#include "detection/text_steps.hpp"

namespace veskor::backend::detection {

void for_each_match_near(std::string_view text, const PcreRegex& regex, const MatchAnchor& anchor,
                         const PcreRegex::MatchVisitor& visit) {
  std::vector<ByteSpan> groups(regex.group_count());
  std::size_t position = 0;
  while (position < text.size()) {
    // The first hit at or after `position`: a match that begins before it
    // holds it, one that begins after it holds a later hit.
    const std::size_t at = anchor.next_hit(text, position);
    if (at == std::string_view::npos) break;
    const std::size_t from = std::max(position, anchor.reach_back(text, at, position));
    switch (regex.first_match(text, from, at, groups.data())) {
      case PcreRegex::Search::none:
        position = next_character(text, at);
        break;
      case PcreRegex::Search::too_costly:
        position = after_this_word(text, from);
        break;
      case PcreRegex::Search::found: {
        const ByteSpan whole = groups[0];
        visit(groups.data(), groups.size());
        position = whole.end > whole.begin ? whole.end : next_character(text, whole.end);
        break;
      }
    }
  }
}

}  // namespace veskor::backend::detection
