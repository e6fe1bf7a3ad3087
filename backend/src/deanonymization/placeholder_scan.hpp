#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace veskor::backend::deanonymization {

// Placeholders as the anonymizer writes them: "[" + label + "_" + number +
// "]", the label starts with an upper-case letter A-Z and goes on with
// upper-case letters and underscores, the number is one or more decimal
// digits ("[PERSON_1]", "[ID_CARD_12]"). Text is scanned from the start for
// the next such form; matches never overlap. All of it is ASCII, so the scan
// works on UTF-8 bytes. The forms a model rewrites them to are found by
// written_placeholder.hpp.

// Where the placeholder that opens with the "[" at `open` ends (one past its
// "]"), or nothing when no placeholder starts there.
std::optional<std::size_t> placeholder_end_at(std::string_view text, std::size_t open);

// Without the brackets: where a bare "PERSON_1" starting at `begin` ends, or
// nothing. Whether it stands as a word of its own is the caller's concern.
std::optional<std::size_t> bare_placeholder_end_at(std::string_view text, std::size_t begin);

// Calls `found(begin, end)` for every placeholder of the text in order.
template <typename Found>
void for_each_placeholder(std::string_view text, Found&& found) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('[', at);
    if (open == std::string_view::npos) return;
    if (const auto end = placeholder_end_at(text, open)) {
      found(open, *end);
      at = *end;
    } else {
      at = open + 1;
    }
  }
}

}  // namespace veskor::backend::deanonymization
