#pragma once

#include <span>
#include <string>
#include <string_view>

#include "detection/anchored_search.hpp"

namespace veskor::backend::detection {

// Answers the confidence of a candidate surface, or 0 to drop it.
using SurfaceCheck = double (*)(std::string_view surface);

// Answers whether the words around a candidate at `span` of `text` rule it
// out ("Modellnummer 219-55-4032" is no social security number).
using ContextCheck = bool (*)(std::string_view text, ByteSpan span);

// One built-in pattern: the type it finds, a PCRE2 expression (UTF mode with
// Unicode properties), the named group that holds the finding ("v"; the whole
// match when the expression has none), the check of the surface, for a
// costly expression the anchor it is searched near, and the check of the
// words around a candidate that passed its surface check.
struct BuiltinPattern {
  std::string_view pii_type;
  std::string expression;
  SurfaceCheck check;
  const MatchAnchor* anchor = nullptr;
  ContextCheck ruled_out = nullptr;
};

// The built-in patterns except phone numbers, which need the dates first.
std::span<const BuiltinPattern> builtin_patterns();

// Anything shaped like an IBAN, valid or not.
const std::string& iban_shape_expression();

// The phone-number candidate pattern; candidates go to libphonenumber.
const std::string& phone_candidate_expression();

}  // namespace veskor::backend::detection
