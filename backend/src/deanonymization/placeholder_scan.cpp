#include "deanonymization/placeholder_scan.hpp"

namespace veskor::backend::deanonymization {
namespace {

bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The end of "LABEL_123" starting at `at`, or nothing.
std::optional<std::size_t> label_and_number_end(std::string_view text, std::size_t at) {
  if (at >= text.size() || !is_upper(text[at])) return std::nullopt;
  std::size_t i = at + 1;
  while (i < text.size() && (is_upper(text[i]) || text[i] == '_')) ++i;
  // The run of letters and underscores must end with the "_" before the number.
  if (text[i - 1] != '_' || i - at < 2) return std::nullopt;
  const std::size_t digits = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  if (i == digits) return std::nullopt;
  return i;
}

}  // namespace

std::optional<std::size_t> placeholder_end_at(std::string_view text, std::size_t open) {
  if (open >= text.size() || text[open] != '[') return std::nullopt;
  const auto end = label_and_number_end(text, open + 1);
  if (!end || *end >= text.size() || text[*end] != ']') return std::nullopt;
  return *end + 1;
}

std::optional<std::size_t> bare_placeholder_end_at(std::string_view text, std::size_t begin) {
  return label_and_number_end(text, begin);
}

}  // namespace veskor::backend::deanonymization
