#pragma once
// The shape of canonical standard base64 text, checked without decoding: the
// RFC 4648 alphabet only (A-Z, a-z, 0-9, "+", "/"), a length that is a
// multiple of four, "=" only as the last one or two characters, and zero in
// the unused low bits of the last symbol. Any decoder can run after it; it
// does not rely on the decoder to refuse bytes outside the alphabet.
#include <string_view>

namespace veskor {

bool is_canonical_base64(std::string_view text);

}  // namespace veskor
