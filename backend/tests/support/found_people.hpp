#pragma once

#include <string>
#include <vector>

#include "detection/pattern_stage.hpp"

namespace veskor::backend::detection {

// The texts of the PERSON findings of the pattern stage, in order, with the
// people the user kept in the project's other documents.
inline std::vector<std::string> people(const std::string& text, const std::vector<KeptPerson>& kept_people = {}) {
  std::vector<std::string> names;
  for (const Detection& d : run_pattern_stage(text, kept_people)) {
    if (d.pii_type == "PERSON") names.push_back(d.text);
  }
  return names;
}

// A text and the people found in it.
struct PeopleCase {
  std::string text;
  std::vector<std::string> people;
};

}  // namespace veskor::backend::detection
