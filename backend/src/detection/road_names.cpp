#include "detection/road_names.hpp"

#include <algorithm>
#include <iterator>
#include <string>

#include "detection/clause_words.hpp"

namespace veskor::backend::detection {

namespace {

// Roads of the German road network named by their class, which a number
// follows (Bundesfernstraßengesetz and the road laws of the states).
constexpr std::string_view kRoadClasses[] = {
    "Bundesstraße", "Bundesstrasse", "Bundesfernstraße", "Landstraße",     "Landstrasse",   "Landesstraße",
    "Landesstrasse", "Kreisstraße",  "Kreisstrasse",     "Staatsstraße",   "Staatsstrasse", "Europastraße",
    "Schnellstraße", "Kraftfahrstraße", "Gemeindeverbindungsstraße", "Umgehungsstraße"};
// What a way or a place is for, before "weg" and "platz": a path by its use
// ("Wanderweg", "Radweg"), a way of doing ("Lösungsweg", "Rechtsweg"), a
// place of a person or a thing ("Arbeitsplatz", "Stellplatz").
constexpr std::string_view kWayUses[] = {
    "Wander", "Rundwander", "Fernwander", "Radwander", "Rad", "Radfern", "Fuß", "Fuss", "Geh", "Reit", "Rund",
    "Lehr", "Pilger", "Spazier", "Wirtschafts", "Forst", "Lösungs", "Rechts", "Bildungs", "Dienst", "Um", "Aus",
    "Irr", "Rück", "Hin", "Lebens", "Werde", "Flucht", "Rettungs", "Lieferungs", "Zahlungs", "Versand"};
constexpr std::string_view kPlaceUses[] = {
    "Arbeits", "Park", "Stell", "Sitz", "Steh", "Spiel", "Ausbildungs", "Studien", "Kita", "Kindergarten", "Bau",
    "Liege", "Camping", "Zelt", "Start", "Lager", "Abstell", "Tabellen", "Therapie", "Pflege", "Büro",
    "Praktikums"};
// The words of a street without a type word that may stand before the name
// ("Auf der Bundesstraße 27").
constexpr std::string_view kLeadWords[] = {"Am", "Im", "Zum", "Zur", "Beim", "An", "Auf", "In", "Hinter", "Unter",
                                           "Vor", "Zu", "der", "dem", "den", "die"};
// The street type words alone, with no name before them ("Platz 3").
constexpr std::string_view kBareTypes[] = {"Straße", "Strasse", "Weg", "Gasse", "Platz", "Allee", "Ring", "Damm",
                                           "Ufer", "Chaussee"};

// `word` is one of `uses` joined to `type` ("Wander" + "weg").
template <std::size_t N>
bool use_with_type(std::string_view word, const std::string_view (&uses)[N], std::string_view type) {
  if (!word.ends_with(type)) return false;
  return is_listed(uses, word.substr(0, word.size() - type.size()));
}

bool is_vowel(char c) { return c == 'a' || c == 'e' || c == 'i' || c == 'o' || c == 'u' || c == 'y'; }

// "Engineering", "Monitoring", "Gathering": letters of ASCII, a vowel before
// the closing "ring". German street names join "ring" to a word's consonant
// ("Kaiserring", "Ostring", "Lindenring").
bool english_ing_form(std::string_view word) {
  if (word.size() < 6 || !word.ends_with("ring") || !is_vowel(word[word.size() - 5])) return false;
  return std::all_of(word.begin(), word.end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

bool is_postcode_digit(char c) { return c >= '0' && c <= '9'; }

// A postcode of four or five digits, after a comma, a blank or a line break
// and an optional "D-" or "A-", soon after the street ("…, 61348 Bad Homburg").
bool postcode_follows(std::string_view text, std::size_t from) {
  std::size_t i = from;
  const std::size_t ceiling = std::min(text.size(), from + 12);
  while (i < ceiling && (text[i] == ',' || text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
    ++i;
  if (i + 2 < text.size() && (text[i] == 'D' || text[i] == 'A' || text[i] == 'L') && text[i + 1] == '-') i += 2;
  std::size_t digits = 0;
  while (i + digits < text.size() && is_postcode_digit(text[i + digits])) ++digits;
  return (digits == 4 || digits == 5) && i + digits < text.size() && text[i + digits] == ' ';
}

}  // namespace

bool names_no_postal_address(std::string_view text, ByteSpan street) {
  // The words before the house number: the last is the name, those before it
  // may only be the preposition and article of a street without a type word.
  const std::string_view surface = text.substr(street.begin, street.end - street.begin);
  std::size_t name_end = surface.size();
  while (name_end > 0 && surface[name_end - 1] != ' ' && surface[name_end - 1] != '\t') --name_end;
  while (name_end > 0 && (surface[name_end - 1] == ' ' || surface[name_end - 1] == '\t')) --name_end;
  std::size_t name_begin = name_end;
  while (name_begin > 0 && surface[name_begin - 1] != ' ' && surface[name_begin - 1] != '\t') --name_begin;
  const std::string_view name = surface.substr(name_begin, name_end - name_begin);
  for (std::size_t at = 0; at < name_begin;) {
    const std::size_t blank = surface.find_first_of(" \t", at);
    if (blank == std::string_view::npos || blank >= name_begin) return false;
    if (blank > at && !is_listed(kLeadWords, surface.substr(at, blank - at))) return false;
    at = blank + 1;
  }
  const bool road_or_part = is_listed(kRoadClasses, name) || is_listed(kBareTypes, name) ||
                            use_with_type(name, kWayUses, "weg") || use_with_type(name, kPlaceUses, "platz") ||
                            english_ing_form(name);
  return road_or_part && !postcode_follows(text, street.end);
}

}  // namespace veskor::backend::detection
