#pragma once

#include <string>

namespace veskor::backend::util {

// A random UUID (version 4) in its lower-case hyphenated text form.
std::string random_uuid();

// `count` random bytes as lower-case hexadecimal digits (2 per byte).
std::string random_hex(std::size_t byte_count);

}  // namespace veskor::backend::util
