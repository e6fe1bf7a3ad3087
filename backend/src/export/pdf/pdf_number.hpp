#pragma once

#include <string>

// Numbers written into PDF content: plain decimals (PDF has no exponent
// notation), whatever the locale, at most `decimals` places with trailing
// zeros dropped. Any finite value fits, however large; a value that is not
// finite is written as 0.
namespace veskor::backend::exporting {

std::string pdf_number(double value, int decimals = 5);

}  // namespace veskor::backend::exporting
