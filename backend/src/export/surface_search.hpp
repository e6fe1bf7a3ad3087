#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veskor::backend::exporting {

// Text as the quality check compares it: compatibility forms folded (NFKC,
// symbols such as "™" kept as they are), case folded, soft hyphens dropped,
// every run of white space one space.
// Invalid UTF-8 is read as Latin-1 first.
std::string searchable(std::string_view text);

// How often a searchable surface stands in a searchable text apart from its
// neighbours (a letter at an end of it runs on only into a letter, so
// "müller2" holds "müller" but "annabelle" does not hold "anna").
std::size_t count_whole_words(std::string_view text, std::string_view surface);

}  // namespace veskor::backend::exporting
