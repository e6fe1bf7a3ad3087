#pragma once

// The apostrophe that keeps a spreadsheet from reading a CSV field as a
// formula. A field that begins with =, +, -, @, tab or carriage return gets
// one in front; so does a field that begins with apostrophes followed by one
// of these, so that taking exactly one apostrophe off a field of that shape
// always gives the value back: "=x" is written "'=x", "'=x" is written
// "''=x", and "'x" stays "'x".

#include <string_view>

namespace veskor::backend::util {

// True when `value` begins with apostrophes (any number, none too) followed
// by a character a spreadsheet starts a formula with.
constexpr bool starts_like_formula(std::string_view value) {
  const std::size_t first = value.find_first_not_of('\'');
  return first != std::string_view::npos &&
         std::string_view("=+-@\t\r").find(value[first]) != std::string_view::npos;
}

// The writer puts an apostrophe in front of such a value.
constexpr bool needs_formula_guard(std::string_view value) { return starts_like_formula(value); }

// A written field carries the writer's apostrophe when it begins with one
// and the rest is again such a value.
constexpr bool has_formula_guard(std::string_view field) {
  return field.starts_with('\'') && starts_like_formula(field.substr(1));
}

}  // namespace veskor::backend::util
