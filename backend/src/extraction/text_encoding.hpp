#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend::extraction {

// Converts bytes in the named character set to UTF-8; nullopt when the set is
// unknown or the bytes are not valid in it.
std::optional<std::string> convert_to_utf8(std::string_view bytes, const std::string& charset);

// Bytes of a code page that writes a character in one or two bytes (CP932,
// CP936, CP949, CP950) as UTF-8, a character at a time: a pair the page does
// not define becomes one U+FFFD, as does a lead byte whose second byte is
// missing or below 0x40 (that byte, a space or digit, is read on its own).
// Nullopt when the page is unknown.
std::optional<std::string> convert_double_byte_to_utf8(std::string_view bytes, const std::string& charset);

// Text of unknown encoding as UTF-8: a byte order mark decides (and is
// dropped), valid UTF-8 stays as it is, otherwise the encoding is guessed from
// the bytes. Nullopt for bytes that are no text in any guessed encoding.
std::optional<std::string> decode_text_to_utf8(std::string_view bytes);

// Line breaks as "\n" only (CR LF and lone CR both become LF).
std::string normalize_line_breaks(std::string_view text);

}  // namespace veskor::backend::extraction
