#pragma once

#include <cstddef>
#include <string_view>

namespace veskor::backend::detection {

// Whether a phone-number candidate is a valid number for libphonenumber,
// read as German (else Austrian, Swiss or British) when it carries no country
// code, or a number in the North American layout ("(415) 867-5309"); a
// number in international form ("+44 7700 900123") needs only the length its
// country's numbers have. An extension after it ("x314") is part of it.
// Answers 0 when not, else the confidence: higher for numbers written with
// their country code.
double phone_number_confidence(std::string_view candidate);

// A North American number of ten digits written without any separator
// ("9498888888") or in dotted or blank-separated groups ("503.284.1170"),
// taken only after a cue word such as "phone" or "call":
// the confidence when it is a number in use, else 0.
double cued_phone_number_confidence(std::string_view number);

// How many bytes to leave off a phone-number candidate's front so that its
// brackets pair up: an opening bracket whose closing one lies outside the
// candidate ("(0761 45 33 92)" gives "(0761 45 33 92") is no part of the
// number, "(0761) 45 33 92" keeps its bracket. 0 when they pair already.
std::size_t unpaired_opening_bracket(std::string_view candidate);

}  // namespace veskor::backend::detection
