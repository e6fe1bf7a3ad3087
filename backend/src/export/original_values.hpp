#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "export/value_matcher.hpp"

// The original values an exported file must not hold, and the search for
// them in what a file carries.
namespace veskor::backend::exporting {

class OriginalValues {
 public:
  // Values without a letter or digit are not searched (they name nothing).
  explicit OriginalValues(const std::vector<std::string>& originals);

  // Whether any value stands in `text` or in a form it decodes to, as
  // export/value_matcher.hpp finds it (as a word, joined, inside a run of a
  // script written without spaces); the placeholders of the anonymized text
  // are not searched, so a value such as "Person" is not found inside
  // "[PERSON_1]".
  bool found_in(std::string_view text) const;

 private:
  ValueMatcher matcher_;
};

}  // namespace veskor::backend::exporting
