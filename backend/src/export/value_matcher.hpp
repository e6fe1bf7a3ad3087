#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/pattern_set.hpp"
#include "export/text_spans.hpp"

// The one search for original values that every check of an exported file
// and every rewrite of a file's strings share, so that what a check would
// find is what gets rewritten.
//
// Text and values are compared folded: compatibility forms decomposed
// (symbols such as "™" kept), case folded, soft hyphens dropped, every run of
// white space one space. A value is found
// - as a word: standing apart from its neighbours (a letter at an end runs
//   on only into a letter, surfaces/surface_edges.hpp);
// - joined: inside one token of the text (letters joined by "_", "-", "."
//   or a change of case, as in addresses, paths and names of things, never
//   across the white space of running text: "give us a small" holds no
//   "USA"), with spaces, "_", "-" and "." taken out of both sides
//   ("Anna Zimtschnecke" in "annazimtschnecke", "Anna_Zimtschnecke",
//   "ANNA-ZIMTSCHNECKE"), where each of its ends meets the end of a word, a
//   separator taken out, a change from a lower-case to an upper-case letter
//   ("AnnaZimtschnecke") or another value found so ("annazimtschnecke" for
//   the parts "Anna" and "Zimtschnecke"); only a value of at least
//   kMinJoinedLength letters or digits is found joined, shorter ones only as
//   words, so "Li" is not found in "Lima" nor "Kim" in "skimming";
// - in a script written without spaces (Chinese, Japanese, Thai, ...):
//   anywhere inside a run of that script, for a value of at least
//   kMinRunLength characters.
// Placeholders ("[PERSON_1]") are not searched: "Person" is not found in one.
namespace veskor::backend::exporting {

inline constexpr std::size_t kMinJoinedLength = 3;
inline constexpr std::size_t kMinRunLength = 2;

class ValueMatcher {
 public:
  // Each value with what takes its place; values without a letter or digit
  // name nothing and are not searched.
  explicit ValueMatcher(const std::vector<SurfaceReplacement>& values);
  // Values that are only searched for.
  explicit ValueMatcher(const std::vector<std::string>& values);

  bool empty() const { return keys_.empty(); }

  // Where the values stand in the text as it is written (nothing decoded),
  // each span with its value's placeholder; non-overlapping, earlier and
  // then longer first.
  std::vector<ByteSpan> find(std::string_view text) const;

  // Whether a value stands in the text as it is written or in any form it
  // decodes to (decoded_forms).
  bool found_in(std::string_view text) const;

 private:
  struct Key {
    std::string word;    // folded
    std::string joined;  // folded, separators taken out
    // The joined and the word form as the quick look reads them (without
    // separators, runs of spaces as one): where the value stands joined,
    // the quick form of the text holds `quick`; where it stands as a word,
    // `spaced`.
    std::string quick, spaced;
    std::size_t length = 0;  // letters and digits
    bool run_script = false;  // begins or ends in a script written without spaces
    std::string placeholder;
  };

  void add(std::string_view value, std::string placeholder);
  void index_forms();
  bool found_as_written(std::string_view text) const;
  // False only where no value can stand: a quick look that folds the text
  // as the search does and finds no value's quick form in it.
  bool could_hold(std::string_view text) const;
  // The same look, with the places (bytes) in the text where a value may
  // stand: each value found stands over one of them. Nothing for a text
  // too long to place.
  std::optional<std::vector<std::size_t>> candidate_places(std::string_view text) const;

  std::vector<Key> keys_;
  // Every key's `spaced` and `quick` form, looked for in one reading of a
  // text's quick form.
  PatternSet forms_;
  // A key whose quick form is empty: every text may hold it.
  bool any_text_may_hold_ = false;
};

}  // namespace veskor::backend::exporting
