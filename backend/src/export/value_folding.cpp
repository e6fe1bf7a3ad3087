/*
 * Folds characters for the value search and shapes folded text into the quick form.
 * folded_character applies compatibility decomposition and then case folding, leaving symbols and
 * the placeholder mark alone; Folder serves code points below U+0800 from one shared table and
 * caches the rest per instance. The tables ascii_quick and quick_pieces precompute what
 * each_quick_byte emits per character, and text_quick_form collects that output with source
 * offsets.
 */
#include "export/value_folding.hpp"

namespace veskor::backend::exporting {

namespace {

// The characters folded once for all: ASCII and the two-byte UTF-8 range
// (Latin, Greek, Cyrillic, ...; also every byte that is no valid UTF-8 and
// reads as Latin-1).
constexpr char32_t kFoldedOnce = 0x800;

void append_code_point(std::string& out, char32_t c) {
  char buffer[8];
  // g_unichar_to_utf8 writes at most six bytes, so eight suffice.
  const int length = g_unichar_to_utf8(static_cast<gunichar>(c), buffer);
  out.append(buffer, static_cast<std::size_t>(length));
}

const std::vector<std::string>& folded_once() {
  // Built on first use; static local initialization runs once even across threads.
  static const std::vector<std::string> table = [] {
    std::vector<std::string> folded(kFoldedOnce);
    for (char32_t c = 0; c < kFoldedOnce; ++c) folded[c] = folded_character(c);
    return folded;
  }();
  return table;
}

}  // namespace

std::string folded_character(char32_t c) {
  if (c < 0x80) return std::string(1, g_ascii_tolower(static_cast<char>(c)));
  std::string utf8;
  if (c == kPlaceholderMark || is_symbol(c)) {
    append_code_point(utf8, c);
    return utf8;
  }
  gunichar parts[G_UNICHAR_MAX_DECOMPOSITION_LENGTH];
  // TRUE asks for compatibility decomposition, so a ligature such as "ﬁ" becomes "fi"; a character
  // without a decomposition gives itself.
  const gsize n = g_unichar_fully_decompose(static_cast<gunichar>(c), TRUE, parts, G_UNICHAR_MAX_DECOMPOSITION_LENGTH);
  std::string decomposed;
  for (gsize k = 0; k < n; ++k) append_code_point(decomposed, parts[k]);
  // The casefolded copy is newly allocated and freed right after copying.
  gchar* folded = g_utf8_casefold(decomposed.data(), static_cast<gssize>(decomposed.size()));
  utf8 = folded;
  g_free(folded);
  return utf8;
}

const std::string& Folder::operator()(char32_t c) {
  if (c < kFoldedOnce) return folded_once()[c];
  auto known = cache_.find(c);
  if (known != cache_.end()) return known->second;
  // References into an unordered_map survive rehashing, so earlier returned strings stay valid
  // while this Folder lives.
  return cache_.emplace(c, folded_character(c)).first->second;
}

std::string quick_form(std::string_view folded) {
  std::string out;
  for (std::size_t i = 0; i < folded.size(); ++i) {
    // Separators add nothing: "a-b__c" gives "abc".
    if (const std::size_t skip = quick_separator_at(folded, i)) {
      i += skip - 1;
      continue;
    }
    const char c = folded[i];
    // Leading spaces and repeats are skipped and trailing ones trimmed below: " a  b " gives "a
    // b".
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

namespace quick_form_detail {

const std::array<std::int16_t, 128>& ascii_quick() {
  static const std::array<std::int16_t, 128> table = [] {
    std::array<std::int16_t, 128> quick{};
    for (int byte = 0; byte < 128; ++byte) {
      const char c = static_cast<char>(byte);
      // Non-negative entries are the lower-cased byte; the two negative codes mark a space or a
      // dropped separator.
      if (g_ascii_isspace(c)) quick[byte] = kSpace;
      else if (c == '_' || c == '-' || c == '.') quick[byte] = kNothing;
      else quick[byte] = static_cast<std::int16_t>(static_cast<unsigned char>(g_ascii_tolower(c)));
    }
    return quick;
  }();
  return table;
}

const std::vector<std::string>& quick_pieces() {
  static const std::vector<std::string> table = [] {
    std::vector<std::string> pieces(kQuickPieces);
    for (char32_t c = 0; c < kQuickPieces; ++c) {
      // The soft hyphen keeps an empty piece, so it adds nothing.
      if (c == 0x00AD) continue;
      // White space becomes a single " " that each_quick_byte joins with neighbouring spaces.
      if (c < 0x80 ? g_ascii_isspace(static_cast<char>(c)) : is_space(c)) {
        pieces[c] = " ";
        continue;
      }
      const std::string folded = folded_character(c);
      for (std::size_t k = 0; k < folded.size(); ++k) {
        if (const std::size_t skip = quick_separator_at(folded, k)) {
          k += skip - 1;
          continue;
        }
        pieces[c].push_back(folded[k]);
      }
    }
    return pieces;
  }();
  return table;
}

}  // namespace quick_form_detail

std::string text_quick_form(std::string_view text, std::vector<std::uint32_t>& at) {
  std::string out;
  out.reserve(text.size());
  at.reserve(text.size());
  // put always answers true, so the whole text is read and `at` gets one source offset per output
  // byte.
  each_quick_byte(text, [&](char c, std::size_t source) {
    out.push_back(c);
    at.push_back(static_cast<std::uint32_t>(source));
    return true;
  });
  return out;
}

}  // namespace veskor::backend::exporting
