#pragma once

#include <cstddef>
#include <string_view>

namespace veskor::backend::anonymization {

// Finds the byte offset in UTF-8 text of a UTF-16 code-unit offset, the unit
// the web page counts in. Walks forward from the last answer, so asking in
// rising order costs one pass; asking backwards restarts from the beginning.
// The text must be valid UTF-8.
class Utf16ToBytes {
 public:
  explicit Utf16ToBytes(std::string_view text) : text_(text) {}

  // Where a span may begin or end. An offset that falls between the two
  // halves of a surrogate pair is moved to the start of that character
  // (`Round::Down`) or past it (`Round::Up`); one beyond the text gives the
  // text's size.
  enum class Round { Down, Up };
  std::size_t byte_at(std::size_t unit, Round round);

  // The number of UTF-16 code units of the whole text.
  static std::size_t length_of(std::string_view text);

 private:
  std::string_view text_;
  std::size_t byte_ = 0;
  std::size_t unit_ = 0;
};

}  // namespace veskor::backend::anonymization
