// Repairs the text readers hand on: invalid UTF-8 and control characters.
#include "extraction/readable_text.hpp"

#include <glib.h>

#include "util/utf8.hpp"

namespace veskor::backend::extraction {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Without NUL (never part of a character) and with U+FFFD for invalid bytes.
std::string valid_utf8(std::string_view text) {
  std::string bytes;
  // NULs are removed first, and a copy is made only when one occurs; `text` then views the local
  // buffer, which lives until the function returns.
  if (text.find('\0') != std::string_view::npos) {
    bytes.reserve(text.size());
    for (char c : text) {
      if (c != '\0') bytes += c;
    }
    text = bytes;
  }
  // Valid text is copied as it is; otherwise g_utf8_make_valid replaces each invalid sequence with
  // U+FFFD.
  if (util::is_valid_utf8(text)) return std::string(text);
  gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out = fixed ? fixed : "";
  g_free(fixed);
  return out;
}

bool kept_control(unsigned char c) { return c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

}  // namespace

std::string readable_text(std::string_view text) {
  std::string in = valid_utf8(text);
  // A first scan decides; when nothing needs replacing, the second pass and its copy are skipped.
  bool clean = true;
  for (unsigned char c : in) {
    if ((c < 0x20 && !kept_control(c)) || c == 0x7F) {
      clean = false;
      break;
    }
  }
  if (clean) return in;
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) {
    if (c == '\v') out += ' ';
    else if ((c < 0x20 && !kept_control(c)) || c == 0x7F) out += kReplacement;
    else out += static_cast<char>(c);
  }
  return out;
}

std::size_t unreadable_characters(std::string_view text) {
  std::size_t count = 0;
  // Counted at the first byte of each character: a C1 control is encoded as C2 80 to C2 9F, and
  // U+FFFD as three bytes matched at its first.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 && !kept_control(c)) || c == 0x7F) ++count;
    else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F) ++count;  // C1
    else if (text.substr(i, 3) == kReplacement) ++count;
  }
  return count;
}

}  // namespace veskor::backend::extraction
