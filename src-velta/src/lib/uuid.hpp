// Random identifiers for tokens and names.
#pragma once

#include <string>

namespace veskor {

// A random UUID, version 4, in its hyphenated lower-case text form (36
// characters), drawn from the kernel's random source. A failing random
// source is unrecoverable: the host panics.
std::string random_uuid_v4();

}  // namespace veskor
