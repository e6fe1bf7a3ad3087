#pragma once

#include <string_view>

namespace veskor::backend::detection {

// Whether a phone-number candidate is a valid number for libphonenumber,
// read as German when it carries no country code. Answers 0 when not, else
// the confidence: higher for numbers written with their country code.
double phone_number_confidence(std::string_view candidate);

}  // namespace veskor::backend::detection
