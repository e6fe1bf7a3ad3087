#pragma once

#include <string_view>

namespace veskor::backend::detection {

// Whether a phone-number candidate is a valid number for libphonenumber,
// read as German (else Austrian, Swiss or British) when it carries no country
// code, or a number in the North American layout ("(415) 867-5309"). An extension after it ("x314") is part
// of it. Answers 0 when not, else the confidence: higher for numbers written
// with their country code.
double phone_number_confidence(std::string_view candidate);

}  // namespace veskor::backend::detection
