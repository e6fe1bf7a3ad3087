#pragma once

#include <string_view>

namespace veskor::backend::detection {

// Whether a phone-number candidate is a valid number for libphonenumber,
// read as German (else Austrian, Swiss or British) when it carries no country
// code, or a number in the North American layout ("(415) 867-5309"). An extension after it ("x314") is part
// of it. Answers 0 when not, else the confidence: higher for numbers written
// with their country code.
double phone_number_confidence(std::string_view candidate);

// A North American number of ten digits written without any separator
// ("9498888888"), taken only after a cue word such as "phone" or "call":
// the confidence when it is a number in use, else 0.
double cued_phone_number_confidence(std::string_view number);

}  // namespace veskor::backend::detection
