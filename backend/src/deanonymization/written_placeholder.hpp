#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend::deanonymization {

// A placeholder as a language model may have rewritten it, still inside
// square brackets: any letter case ("[person_1]"), blanks inside the
// brackets or in place of the underscore ("[ PERSON 1 ]"), a hyphen for the
// underscore ("[PERSON-1]"), the Markdown escapes of brackets and underscore
// ("\[PERSON\_1\]"), leading zeros ("[PERSON_01]"). The label is one or more
// runs of ASCII letters, each run followed by separators (underscore, escaped
// underscore, hyphen, blank); the number is one or more decimal digits. A
// wrapper around the brackets ("**[PERSON_1]**") is not part of it.
//
// Or the anonymizer's form with its brackets dropped ("PERSON_1"): a word of
// its own, neither letter, digit, underscore nor non-ASCII character right
// before or after it, so "MY_PERSON_2X" or "PERSON_2_3" hold none.
struct WrittenPlaceholder {
  std::size_t begin = 0;  // the "[" or the backslash escaping it; the bare form's first letter
  std::size_t end = 0;    // one past the "]"; past the bare form's last digit
  // The form the anonymizer writes: "[" + the label's letter runs upper-cased
  // and joined by "_" + "_" + the number without leading zeros + "]".
  std::string key;
  // The label part of the key ("PERSON", "ID_CARD").
  std::size_t label_size = 0;
  // An underscore (plain or escaped) stands before the number, as in the
  // anonymizer's own form.
  bool underscored = false;
  // Written with its brackets; false for the bare form.
  bool bracketed = true;
  std::string_view label() const { return std::string_view(key).substr(1, label_size); }
};

// The written placeholder whose "[" is at `open`, or nothing. `floor` is the
// first byte the placeholder may take: a backslash before the "[" belongs to
// it only at or after `floor`.
std::optional<WrittenPlaceholder> written_placeholder_at(std::string_view text, std::size_t open,
                                                         std::size_t floor = 0);

// The bare placeholder that begins at `begin`, or nothing.
std::optional<WrittenPlaceholder> bare_placeholder_at(std::string_view text, std::size_t begin);

// The first written placeholder, bracketed or bare, that begins at or after
// `at`; `floor` as for written_placeholder_at.
std::optional<WrittenPlaceholder> next_written_placeholder(std::string_view text, std::size_t at, std::size_t floor);

// Calls `found(const WrittenPlaceholder&)` for every written placeholder of
// the text, bracketed or bare, in order and without overlap: the one list of
// forms that restore takes and reports on.
template <typename Found>
void for_each_written_placeholder(std::string_view text, Found&& found) {
  std::size_t at = 0;
  while (auto written = next_written_placeholder(text, at, at)) {
    at = written->end;
    found(*written);
  }
}

}  // namespace veskor::backend::deanonymization
