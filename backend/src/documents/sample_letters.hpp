#pragma once

#include <string>
#include <string_view>

namespace veskor::backend::documents {

// A made-up legal letter to try the application with. Every person, firm,
// address and number in it is invented; the IBAN, phone numbers and e-mail
// addresses are well-formed so that detection finds them.
struct SampleLetter {
  std::string filename;  // "sample-letter-de.txt" or "sample-letter-en.txt"
  std::string text;
};

// The German letter for "de", the English one for "en"; nothing else is asked for.
SampleLetter sample_letter(std::string_view lang);

}  // namespace veskor::backend::documents
