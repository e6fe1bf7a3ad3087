#pragma once

// Matches of a costly expression searched for only near the hits of a cheap
// scan, its anchor: every match holds a hit, and the anchor tells how far
// before a hit such a match can begin. The answers are those of a scan of the
// expression over the whole text, at a fraction of its cost when hits are rare.

#include <cstddef>
#include <string_view>

#include "detection/pcre_regex.hpp"

namespace veskor::backend::detection {

struct MatchAnchor {
  // The first hit at or after `from` (a character boundary), or npos.
  std::size_t (*next_hit)(std::string_view text, std::size_t from);
  // The earliest offset at or after `floor` where a match holding the hit at
  // `hit` can begin; it must lie on a character boundary.
  std::size_t (*reach_back)(std::string_view text, std::size_t hit, std::size_t floor);
};

// The same matches, in the same order, as `regex.for_each_match(text, visit)`
// when each of them holds a hit of `anchor` (where that match begins or
// later) and begins no earlier than `anchor.reach_back` answers for every hit
// it holds. `regex` must be made with limited starts.
void for_each_match_near(std::string_view text, const PcreRegex& regex, const MatchAnchor& anchor,
                         const PcreRegex::MatchVisitor& visit);

}  // namespace veskor::backend::detection
