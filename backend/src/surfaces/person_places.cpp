#include "surfaces/person_places.hpp"

#include <glib.h>

#include <string_view>

#include "detection/gazetteer/learnt_name_cues.hpp"
#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/word_cursor.hpp"
#include "surfaces/js_space.hpp"
#include "surfaces/surface_edges.hpp"

namespace veskor::backend::surfaces {
namespace {

bool is_hyphen(char32_t c) { return c == U'-' || c == U'\u2010' || c == U'\u2011'; }

bool is_alpha_letter(char32_t c) { return c != 0 && g_unichar_isalpha(c); }

// The next character of `text` from `at` and the byte after it; 0 at the end
// or on invalid UTF-8.
char32_t next_char(std::string_view text, std::size_t& at) {
  if (at >= text.size()) return 0;
  const char32_t c = char_at(text, at);
  if (c == 0) return 0;
  at = static_cast<std::size_t>(g_utf8_next_char(text.data() + at) - text.data());
  return c;
}

// Whether the text and the surface read the same, character for character,
// a run of white space in one matching a run in the other.
bool same_case(std::string_view written, std::string_view surface) {
  std::size_t i = 0;
  std::size_t j = 0;
  auto skip_space = [](std::string_view s, std::size_t& at) {
    bool skipped = false;
    while (at < s.size()) {
      std::size_t next = at;
      const char32_t c = next_char(s, next);
      if (c == 0 || !is_js_space(c)) break;
      at = next;
      skipped = true;
    }
    return skipped;
  };
  skip_space(written, i);
  skip_space(surface, j);
  while (i < written.size() && j < surface.size()) {
    if (skip_space(written, i) != skip_space(surface, j)) return false;
    if (i >= written.size() || j >= surface.size()) break;
    const char32_t a = next_char(written, i);
    const char32_t b = next_char(surface, j);
    if (a == 0 || a != b) return false;
  }
  skip_space(written, i);
  skip_space(surface, j);
  return i == written.size() && j == surface.size();
}

// Set in capitals throughout ("WINTER" in a letterhead): no letter in lower case.
bool in_capitals(std::string_view written) {
  std::size_t at = 0;
  while (at < written.size()) {
    const char32_t c = next_char(written, at);
    if (c == 0 || g_unichar_islower(c)) return false;
  }
  return true;
}

// "Willy-Brandt-Allee", "Brandt-Straße": a hyphen joins the place to a letter.
bool in_compound(std::string_view text, std::size_t begin, std::size_t end) {
  const char32_t before = char_before(text, begin);
  if (is_hyphen(before)) {
    std::size_t hyphen = begin;
    do --hyphen;
    while (hyphen > 0 && (static_cast<unsigned char>(text[hyphen]) & 0xC0) == 0x80);
    if (is_alpha_letter(char_before(text, hyphen))) return true;
  }
  std::size_t after = end;
  if (is_hyphen(next_char(text, after)) && is_alpha_letter(char_at(text, after))) return true;
  return false;
}

// A mark glued to the name, as an author line sets its affiliations and
// notes ("Müller²", "Weber†", "¹Nowak", "Lee_3"): no letter, no white space
// and none of the marks that end or join words in running text.
bool is_glued_mark(char32_t c) {
  if (c == 0 || is_alpha_letter(c) || is_js_space(c)) return false;
  static constexpr std::u32string_view kRunningText =
      U",.;:!?()[]{}\"'-/\u2013\u2014\u2026\u00ab\u00bb\u201c\u201d\u201e\u2018\u2019";
  return kRunningText.find(c) == std::u32string_view::npos;
}

}  // namespace

bool names_the_person(std::string_view text, std::size_t begin, std::size_t end, std::string_view surface) {
  if (begin >= end || end > text.size()) return false;
  if (in_compound(text, begin, end)) return false;
  namespace gazetteer = detection::gazetteer;
  gazetteer::WordCursor words(text, begin);
  const std::optional<gazetteer::Word> word = words.next();
  // A name of several words tells its person by itself, in any case
  // ("max mustermann" in an address line).
  if (!word || word->begin != begin || word->end != end) return true;
  // One word only as written, or set in capitals: "winter" is no "Winter".
  const std::string_view written = text.substr(begin, end - begin);
  if (!same_case(written, surface) && !in_capitals(written)) return false;
  const gazetteer::NameLists& lists = gazetteer::name_lists();
  std::string_view name = surface;
  while (!name.empty() && (name.front() == ' ' || name.front() == '\n' || name.front() == '\t')) name.remove_prefix(1);
  while (!name.empty() && (name.back() == ' ' || name.back() == '\n' || name.back() == '\t')) name.remove_suffix(1);
  if (!gazetteer::needs_person_cue(lists, name)) return true;
  if (is_glued_mark(char_at(text, end)) || is_glued_mark(char_before(text, begin))) return true;
  return gazetteer::person_cue_around(text, lists, gazetteer::word_before(text, begin), *word, end, false);
}

}  // namespace veskor::backend::surfaces
