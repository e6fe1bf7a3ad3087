#include "detection/gazetteer/name_lists.hpp"

#include <algorithm>
#include <string>

#include "detection/gazetteer/embedded_lists.hpp"

namespace veskor::backend::detection::gazetteer {

namespace {

std::size_t line_count(std::string_view text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

// Calls `entry(name, letter)` for each "<name>\t<letter>" line.
template <typename Entry>
void for_each_line(std::string_view text, Entry entry) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const std::size_t tab = line.find('\t');
    if (tab == 0 || tab == std::string_view::npos || tab + 1 >= line.size()) continue;
    entry(line.substr(0, tab), line[tab + 1]);
  }
}

// Calls `entry(name, mark)` for each "<name>\t<mark>" line.
template <typename Entry>
void for_each_entry(std::string_view text, Entry entry) {
  for_each_line(text, [&](std::string_view name, char letter) {
    entry(name, letter == 'w' ? Mark::common_word : Mark::plain);
  });
}

// Inserts each "<word>\t<letter>" line whose letter is one of `letters`,
// with the letter itself as its mark.
void for_each_letter(std::string_view text, std::string_view letters, WordTable& table) {
  for_each_line(text, [&](std::string_view word, char letter) {
    if (letters.find(letter) != std::string_view::npos) table.insert(word, static_cast<Mark>(letter));
  });
}

}  // namespace

namespace {

constexpr std::size_t kEndingKeys = std::size_t{1} << 16;

// Offices whose masculine form the lexicon keeps as a common noun ("Rat" is
// a council, "Meister" and "Führer" family names), with their cases; as the
// last part of a compound they name an office ("Regierungsrat",
// "Bürgermeister", "Geschäftsführer").
constexpr std::string_view kOfficeHeads[] = {"Rat",      "Rates",   "Rats",    "Räte",    "Räten",  "Meister",
                                             "Meisters", "Meistern", "Führer", "Führers", "Führern"};

}  // namespace

std::size_t NameLists::ending_key(std::string_view word) {
  std::size_t key = 0;
  for (std::size_t at = word.size() - 3; at < word.size(); ++at) {
    auto c = static_cast<unsigned char>(word[at]);
    if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    if (c == 0x84 || c == 0x96 || c == 0x9C) c = static_cast<unsigned char>(c + 0x20);  // "Ä" "Ö" "Ü" as "ä" "ö" "ü"
    key = key * 131 + c;
  }
  return key % kEndingKeys;
}

NameLists::NameLists(std::string_view given, std::string_view family, std::string_view places,
                     std::string_view common_words, std::string_view given_name_sex,
                     std::string_view german_nouns)
    : given_(given, line_count(given)),
      family_(family, line_count(family)),
      places_(places, line_count(places)),
      long_place_starts_(places, line_count(places) / 4),
      common_words_(common_words, line_count(common_words)),
      sexes_(given_name_sex, line_count(given_name_sex)),
      nouns_(german_nouns, line_count(german_nouns)) {
  for_each_entry(given, [&](std::string_view name, Mark mark) { given_.insert(name, mark); });
  for_each_entry(family, [&](std::string_view name, Mark mark) { family_.insert(name, mark); });
  for_each_entry(common_words, [&](std::string_view word, Mark mark) { common_words_.insert(word, mark); });
  // "<name>\t<f|m>" and "<form>\t<r|n>": kept as the letter itself.
  for_each_letter(given_name_sex, "fm", sexes_);
  role_endings_.assign(kEndingKeys, false);
  for_each_line(german_nouns, [&](std::string_view word, char letter) {
    if (letter != 'r' && letter != 'n') return;
    nouns_.insert(word, static_cast<Mark>(letter));
    if (letter == 'r' && word.size() >= 3) role_endings_[ending_key(word)] = true;
  });
  for (const std::string_view head : kOfficeHeads) role_endings_[ending_key(head)] = true;
  for_each_entry(places, [&](std::string_view name, Mark mark) {
    places_.insert(name, mark);
    const std::size_t space = name.find(' ');
    if (space != std::string_view::npos) long_place_starts_.insert(name.substr(0, space), Mark::plain);
  });
}

namespace {

// "ä" "ö" "ü" are C3 A4, B6, BC in UTF-8; "Ä" "Ö" "Ü" C3 84, 96, 9C.
bool is_lower_umlaut(std::string_view word, std::size_t at) {
  return word[at] == '\xC3' && at + 1 < word.size() &&
         (word[at + 1] == '\xA4' || word[at + 1] == '\xB6' || word[at + 1] == '\xBC');
}

// One of the offices of kOfficeHeads.
bool is_office_head(std::string_view part) {
  for (std::string_view head : kOfficeHeads) {
    if (part == head) return true;
  }
  return false;
}

// A participle or an adjective used as a noun ("Vorsitzende",
// "Bevollmächtigte", "Sachverständige", "Angestellte"): its stem before the
// ending "e" or "en" ends like a present participle ("-nd"), a past
// participle ("-t" after "be-", "ge-", "ver-" or "er-", or with "ge" inside)
// or an adjective in "-ig".
bool adjectival_form(std::string_view word) {
  std::string_view stem = word;
  if (stem.ends_with("en")) stem.remove_suffix(2);
  else if (stem.ends_with("e")) stem.remove_suffix(1);
  else return false;
  if (stem.size() < 5) return false;
  if (stem.ends_with("nd") || stem.ends_with("ig")) return true;
  if (!stem.ends_with("t")) return false;
  for (std::string_view prefix : {"Be", "Ge", "Ver", "Er", "Ent"}) {
    if (stem.starts_with(prefix)) return true;
  }
  return stem.find("ge", 2) != std::string_view::npos;
}

}  // namespace

