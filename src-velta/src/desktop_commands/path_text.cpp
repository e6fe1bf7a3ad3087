/*
 * Converts raw path bytes to valid UTF-8 by copying each well-formed sequence and emitting one
 * U+FFFD for a byte that cannot start a sequence or for each truncated or broken one.
 */
#include "desktop_commands/path_text.hpp"

namespace veskor {

std::string lossy_utf8(std::string_view in) {
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto lead = static_cast<unsigned char>(in[i]);
    if (lead <= 0x7F) {
      out += char(lead);
      ++i;
      continue;
    }
    std::size_t needed = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      needed = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      needed = 2;
      // The narrowed second-byte ranges reject overlong forms (E0, F0), surrogates (ED) and values
      // above U+10FFFF (F4).
      if (lead == 0xE0) lower = 0xA0;
      if (lead == 0xED) upper = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      needed = 3;
      if (lead == 0xF0) lower = 0x90;
      if (lead == 0xF4) upper = 0x8F;
    } else {
      out += replacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    for (std::size_t seen = 0; seen < needed && j < in.size(); ++seen, ++j) {
      const auto next = static_cast<unsigned char>(in[j]);
      if (next < lower || next > upper) break;
      lower = 0x80;
      upper = 0xBF;
    }
    if (j - i == needed + 1)
      out.append(in.substr(i, j - i));
    else
      out += replacement;
    // Resuming at the first bad continuation byte lets it start a new sequence: E2 82 41 gives one
    // U+FFFD, then "A".
    i = j;
  }
  return out;
}

}  // namespace veskor
