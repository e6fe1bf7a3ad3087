#include "anonymization/person_identity.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "anonymization/surface.hpp"
#include "detection/gazetteer/family_first_names.hpp"
#include "detection/gazetteer/name_lists.hpp"
#include "surfaces/person_words.hpp"

namespace veskor::backend::anonymization {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The words of a surface, split at white space, commas kept apart as ",".
std::vector<std::string> words_of(std::string_view surface) {
  std::vector<std::string> words;
  std::string word;
  auto flush = [&] {
    if (!word.empty()) words.push_back(std::move(word));
    word.clear();
  };
  for (const char c : surface) {
    if (is_blank(c)) {
      flush();
    } else if (c == ',' || c == ';') {
      flush();
      words.emplace_back(",");
    } else {
      word += c;
    }
  }
  flush();
  return words;
}

bool is_title(std::string_view folded) { return surfaces::is_name_title(folded); }

bool is_particle(std::string_view folded) { return surfaces::is_name_particle(folded); }

// A word folded to lower case, without the period of an abbreviation or an initial.
std::string folded(std::string word) {
  while (!word.empty() && word.back() == '.') word.pop_back();
  return normalize_surface(word);
}

// The bytes of the first character of a word (ASCII or UTF-8).
std::size_t first_letter_size(std::string_view word) {
  const auto lead = static_cast<unsigned char>(word[0]);
  return std::min(word.size(), std::size_t{lead < 0x80 ? 1u : lead < 0xE0 ? 2u : lead < 0xF0 ? 3u : 4u});
}

// One letter (a byte of ASCII or one UTF-8 character) is an initial.
bool is_initial(std::string_view folded_word) {
  return !folded_word.empty() && folded_word.size() == first_letter_size(folded_word);
}

// "B.R." and "C.G": initials written together are the initials "B." and "R."
// as a name written with spaces has them. A word of one letter, or one
// whose pieces between periods are longer ("Dipl.-Ing."), stays whole.
void split_joined_initials(std::vector<std::string>& written) {
  std::vector<std::string> split;
  split.reserve(written.size());
  for (std::string& word : written) {
    std::vector<std::string> pieces;
    std::size_t at = 0;
    bool initials = true;
    while (at < word.size() && initials) {
      const std::size_t dot = word.find('.', at);
      const std::size_t piece_end = dot == std::string::npos ? word.size() : dot;
      const std::string_view piece = std::string_view(word).substr(at, piece_end - at);
      initials = !piece.empty() && piece.size() == first_letter_size(piece) &&
                 (static_cast<unsigned char>(piece[0]) >= 0x80 || std::isalpha(static_cast<unsigned char>(piece[0])));
      pieces.push_back(std::string(piece) + (dot == std::string::npos ? "" : "."));
      at = dot == std::string::npos ? word.size() : dot + 1;
    }
    if (initials && pieces.size() > 1) {
      for (std::string& piece : pieces) split.push_back(std::move(piece));
    } else {
      split.push_back(std::move(word));
    }
  }
  written = std::move(split);
}

std::string first_letter(std::string_view folded_word) {
  if (folded_word.empty()) return {};
  return std::string(folded_word.substr(0, first_letter_size(folded_word)));
}

// 'm' for a salutation of a man, 'f' for one of a woman, 'x' for "Mx",
// which names no sex and so none of theirs, else 0.
char salutation_gender(std::string_view folded_word) {
  static constexpr std::array<std::string_view, 4> kMan = {"herr", "herrn", "mr", "sir"};
  static constexpr std::array<std::string_view, 6> kWoman = {"frau", "mrs", "ms", "miss", "fräulein", "dame"};
  if (std::find(kMan.begin(), kMan.end(), folded_word) != kMan.end()) return 'm';
  if (std::find(kWoman.begin(), kWoman.end(), folded_word) != kWoman.end()) return 'f';
  if (folded_word == "mx") return 'x';
  return 0;
}

// The salutation among the words just before `at` in `text` ("Frau Dr. ",
// "Herr Direktor " before a name), looking past titles and office nouns; 0
// when there is none.
char salutation_before(std::string_view text, std::size_t at) {
  constexpr std::size_t kLongestWord = 16;
  for (int words = 0; words < 3; ++words) {
    while (at > 0 && is_blank(text[at - 1])) --at;
    std::size_t from = at;
    while (from > 0 && !is_blank(text[from - 1]) && at - from < kLongestWord) --from;
    if (from == at || (from > 0 && !is_blank(text[from - 1]))) return 0;
    // An opening bracket or quotation mark before it: "(Frau Becker)".
    std::size_t letters = from;
    while (letters < at && (text[letters] == '(' || text[letters] == '"' || text[letters] == '\'')) ++letters;
    const std::string_view written = text.substr(letters, at - letters);
    const std::string word = folded(std::string(written));
    if (const char gender = salutation_gender(word)) return gender;
    // "Frau Dr.", "Herr Direktor": titles and office nouns between.
    if (!is_title(word) && !detection::gazetteer::name_lists().role_noun(written)) return 0;
    at = from;
  }
  return 0;
}

bool same_person(const PersonName& a, const PersonName& b) { return a.family == b.family && a.given == b.given; }

// The family name without its particles, which a mention may leave out or
// write ("Stolberg", "zu Stolberg" of "Friedrich zu Stolberg").
std::string family_core(const std::string& family) {
  std::size_t at = 0;
  while (true) {
    const std::size_t blank = family.find(' ', at);
    if (blank == std::string::npos || !is_particle(std::string_view(family).substr(at, blank - at))) break;
    at = blank + 1;
  }
  return family.substr(at);
}

// Whether the initials and given names of a mention fit a whole name: each
// written out given name equal, each initial the first letter of its given name.
bool fits(const PersonName& mention, const PersonName& whole) {
  if (family_core(mention.family) != family_core(whole.family)) return false;
  if (mention.given.size() > whole.given.size()) return false;
  for (std::size_t i = 0; i < mention.given.size(); ++i) {
    const std::string& part = mention.given[i];
    if (is_initial(part) ? first_letter(whole.given[i]) != part : whole.given[i] != part) return false;
  }
  return true;
}

// The sex the lists give a given name as written ("Maria", "Hans-Peter" by its first part).
char given_name_sex(std::string_view word) {
  while (!word.empty() && word.back() == '.') word.remove_suffix(1);
  const auto& lists = detection::gazetteer::name_lists();
  if (const char sex = lists.given_name_sex(word)) return sex;
  const std::size_t dash = word.find('-');
  return dash == std::string_view::npos ? 0 : lists.given_name_sex(word.substr(0, dash));
}

// The salutation written in a name's surface ("Frau Dr. Schröder") or just
// before it in `text`: 'm', 'f' or 0.
char salutation_of(std::string_view text, std::size_t begin, std::size_t end) {
  for (const std::string& word : words_of(text.substr(begin, end - begin))) {
    const std::string folded_word = folded(word);
    if (const char gender = salutation_gender(folded_word)) return gender;
    if (!is_title(folded_word)) break;
  }
  return salutation_before(text, begin);
}

}  // namespace

