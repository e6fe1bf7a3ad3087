#include "export/pdf/hidden_marks.hpp"

#include <cctype>

namespace veskor::backend::exporting {
namespace {

constexpr std::size_t kMaxTag = 512;

// The length of the invisible character at `i` (UTF-8), 0 when there is none.
std::size_t invisible_at(std::string_view s, std::size_t i) {
  const auto at = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0u; };
  const unsigned a = at(0), b = at(1), c = at(2);
  if (a == 0x1B) return 1;                                   // a stray escape
  if (a == 0xC2 && b == 0xAD) return 2;                      // soft hyphen
  if (a == 0xCD && b == 0x8F) return 2;                      // combining grapheme joiner
  if (a == 0xD8 && b == 0x9C) return 2;                      // Arabic letter mark
  if (a == 0xE1 && b == 0xA0 && c == 0x8E) return 3;         // Mongolian vowel separator
  if (a == 0xE2 && b == 0x80 && ((c >= 0x8B && c <= 0x8F) || (c >= 0xAA && c <= 0xAE))) return 3;  // zero width, bidi
  if (a == 0xE2 && b == 0x81 && ((c >= 0xA0 && c <= 0xA4) || (c >= 0xA6 && c <= 0xAF))) return 3;  // joiner, isolates
  if (a == 0xEF && b == 0xBB && c == 0xBF) return 3;         // byte order mark, zero-width no-break space
  return 0;
}

// A UTF-16 language escape: ESC, a language and country code (two ASCII
// letters each, which a UTF-16 text holds as one character each), ESC.
std::size_t language_escape_at(std::string_view s, std::size_t i) {
  if (s[i] != '\x1B') return 0;
  const std::size_t end = s.find('\x1B', i + 1);
  if (end == std::string_view::npos || end - i < 2 || end - i > 13) return 0;
  return end + 1 - i;
}

bool starts(std::string_view s, std::size_t i, std::string_view with) { return s.substr(i, with.size()) == with; }

// A tag at `i` ("<span ...>", "</p>", "<br/>", "<?pi?>"): its length, or 0.
std::size_t tag_at(std::string_view s, std::size_t i) {
  if (s[i] != '<' || i + 1 >= s.size()) return 0;
  const char next = s[i + 1];
  if (!std::isalpha(static_cast<unsigned char>(next)) && next != '/' && next != '?' && next != '!') return 0;
  for (std::size_t j = i + 1; j < s.size() && j - i < kMaxTag; ++j) {
    if (s[j] == '<') return 0;
    if (s[j] == '>') return j + 1 - i;
  }
  return 0;
}

}  // namespace

std::optional<std::string> without_hidden_marks(std::string_view text, bool tags) {
  bool any = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0x1B || c == '<' || byte == 0xC2 || byte == 0xCD || byte == 0xD8 || byte == 0xE1 || byte == 0xE2 ||
        byte == 0xEF) {
      any = true;
      break;
    }
  }
  if (!any) return std::nullopt;
  const bool markup = tags && (text.find("</") != std::string_view::npos || text.find("/>") != std::string_view::npos);
  std::string out;
  out.reserve(text.size());
  bool changed = false;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t skip = language_escape_at(text, i);
    if (!skip) skip = invisible_at(text, i);
    if (!skip && text[i] == '<') {
      if (starts(text, i, "<!--")) {
        const std::size_t end = text.find("-->", i + 4);
        skip = (end == std::string_view::npos ? text.size() : end + 3) - i;
      } else if (starts(text, i, "<![CDATA[")) {
        skip = 9;
      } else if (markup) {
        skip = tag_at(text, i);
      }
    }
    if (!skip && starts(text, i, "]]>")) skip = 3;
    if (skip) {
      changed = true;
      i += skip;
    } else {
      out += text[i++];
    }
  }
  if (!changed) return std::nullopt;
  return out;
}

}  // namespace veskor::backend::exporting
