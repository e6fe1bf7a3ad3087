#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend::util {

// The web page counts text in UTF-16 code units; the backend keeps text as
// UTF-8. These helpers translate between the two. They expect valid UTF-8
// (every document text is checked on its way in); on other bytes they stay
// within the text, but their answers mean nothing.

// The number of UTF-16 code units of the text.
std::size_t utf16_length(std::string_view text);

// Turns byte offsets of UTF-8 text into UTF-16 code-unit offsets. Walks
// forward from the last answer, so asking in rising order costs one pass over
// the text; asking backwards restarts from 0.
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

// Turns UTF-16 code-unit offsets into byte offsets of UTF-8 text. Walks
// forward from the last answer like `Utf16Offsets`.
class Utf16ToBytes {
 public:
  explicit Utf16ToBytes(std::string_view text) : text_(text) {}

  // Where a span may begin or end. An offset that falls between the two
  // halves of a surrogate pair is moved to the start of that character
  // (`Round::Down`) or past it (`Round::Up`); one beyond the text gives the
  // text's size.
  enum class Round { Down, Up };
  std::size_t byte_at(std::size_t unit, Round round);

  // The byte offset of exactly `unit`; nothing when it falls between the two
  // halves of a surrogate pair or beyond the text.
  std::optional<std::size_t> exact_byte_at(std::size_t unit);

 private:
  // Moves to the character that starts at or contains `unit`, else to the end.
  void seek(std::size_t unit);

  std::string_view text_;
  std::size_t byte_ = 0;
  std::size_t unit_ = 0;
};

// The part of the text between UTF-16 offsets [start, end), or nothing when
// the range is empty, reversed, beyond the text or splits a surrogate pair.
std::optional<std::string> utf16_slice(std::string_view text, std::int64_t start, std::int64_t end);

}  // namespace veskor::backend::util
