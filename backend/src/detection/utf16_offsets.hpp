#pragma once

#include <cstddef>
#include <string_view>

namespace veskor::backend::detection {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool is_valid_utf8(std::string_view text);

// Turns byte offsets of UTF-8 text into UTF-16 code-unit offsets, the unit the
// web page counts in. Walks forward from the last answer, so asking in rising
// order costs one pass over the text; asking backwards restarts from 0.
class Utf16Offsets {
 public:
  explicit Utf16Offsets(std::string_view text) : text_(text) {}

  // `byte_offset` must lie on a character boundary, at most the text size.
  std::size_t at(std::size_t byte_offset);

 private:
  std::string_view text_;
  std::size_t byte_ = 0;
  std::size_t units_ = 0;
};

}  // namespace veskor::backend::detection
