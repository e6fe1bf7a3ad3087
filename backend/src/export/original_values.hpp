#pragma once

#include <string>
#include <string_view>
#include <vector>

// The original values an exported file must not hold, and the search for
// them in what a file carries.
namespace veskor::backend::exporting {

class OriginalValues {
 public:
  // Values without a letter or digit are not searched (they name nothing).
  explicit OriginalValues(const std::vector<std::string>& originals);

  // Whether any value stands in `text` as a whole word, compared as the
  // quality check compares (case, compatibility forms and white space
  // folded); the placeholders of the anonymized text are not searched, so a
  // value such as "Person" is not found inside "[PERSON_1]".
  bool found_in(std::string_view text) const;

 private:
  std::vector<std::string> searchable_;
};

// Searchable text with every placeholder ("[label_n]" once case-folded)
// replaced by one OBJECT REPLACEMENT CHARACTER, which no value matches.
std::string without_placeholders(std::string_view searchable_text);

}  // namespace veskor::backend::exporting