std::optional<PersonName> parse_person_name(std::string_view surface) {
  std::vector<std::string> words;
  std::vector<std::string> written = words_of(surface);  // as written, for the lists
  split_joined_initials(written);
  for (std::string& word : written) words.push_back(word == "," ? word : folded(word));
  // "di" in lower case is a particle ("di Stefano"), "DI" a title.
  auto lower_particle = [&] { return is_particle(words.front()) && written.front() == words.front(); };
  while (!words.empty() && ((is_title(words.front()) && !lower_particle()) || words.front() == ",")) {
    words.erase(words.begin());
    written.erase(written.begin());
  }
  while (!words.empty() && words.back() == ",") {
    words.pop_back();
    written.pop_back();
  }
  if (words.empty()) return std::nullopt;
  PersonName name;
  // "Nguyen Van An": the family name first, without a comma.
  if (std::find(words.begin(), words.end(), std::string(",")) == words.end()) {
    std::vector<std::string_view> parts(written.begin(), written.end());
    if (detection::gazetteer::reads_family_first(parts)) {
      name.family = words.front();
      name.given.assign(words.begin() + 1, words.end());
      name.whole = true;
      name.sex = 0;  // the lists hold Western given names: "Van", "An" tell nothing
      return name;
    }
  }
  auto join = [](auto begin, auto end) {
    std::string joined;
    for (auto it = begin; it != end; ++it) joined += (joined.empty() ? "" : " ") + *it;
    return joined;
  };
  const auto comma = std::find(words.begin(), words.end(), std::string(","));
  if (comma != words.end()) {
    // Family name first: "Allison, Timothy B."
    name.family = join(words.begin(), comma);
    for (auto it = comma + 1; it != words.end() && *it != ","; ++it) {
      if (is_title(*it)) continue;
      name.given.push_back(*it);
      if (name.sex == 0) name.sex = given_name_sex(written[static_cast<std::size_t>(it - words.begin())]);
    }
  } else {
    // The family name is the last word with the particles before it ("von
    // der Leyen", "zu Stolberg" alone); a capitalised first word the lists
    // know as a given name stays one ("Van Morrison").
    std::size_t family_from = words.size() - 1;
    while (family_from > 0 && is_particle(words[family_from - 1])) {
      if (family_from == 1 && written[0] != words[0] &&
          detection::gazetteer::name_lists().given(written[0]) != detection::gazetteer::Mark::none) {
        break;
      }
      --family_from;
    }
    name.family = join(words.begin() + static_cast<std::ptrdiff_t>(family_from), words.end());
    for (std::size_t i = 0; i < family_from; ++i) {
      if (is_title(words[i])) continue;
      name.given.push_back(words[i]);
      if (name.sex == 0) name.sex = given_name_sex(written[i]);
    }
  }
  if (name.family.empty() || is_initial(name.family)) return std::nullopt;
  name.whole = std::any_of(name.given.begin(), name.given.end(), [](const std::string& g) { return !is_initial(g); });
  return name;
}

