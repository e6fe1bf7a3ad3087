#pragma once
// An export's content: canonical standard base64 (RFC 4648 alphabet, "="
// padding required, unused bits zero, nothing else accepted), decoded from
// the text in place into one buffer of the decoded size.
#include <cstdint>
#include <string_view>
#include <variant>
#include <vector>

namespace veskor {

enum class PayloadError { NotBase64, TooLarge };

// Every byte is checked against the alphabet before anything is allocated; a
// valid text whose decoded length is over `limit` is TooLarge.
std::variant<std::vector<std::uint8_t>, PayloadError> decode_export_payload(std::string_view text,
                                                                           std::uint64_t limit);

}  // namespace veskor