bool NameLists::role_part(std::string_view part, bool whole) const {
  if (static_cast<char>(nouns_.find(part)) == 'r') return true;
  if (!whole && is_office_head(part)) return true;
  // A feminine form the lexicon lacks ("Rätin", "Kämmerin"): the masculine
  // form, its umlaut undone, names the office.
  for (std::string_view ending : {"innen", "in"}) {
    if (part.size() < ending.size() + 3 || !part.ends_with(ending)) continue;
    std::string masculine(part.substr(0, part.size() - ending.size()));
    for (std::size_t at = 0; at + 1 < masculine.size(); ++at) {
      if (!is_lower_umlaut(masculine, at)) continue;
      const char plain = masculine[at + 1] == '\xA4' ? 'a' : masculine[at + 1] == '\xB6' ? 'o' : 'u';
      masculine.replace(at, 2, 1, plain);
      break;
    }
    if (static_cast<char>(nouns_.find(masculine)) == 'r' || (!whole && is_office_head(masculine))) return true;
  }
  return false;
}

bool NameLists::role_noun(std::string_view word) const {
  // A noun starts with a capital ("Ä", "Ö", "Ü" are C3 84, 96, 9C): most
  // words asked about are none, and cost no lookup.
  const bool capital = !word.empty() && ((word[0] >= 'A' && word[0] <= 'Z') ||
                                         (word[0] == '\xC3' && word.size() > 1 &&
                                          (word[1] == '\x84' || word[1] == '\x96' || word[1] == '\x9C')));
  if (!capital) return false;
  if (role_part(word, true)) return true;
  // A noun made from a participle or an adjective, in the lexicon as written
  // or, for the masculine "-er", by its form in "-e" ("Bevollmächtigter").
  bool by_form = adjectival_form(word) && german_noun(word);
  if (!by_form && word.ends_with("er")) {
    const std::string_view in_e = word.substr(0, word.size() - 1);
    by_form = adjectival_form(in_e) && german_noun(in_e);
  }
  if (!by_form) by_form = compound_role(word);
  // A family name is no office ("Meister", "Baumeister").
  return by_form && family_.find(word) == Mark::none;
}

bool NameLists::compound_role(std::string_view word) const {
  // A compound, in the lexicon as a noun or not: its last part, of five
  // bytes or more or an office the lexicon keeps apart ("-rat"), capitalised.
  // A compound the lexicon lacks may end in a shorter office ("Oberarzt",
  // "Gastwirt"); one it knows as no office keeps its word ("Metropole").
  constexpr std::size_t kShortestPart = 3;
  constexpr std::size_t kShortestWord = 6;
  if (word.size() < kShortestWord) return false;
  // The last part ends where the word does; a feminine form in "-in" is
  // asked by its masculine one.
  if (!word.ends_with("in") && !word.ends_with("innen") && !role_endings_[ending_key(word)]) return false;
  const std::size_t shortest_office = german_noun(word) ? 5 : 4;
  std::string part;
  for (std::size_t at = 3; at + kShortestPart <= word.size(); ++at) {
    const char c = word[at];
    if (c >= 'a' && c <= 'z') {
      part.assign(1, static_cast<char>(c - 'a' + 'A'));
      part.append(word.substr(at + 1));
    } else if (is_lower_umlaut(word, at)) {
      // "ä" "ö" "ü" to "Ä" "Ö" "Ü": the second byte less 0x20.
      part.assign(1, c);
      part += static_cast<char>(word[at + 1] - 0x20);
      part.append(word.substr(at + 2));
    } else {
      continue;
    }
    if (part.size() < shortest_office && !is_office_head(part)) continue;
    if (role_part(part, false)) return true;
  }
  return false;
}

Mark NameLists::family(std::string_view word) const {
  const Mark mark = family_.find(word);
  // A German noun keeps its dots: "Kläger" is no "Klager".
  if (mark != Mark::none || word.find('\xC3') == std::string_view::npos || german_noun(word)) return mark;
  std::string plain;
  plain.reserve(word.size());
  for (std::size_t i = 0; i < word.size(); ++i) {
    // "ä" "ö" "ü" "Ä" "Ö" "Ü" are C3 A4, B6, BC, 84, 96, 9C in UTF-8.
    const char next = i + 1 < word.size() ? word[i + 1] : '\0';
    const char* letter = nullptr;
    if (word[i] == '\xC3') {
      switch (next) {
        case '\xA4': letter = "a"; break;
        case '\xB6': letter = "o"; break;
        case '\xBC': letter = "u"; break;
        case '\x84': letter = "A"; break;
        case '\x96': letter = "O"; break;
        case '\x9C': letter = "U"; break;
        default: break;
      }
    }
    if (letter != nullptr) {
      plain += letter;
      ++i;
    } else {
      plain += word[i];
    }
  }
  return plain.size() == word.size() ? Mark::none : family_.find(plain);
}

const NameLists& name_lists() {
  static const NameLists lists(embedded_given_names(), embedded_family_names(), embedded_places(),
                               embedded_common_words(), embedded_given_name_sex(), embedded_german_nouns());
  return lists;
}

}  // namespace veskor::backend::detection::gazetteer
