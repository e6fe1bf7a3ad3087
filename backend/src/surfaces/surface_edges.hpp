#pragma once

#include <cstddef>
#include <string_view>

// Where a surface found in a text ends as a value of its own. A surface that
// begins or ends with a letter runs on only into another letter: "Anna" is not
// found inside "Annabelle", but "Foroutan1*", "Müller²" and "Schmidt®" hold the
// names. A surface that begins or ends with a digit runs on into a letter or
// digit ("12" is not inside "123" or "12b"). Other characters glue to nothing.
// Text is UTF-8; what is not valid reads as no character at all.
namespace veskor::backend::surfaces {

// Whether `neighbour`, standing next to a surface's outer character `edge`,
// belongs to the same word as it.
bool glued(char32_t edge, char32_t neighbour);

// The character that ends at byte `offset` of `text`, or starts there; 0 when
// there is none or it is not valid UTF-8.
char32_t char_before(std::string_view text, std::size_t offset);
char32_t char_at(std::string_view text, std::size_t offset);

// Whether the bytes [begin, end) of `text` (on character boundaries, begin <
// end) stand apart from what surrounds them.
bool stands_apart(std::string_view text, std::size_t begin, std::size_t end);

}  // namespace veskor::backend::surfaces
