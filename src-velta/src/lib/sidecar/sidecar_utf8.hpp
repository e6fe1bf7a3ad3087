// UTF-8 checks for what the backend and the system tools write: strict
// validation (NUL is a valid character) and lossy decoding that replaces each
// ill-formed sequence with U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace veskor {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8 text, each maximal ill-formed subsequence replaced by
// one U+FFFD.
std::string lossy_utf8_text(std::string_view bytes);

}  // namespace veskor
