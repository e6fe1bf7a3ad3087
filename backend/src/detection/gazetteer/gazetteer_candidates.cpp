/*
 * Finds people and places by looking words up in the name and place lists, in two passes.
 * add_listed_names walks the words once. At each word not yet covered it tries a signer after a
 * closing formula, a lower-case particle name, or a capitalised person or place, and appends what
 * it finds in text order. add_name_mentions then works on that result, so add_gazetteer_candidates
 * must run the two in this order.
 */
#include "detection/gazetteer/gazetteer_candidates.hpp"

#include <optional>

#include "detection/gazetteer/context_words.hpp"
#include "detection/gazetteer/kept_people.hpp"
#include "detection/gazetteer/name_lists.hpp"
#include "detection/gazetteer/particle_names.hpp"
#include "detection/gazetteer/person_names.hpp"
#include "detection/gazetteer/place_names.hpp"
#include "detection/gazetteer/word_cursor.hpp"

namespace veskor::backend::detection {

void add_gazetteer_candidates(std::string_view text, std::vector<Candidate>& found) {
  add_listed_names(text, found);
  add_name_mentions(text, found);
}

void add_name_mentions(std::string_view text, std::vector<Candidate>& found, unsigned threads,
                       const std::vector<KeptPerson>& kept_people) {
  gazetteer::add_kept_people(text, kept_people, found);
  gazetteer::trim_genitives(text, gazetteer::name_lists(), found);
  gazetteer::add_family_name_mentions(text, gazetteer::name_lists(), found, threads, kept_people);
}

void add_listed_names(std::string_view text, std::vector<Candidate>& found) {
  using namespace gazetteer;
  const NameLists& lists = name_lists();
  WordCursor cursor(text);
  std::optional<Word> before;
  std::size_t covered = 0;  // end of the last name or place found
  ByteSpan signer_span{std::string_view::npos, 0};  // the signer found under a closing formula
  while (const auto word = cursor.next()) {
    // Signers are appended when their closing formula is read, but `covered` jumps past them only
    // once the cursor reaches the first signer, so no word inside the signature is tried again.
    if (word->begin == signer_span.begin) covered = signer_span.end;
    if (word->begin >= covered) {
      // A closing formula ends its line ("Grüßen\n", "regards,\n").
      const char after = word->end < text.size() ? text[word->end] : '\n';
      if ((after == ',' || after == '\n' || after == '\r' || after == '!' || after == '.') &&
          is_closing_word(word->in(text))) {
        std::vector<Candidate> signers = signature_after(text, lists, *word);
        if (!signers.empty()) {
          signer_span = ByteSpan{signers.front().span.begin, signers.back().span.end};
          found.insert(found.end(), signers.begin(), signers.end());
        }
      }
      if (!word->starts_upper && opens_family_name(word->in(text))) {
        // "Herr zu Stolberg": the particles open the name after a salutation.
        if (auto named = particle_name_at(text, lists, *word, before)) {
          covered = named->span.end;
          found.push_back(std::move(*named));
        }
      } else if (word->starts_upper) {
        std::optional<Candidate> candidate = person_at(text, lists, *word, before);
        std::optional<Candidate> place = place_at(text, lists, *word, before);
        // "San Francisco" is a place of two words, not a given and a family name.
        if (place && (!candidate || place->span.end > candidate->span.end ||
                      (place->span.end == candidate->span.end && word->end < place->span.end))) {
          candidate = std::move(place);
        }
        if (candidate) {
          covered = candidate->span.end;
          found.push_back(std::move(*candidate));
        }
      }
    }
    // `before` is set for every word, covered or not, so it is always the word just before in the
    // text.
    before = word;
  }
}

}  // namespace veskor::backend::detection
