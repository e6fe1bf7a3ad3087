/*
 * Formats a double for PDF content with std::to_chars in fixed notation, which ignores the locale,
 * then trims the fraction's trailing zeros.
 */
#include "export/pdf/pdf_number.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>

namespace veskor::backend::exporting {

std::string pdf_number(double value, int decimals) {
  if (!std::isfinite(value)) return "0";
  if (decimals < 0 || decimals > 10) decimals = 10;
  // The largest finite double takes 309 digits before the point.
  std::array<char, 400> buffer;
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc()) throw std::range_error("a number does not fit its buffer");
  std::string out(buffer.data(), result.ptr);
  // Trimming only past a point keeps "100" whole; "1.50000" becomes "1.5" and "2.00000" becomes
  // "2".
  if (out.find('.') != std::string::npos) {
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
  }
  // -0.000001 at five places prints "-0.00000", which trims to "-0".
  if (out == "-0" || out.empty()) return "0";
  return out;
}

}  // namespace veskor::backend::exporting
