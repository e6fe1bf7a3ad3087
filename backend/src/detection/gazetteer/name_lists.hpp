#pragma once

// Hash lookups into the embedded given-name, family-name and place lists.

#include <string_view>
#include <vector>
#include <unordered_set>

#include "detection/gazetteer/word_hash.hpp"
#include "detection/gazetteer/word_table.hpp"

namespace veskor::backend::detection::gazetteer {

// How a list knows a word: not at all, as a plain name, or as a name that is
// also a common word (which needs more evidence around it).
enum class Mark : char { none = 0, plain = 's', common_word = 'w' };

class NameLists {
 public:
  // Parses "<name>\t<mark>" lines; the tables point into the given texts.
  NameLists(std::string_view given, std::string_view family, std::string_view places,
            std::string_view common_words, std::string_view given_name_sex = {},
            std::string_view german_nouns = {});

  Mark given(std::string_view word) const { return given_.find(word); }
  // A family name with "ä", "ö" or "ü" is found as written or, where the
  // list holds it only as the census writes it, without the dots
  // ("Brandstätter" as "Brandstatter"), unless it is a German noun.
  Mark family(std::string_view word) const;
  Mark place(std::string_view name) const { return places_.find(name); }
  // A capitalised common word that is no name ("Network", "Verwaltung").
  bool common_word(std::string_view word) const { return common_words_.find(word) != Mark::none; }
  // Whether some place name of several words starts with this word.
  bool starts_long_place(std::string_view word) const { return long_place_starts_.find(word) != Mark::none; }
  // The sex a given name is borne by: 'f', 'm', or 0 when the lists cannot
  // tell (a name of both, or one they do not know).
  char given_name_sex(std::string_view word) const { return static_cast<char>(sexes_.find(word)); }
  // A form of a German noun ("Zeit", "Rückfragen"), a role noun among them.
  bool german_noun(std::string_view word) const { return nouns_.find(word) != Mark::none; }
  // A noun for a person's office or role, which stands after a salutation
  // like a title ("Herr Direktor", "Frau Kollegin", "Herr Vorsitzender"),
  // also as the last part of a compound the lexicon lacks
  // ("Oberbürgermeisterin", "Vizepräsident").
  // By its form: a compound whose last part is an office ("Regierungsrat",
  // "Ministerialrätin", "Abteilungsleiterin"), a feminine form in "-in" of
  // one, and a noun made from a participle or an adjective ("Beigeordnete",
  // "Bevollmächtigter"); no word of the family-name list.
  bool role_noun(std::string_view word) const;

 private:
  // `part` names an office as a word of its own (`whole`) or as the last
  // part of a compound.
  bool role_part(std::string_view part, bool whole) const;
  // Whether a last part of the compound `word` names an office.
  bool compound_role(std::string_view word) const;
  // The last three bytes of a word, case folded, as an index of role_endings_.
  static std::size_t ending_key(std::string_view word);

  // Which endings of three bytes some office noun has (a few other endings
  // share a bit): a compound that ends otherwise, and not in "-in", is asked
  // no further.
  std::vector<bool> role_endings_;

  WordTable given_;
  WordTable family_;
  WordTable places_;
  WordTable long_place_starts_;
  WordTable common_words_;
  WordTable sexes_;  // the table's mark holds the letter 'f' or 'm'
  WordTable nouns_;  // the table's mark holds the letter 'r' or 'n'
};

// The lists compiled into the program, parsed on first use.
const NameLists& name_lists();

}  // namespace veskor::backend::detection::gazetteer
