#pragma once

#include <string>
#include <string_view>

#include "detection/optional_text.hpp"
#include "detection/shared_name.hpp"

namespace veskor::backend::detection {

// Name of the stage that finds structured personal data with patterns.
inline constexpr std::string_view kPatternsStage = "patterns";
// `source` of a detection made by a built-in pattern and its validator.
inline constexpr std::string_view kPatternSource = "pattern";
// `source` of a detection made by one of the user's always-flag rules.
inline constexpr std::string_view kRuleSource = "rule";

// One finding as the detection stream carries it. Offsets count UTF-16 code
// units, as the web page does; `original_*` equal `start`/`end` because this
// stage looks at the text exactly as stored. A text holds many of them, so the
// type and source point to shared copies and the fields most findings leave
// unset take a pointer each.
struct Detection {
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t original_start = 0;
  std::size_t original_end = 0;
  std::string text;
  SharedName pii_type;
  double confidence = 0.0;
  SharedName source;
  // Set when a user rule produced the detection.
  OptionalText rule_id;
  // JSON text, such as {"custom_label":"MANDANT"} for a custom rule type.
  OptionalText metadata_json;
};

}  // namespace veskor::backend::detection
