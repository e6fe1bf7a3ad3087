#pragma once

#include <string>
#include <string_view>

namespace veskor::backend::extraction {

// Text as it may leave a reader: valid UTF-8 (every invalid byte becomes
// U+FFFD), without NUL, a vertical tab as a space, and every other C0
// control but tab, line feed, carriage return and form feed (and DEL) as
// U+FFFD, so that an export of the text can always be read back as text.
std::string readable_text(std::string_view text);

// Control characters of `text` (C0 but tab, line breaks and form feed, DEL,
// C1) and U+FFFD: what a reader could not make text of.
std::size_t unreadable_characters(std::string_view text);

}  // namespace veskor::backend::extraction
