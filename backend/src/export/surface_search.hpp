#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veskor::backend::exporting {

// Text as the quality check compares it: compatibility forms folded (NFKC),
// case folded, soft hyphens dropped, every run of white space one space.
// Invalid UTF-8 is read as Latin-1 first.
std::string searchable(std::string_view text);

// How often a searchable surface stands in a searchable text as a whole word
// (no letter or digit glued to an end that is itself a letter or digit).
std::size_t count_whole_words(std::string_view text, std::string_view surface);

}  // namespace veskor::backend::exporting
