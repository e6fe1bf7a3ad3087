#pragma once

// Steps through UTF-8 text for the matchers: to the next character, or past
// the word at an offset (where a scan goes on after a start that cost too much).

#include <cstddef>
#include <string_view>

namespace veskor::backend::detection {

// The offset after the UTF-8 character at `position`.
inline std::size_t next_character(std::string_view text, std::size_t position) {
  ++position;
  while (position < text.size() && (static_cast<unsigned char>(text[position]) & 0xC0) == 0x80) ++position;
  return position;
}

// The offset after the run of non-space characters at `position` and the
// spaces after it.
inline std::size_t after_this_word(std::string_view text, std::size_t position) {
  auto space = [&](std::size_t at) {
    const char c = text[at];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
  };
  std::size_t at = position;
  while (at < text.size() && !space(at)) ++at;
  while (at < text.size() && space(at)) ++at;
  return at > position ? at : position + 1;
}

}  // namespace veskor::backend::detection
