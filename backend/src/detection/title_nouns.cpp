#include "detection/title_nouns.hpp"

#include <algorithm>
#include <iterator>

#include "detection/clause_words.hpp"

namespace veskor::backend::detection {

namespace {

// The endings of German nouns derived from verbs and adjectives, with their plurals.
// ("-tion" is English too, where "Conservation Trust" may name a body.)
constexpr std::string_view kNounEndings[] = {"ung",    "ungen",  "heit",     "heiten", "keit",
                                             "keiten", "schaft", "schaften", "ität",   "itäten"};
// Documents, requests and the parts of a letter that head a title.
constexpr std::string_view kDocumentNouns[] = {
    "Antrag", "Anträge", "Bescheid", "Schreiben", "Brief", "Anfrage", "Widerspruch", "Beleg", "Belege", "Nachweis",
    "Formular", "Protokoll", "Vertrag", "Unterlagen", "Auszug", "Hinweis", "Notiz", "Kopie", "Akte", "Info",
    "Betreff", "Kontakt", "Rückfrage", "Termin", "Nachricht", "Mail", "Vorlage", "Liste", "Übersicht", "Entwurf"};

}  // namespace

bool is_title_noun(std::string_view word) {
  if (word.size() < 4 || !((word[0] >= 'A' && word[0] <= 'Z') || static_cast<unsigned char>(word[0]) == 0xC3))
    return false;
  if (is_listed(kDocumentNouns, word)) return true;
  return std::any_of(std::begin(kNounEndings), std::end(kNounEndings), [&](std::string_view ending) {
    return word.size() > ending.size() + 2 && word.ends_with(ending);
  });
}

}  // namespace veskor::backend::detection