std::optional<std::string> PersonIdentities::bearer_of_given_name(const std::string& given) const {
  const Known* bearer = nullptr;
  for (const auto& [family, people] : known_) {
    for (const Known& known : people) {
      if (known.name.given.empty() || known.name.given.front() != given) continue;
      if (bearer != nullptr && !same_person(bearer->name, known.name)) return std::nullopt;  // two people bear it
      if (bearer == nullptr) bearer = &known;
    }
  }
  if (bearer == nullptr) return std::nullopt;
  return bearer->surface;
}

char salutation_sex(std::string_view text, std::size_t begin, std::size_t end) {
  return salutation_of(text, begin, end);
}

void PersonIdentities::add_known(std::string_view surface) {
  if (std::optional<PersonName> name = parse_person_name(surface)) remember(surface, *name);
}

namespace {

// Initials and family name, however the initials are spaced: "b r\x1fdonald".
std::string initials_form(const PersonName& name) {
  std::string form;
  for (const std::string& given : name.given) form += given + ' ';
  return form + '\x1f' + family_core(name.family);
}

}  // namespace

void PersonIdentities::remember(std::string_view surface, const PersonName& name) {
  if (name.whole) {
    known_[family_core(name.family)].push_back(Known{std::string(surface), name});
  } else if (!name.given.empty()) {
    initials_.try_emplace(initials_form(name), surface);
  }
}

