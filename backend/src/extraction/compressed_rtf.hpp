#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend::extraction {

// Unpacks the compressed RTF body of an Outlook message (the "LZFu" scheme,
// or "MELA" for a stored, uncompressed body). Nullopt for a damaged stream or
// one that would unpack to more than max_output bytes.
std::optional<std::string> decompress_rtf(std::string_view stream, std::size_t max_output);

}  // namespace veskor::backend::extraction
