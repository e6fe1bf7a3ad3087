#pragma once

// A fast hash for short words (FNV-1a), for the gazetteer's word tables.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace veskor::backend::detection::gazetteer {

struct WordHash {
  std::size_t operator()(std::string_view word) const noexcept {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : word) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 1099511628211ull;
    }
    return static_cast<std::size_t>(hash ^ (hash >> 29));
  }
};

}  // namespace veskor::backend::detection::gazetteer
