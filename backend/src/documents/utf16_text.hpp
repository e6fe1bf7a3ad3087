#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend::documents {

// The number of UTF-16 code units of valid UTF-8 text.
std::int64_t utf16_length(std::string_view text);

// The part of valid UTF-8 `text` between UTF-16 offsets [start, end), or
// nothing when the range is empty, reversed, beyond the text or splits a
// surrogate pair.
std::optional<std::string> utf16_slice(std::string_view text, std::int64_t start, std::int64_t end);

}  // namespace veskor::backend::documents
