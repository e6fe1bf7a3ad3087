#include "export/original_values.hpp"

#include <glib.h>

#include <algorithm>

#include "export/surface_search.hpp"

namespace veskor::backend::exporting {
namespace {

constexpr std::string_view kMask = "\xEF\xBF\xBC";

bool names_something(std::string_view text) {
  for (const gchar* p = text.data(); p < text.data() + text.size(); p = g_utf8_next_char(p)) {
    if (g_unichar_isalnum(g_utf8_get_char(p))) return true;
  }
  return false;
}

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of a placeholder starting at `at`, or 0.
std::size_t placeholder_at(std::string_view text, std::size_t at) {
  if (text[at] != '[' || at + 1 >= text.size() || !is_lower(text[at + 1])) return 0;
  std::size_t i = at + 2;
  while (i < text.size() && (is_lower(text[i]) || text[i] == '_')) ++i;
  // The label ends at its last underscore, which the number follows.
  std::size_t digits = i;
  while (digits < text.size() && is_digit(text[digits])) ++digits;
  if (digits == i || text[i - 1] != '_' || digits >= text.size() || text[digits] != ']') return 0;
  return digits + 1 - at;
}

}  // namespace

OriginalValues::OriginalValues(const std::vector<std::string>& originals) {
  for (const std::string& original : originals) {
    std::string value = searchable(original);
    if (value.empty() || !names_something(value)) continue;
    if (std::find(searchable_.begin(), searchable_.end(), value) == searchable_.end()) {
      searchable_.push_back(std::move(value));
    }
  }
}

bool OriginalValues::found_in(std::string_view text) const {
  if (searchable_.empty()) return false;
  const std::string haystack = without_placeholders(searchable(text));
  return std::any_of(searchable_.begin(), searchable_.end(),
                     [&](const std::string& value) { return count_whole_words(haystack, value) > 0; });
}

std::string without_placeholders(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (const std::size_t length = placeholder_at(text, i)) {
      out += kMask;
      i += length;
    } else {
      out.push_back(text[i]);
      ++i;
    }
  }
  return out;
}

}  // namespace veskor::backend::exporting
