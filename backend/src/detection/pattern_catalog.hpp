#pragma once

#include <span>
#include <string>
#include <string_view>

#include "detection/anchored_search.hpp"

namespace veskor::backend::detection {

// Answers the confidence of a candidate surface, or 0 to drop it.
using SurfaceCheck = double (*)(std::string_view surface);

// One built-in pattern: the type it finds, a PCRE2 expression (UTF mode with
// Unicode properties), the named group that holds the finding ("v"; the whole
// match when the expression has none), the check of the surface and, for a
// costly expression, the anchor it is searched near.
struct BuiltinPattern {
  std::string_view pii_type;
  std::string expression;
  SurfaceCheck check;
  const MatchAnchor* anchor = nullptr;
};

// The built-in patterns except phone numbers, which need the dates first.
std::span<const BuiltinPattern> builtin_patterns();

// Anything shaped like an IBAN, valid or not.
const std::string& iban_shape_expression();

// The phone-number candidate pattern; candidates go to libphonenumber.
const std::string& phone_candidate_expression();

}  // namespace veskor::backend::detection
