/*
 * Splits CMap text into hex strings, numbers and words in one left-to-right pass. Comments,
 * dictionary brackets, slashes, parentheses and braces only separate tokens, so "/Registry" reads
 * as the word "Registry".
 */
#include "export/pdf/cmap_tokens.hpp"

#include <cctype>

namespace veskor::backend::exporting {

std::vector<CMapToken> cmap_tokens(std::string_view s) {
  std::vector<CMapToken> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    // A comment runs to the end of its line.
    if (c == '%') {
      while (i < s.size() && s[i] != '\n' && s[i] != '\r') ++i;
    } else if (c == '<' && i + 1 < s.size() && s[i + 1] == '<') {
      // "<<" opens a dictionary and makes no token; the matching ">>" is skipped one '>' at a time
      // further down.
      i += 2;
    } else if (c == '<') {
      CMapToken t{CMapToken::Hex, "", 0};
      std::string digits;
      for (++i; i < s.size() && s[i] != '>'; ++i) {
        // Anything other than a hex digit inside the brackets, such as white space, is ignored.
        if (std::isxdigit(static_cast<unsigned char>(s[i]))) digits += s[i];
      }
      // Steps over '>' (or past the end when the string is unterminated).
      ++i;
      // An odd count of digits is padded with a trailing zero: <ABC> becomes the bytes AB C0.
      if (digits.size() % 2) digits += '0';
      for (std::size_t k = 0; k + 1 < digits.size(); k += 2) {
        const unsigned byte = static_cast<unsigned>(std::stoul(digits.substr(k, 2), nullptr, 16));
        t.text += static_cast<char>(byte);
        // Shifting left by one byte per byte leaves only the last four bytes in the 32-bit value.
        t.value = (t.value << 8) | byte;
      }
      out.push_back(std::move(t));
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      CMapToken t{CMapToken::Number, "", 0};
      while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        // Once the value passes 100000000, further digits are consumed but no longer added, so the
        // value cannot overflow.
        if (t.value < 100000000u) t.value = t.value * 10 + static_cast<std::uint32_t>(s[i] - '0');
        ++i;
      }
      out.push_back(std::move(t));
    } else if (c == '[' || c == ']') {
      out.push_back(CMapToken{CMapToken::Word, std::string(1, c), 0});
      ++i;
    } else if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '(' || c == ')' || c == '{' || c == '}' ||
               c == '/') {
      ++i;
    } else {
      CMapToken t{CMapToken::Word, "", 0};
      // A word ends at white space, '<', '/', '[' or '('.
      while (i < s.size() && !std::isspace(static_cast<unsigned char>(s[i])) && s[i] != '<' && s[i] != '/' &&
             s[i] != '[' && s[i] != '(') {
        t.text += s[i++];
      }
      out.push_back(std::move(t));
    }
  }
  return out;
}

}  // namespace veskor::backend::exporting
