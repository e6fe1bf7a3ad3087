#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veskor::backend::anonymization {

// The label a type's placeholders carry by default: the type code, shortened
// for ID_CARD (ID), IP_ADDRESS (IP), ORGANIZATION (ORG), CASE_NUMBER (CASE),
// LICENSE_PLATE (PLATE) and VAT_ID (VAT); "OTHER" for an unknown code.
std::string default_label(std::string_view pii_type);

// A built-in type code or one of the short default labels.
bool is_reserved_label(std::string_view label);

// Turns text into label form: ASCII letters upper-cased, German umlauts and
// ß spelled out (Ä becomes AE). Answers the label when it then has 2 to 24 characters of A-Z and
// underscores and starts with a letter; nothing otherwise.
std::optional<std::string> to_label(std::string_view text);

// "[" + label + "_" + number + "]".
std::string placeholder_for(std::string_view label, long long number);

}  // namespace veskor::backend::anonymization
