#include "detection/phone_check.hpp"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <string>

namespace veskor::backend::detection {

double phone_number_confidence(std::string_view candidate) {
  const auto digits = std::count_if(candidate.begin(), candidate.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (digits < 6 || digits > 15) return 0.0;
  // Written numbers start with a country code or a trunk 0; bare digit
  // groups are far more often counts, years or references.
  const auto first = candidate.find_first_not_of("( ");
  if (first == std::string_view::npos || (candidate[first] != '+' && candidate[first] != '0')) return 0.0;
  const auto* util = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
  i18n::phonenumbers::PhoneNumber number;
  const std::string text(candidate);
  if (util->Parse(text, "DE", &number) != i18n::phonenumbers::PhoneNumberUtil::NO_PARSING_ERROR)
    return 0.0;
  if (!util->IsValidNumber(number)) return 0.0;
  const bool international = text.starts_with('+') || text.starts_with("00") || text.starts_with("(+");
  return international ? 0.9 : 0.8;
}

}  // namespace veskor::backend::detection
