/*
 * Splits a person's name as written into the words that identify them on their own, and picks the
 * family name from those words. It also finds where a run-together name steps from a lower-case
 * letter to an upper-case one. person_name_parts feeds person_family_name, and case_breaks feeds
 * broken_at_case_changes. Titles and particles are compared in folded form, so callers pass words
 * already folded.
 */
#include "surfaces/person_words.hpp"

#include <glib.h>

#include <algorithm>
#include <array>

#include "surfaces/surface_occurrences.hpp"

namespace veskor::backend::surfaces {

bool is_name_title(std::string_view folded_word) {
  // Exact matches only: the caller strips the trailing period, but inner periods such as
  // "dipl.-ing" stay part of the word.
  static constexpr std::array<std::string_view, 29> kTitles = {
      "herr", "herrn", "frau", "mr", "mrs", "ms", "miss", "mx", "dr", "prof", "sir", "dame", "fräulein", "dres",
      "ing", "dipl", "dipl.-ing", "mag", "mag.a", "mmag", "di", "ddr", "dr.-ing", "univ.-prof", "priv.-doz", "med",
      "jur", "phil", "rer"};
  return std::find(kTitles.begin(), kTitles.end(), folded_word) != kTitles.end();
}

bool is_name_particle(std::string_view folded_word) {
  static constexpr std::array<std::string_view, 14> kParticles = {
      "von", "van", "de", "der", "den", "zu", "da", "di", "del", "la", "le", "vom", "ten", "ter"};
  return std::find(kParticles.begin(), kParticles.end(), folded_word) != kParticles.end();
}

std::vector<std::string> person_name_parts(std::string_view surface) {
  std::vector<std::string> parts;
  if (!g_utf8_validate(surface.data(), static_cast<gssize>(surface.size()), nullptr)) return parts;
  std::string word;
  auto flush = [&] {
    while (!word.empty() && word.back() == '.') word.pop_back();
    const std::string folded = fold_surface(word);
    const bool initial = g_utf8_strlen(word.c_str(), -1) < 2;
    if (!initial && !is_name_title(folded) && !is_name_particle(folded) &&
        std::find(parts.begin(), parts.end(), word) == parts.end()) {
      parts.push_back(word);
    }
    word.clear();
  };
  for (const gchar* p = surface.data(); p < surface.data() + surface.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    if (g_unichar_isspace(c) || c == ',' || c == ';') {
      if (!word.empty()) flush();
    } else {
      word.append(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    }
  }
  if (!word.empty()) flush();
  return parts;
}

std::string person_family_name(std::string_view surface) {
  std::vector<std::string> parts = person_name_parts(surface);
  if (parts.empty()) return {};
  const std::size_t comma = surface.find(',');
  // "Berg, Anna" gives "Berg" from before the comma; "Dr., Anna Berg" has only a title before it
  // and falls back to the last part, "Berg".
  if (comma != std::string_view::npos && !person_name_parts(surface.substr(0, comma)).empty()) {
    return person_name_parts(surface.substr(0, comma)).back();
  }
  return parts.back();
}

std::vector<std::size_t> case_breaks(std::string_view text) {
  std::vector<std::size_t> breaks;
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return breaks;
  bool after_lower = false;
  for (const gchar* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    // Only a lower-to-upper step counts: "McDonaldSmith" breaks at 2 and 8, while "ABc" breaks
    // nowhere.
    if (after_lower && g_unichar_isupper(c)) breaks.push_back(static_cast<std::size_t>(p - text.data()));
    after_lower = g_unichar_islower(c);
  }
  return breaks;
}

std::string broken_at_case_changes(std::string_view text) {
  std::string out;
  std::size_t at = 0;
  for (const std::size_t cut : case_breaks(text)) {
    out.append(text.substr(at, cut - at));
    out += ' ';
    at = cut;
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace veskor::backend::surfaces
