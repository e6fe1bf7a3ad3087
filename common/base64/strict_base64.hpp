#pragma once
// Canonical standard base64 (RFC 4648 alphabet, "=" padding required, unused
// bits zero, nothing else accepted, no white space).
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace veskor {

std::optional<std::vector<std::uint8_t>> decode_strict_base64(std::string_view text);

}  // namespace veskor