void PersonIdentities::add_mention(std::string_view text, std::size_t begin, std::size_t end) {
  const std::string_view surface = text.substr(begin, end - begin);
  const std::optional<PersonName> name = parse_person_name(surface);
  if (!name) return;
  remember(surface, *name);
  const char gender = salutation_of(text, begin, end);
  if (gender == 0) return;
  auto [seen, fresh] = salutations_.try_emplace(family_core(name->family), gender);
  if (!fresh && seen->second != gender) seen->second = 'b';
}

std::optional<std::string> PersonIdentities::whole_name_of(std::string_view surface) const {
  return whole_name_of(surface, 0);
}

std::optional<std::string> PersonIdentities::whole_name_of(std::string_view text, std::size_t begin,
                                                           std::size_t end) const {
  return whole_name_of(text.substr(begin, end - begin), salutation_of(text, begin, end));
}

std::optional<std::string> PersonIdentities::whole_name_of(std::string_view surface, char salutation) const {
  const std::optional<PersonName> name = parse_person_name(surface);
  if (!name) return std::nullopt;
  if (std::optional<std::string> whole = whole_name_of(surface, *name, salutation)) return whole;
  // No whole name: "B. R. Donald" is the "B.R. Donald" met first.
  if (name->whole || name->given.empty()) return std::nullopt;
  const auto first = initials_.find(initials_form(*name));
  if (first == initials_.end() || normalize_surface(first->second) == normalize_surface(surface)) return std::nullopt;
  return first->second;
}

std::optional<std::string> PersonIdentities::whole_name_of(std::string_view surface, const PersonName& parsed,
                                                           char salutation) const {
  const PersonName* name = &parsed;
  const std::string core = family_core(name->family);
  if (name->given.empty() && salutation == 0) {
    const auto seen = salutations_.find(core);
    if (seen != salutations_.end() && seen->second == 'b') {
      return std::nullopt;  // "Herr Schröder" and "Frau Schröder": which one a bare "Schröder" is is unknown
    }
  }
  const auto family = known_.find(core);
  if (family == known_.end()) {
    // A word alone without a salutation may be a given name ("Hallo Almut,");
    // after one it is a family name ("Herr Thomas").
    if (name->given.empty() && salutation == 0) return bearer_of_given_name(name->family);
    return std::nullopt;
  }
  const std::string key = normalize_surface(surface);
  if (name->whole) {
    // The same given and family names in another order or spacing: the first surface known.
    for (const Known& known : family->second) {
      if (same_person(known.name, *name)) {
        if (normalize_surface(known.surface) == key) return std::nullopt;
        return known.surface;
      }
    }
    return std::nullopt;
  }
  // The people the mention fits: by its initials, and by its salutation where
  // the given names tell a person's sex. One of the salutation's sex among
  // people of the other sex is that one; one of unknown sex beside them
  // leaves it open.
  // With "Frau" and "Herr" met before one family name, a salutation names
  // only a person whose given name is of its sex.
  const auto met = salutations_.find(core);
  const bool both_met = met != salutations_.end() && met->second == 'b';
  const Known* match = nullptr;
  const Known* open = nullptr;
  bool several = false;
  for (const Known& known : family->second) {
    if (!fits(*name, known.name)) continue;
    if (salutation != 0 && known.name.sex != 0 && known.name.sex != salutation) continue;
    const Known*& slot = salutation != 0 && known.name.sex == salutation ? match : open;
    if (slot != nullptr && !same_person(slot->name, known.name)) several = true;
    if (slot == nullptr) slot = &known;
  }
  if (several) return std::nullopt;  // two people fit
  if (match != nullptr && open != nullptr) return std::nullopt;
  if (salutation != 0 && both_met && match == nullptr) return std::nullopt;
  const Known* chosen = match != nullptr ? match : open;
  if (chosen == nullptr) return std::nullopt;
  return chosen->surface;
}

}  // namespace veskor::backend::anonymization
