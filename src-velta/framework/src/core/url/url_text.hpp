#pragma once
// UTF-8 text as the URL standard reads it, shared by the URL parser and the
// URL pattern: ill-formed sequences become U+FFFD, one for each maximal
// subpart (the standard's UTF-8 decoder), so both always work on scalar
// values.
#include <string>
#include <string_view>

namespace velta::url_detail {

// The text with every ill-formed sequence replaced by U+FFFD.
std::string to_scalar_values(std::string_view in);

// The text's scalar values, ill-formed sequences decoded as U+FFFD.
std::u32string decode_utf8(std::string_view in);

// Scalar values back to UTF-8.
std::string encode_utf8(std::u32string_view in);

}  // namespace velta::url_detail
