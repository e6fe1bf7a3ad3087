#include "detection/phone_check.hpp"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>
#include <string>

namespace veskor::backend::detection {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The number without an extension written after it ("4519x314", "4519 ext. 314").
std::string_view without_extension(std::string_view candidate) {
  const auto mark = candidate.find_first_of("xe");
  if (mark == std::string_view::npos) return candidate;
  std::string_view number = candidate.substr(0, mark);
  while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
  return number;
}

// "(415) 867-5309", "415-867-5309", "1-415-867-5309", "001-415-867-5309": the
// North American layout, three digits, three and four, the last after a dash.
// Without a trunk 0 or a country code, this layout is what makes the digits a
// phone number rather than a count or a reference.
bool north_american_layout(std::string_view s) {
  std::size_t i = 0;
  const auto digits = [&](std::size_t count) {
    for (std::size_t k = 0; k < count; ++k, ++i) {
      if (i >= s.size() || !is_digit(s[i])) return false;
    }
    return true;
  };
  const auto take = [&](char c) {
    if (i >= s.size() || s[i] != c) return false;
    ++i;
    return true;
  };
  if (s.starts_with("001-") || s.starts_with("001 ")) i = 4;
  else if (s.starts_with("1-") || s.starts_with("1 ")) i = 2;
  // A dash between groups may stand between blanks ("(949) 666 - 6666").
  const auto dash = [&] {
    const std::size_t at = i;
    take(' ');
    if (take('-')) {
      take(' ');
      return true;
    }
    i = at;
    return false;
  };
  if (take('(')) {
    if (!digits(3) || !take(')')) return false;
    take(' ');
  } else if (!digits(3) || !(dash() || take(' '))) {
    return false;
  }
  return digits(3) && dash() && digits(4) && i == s.size();
}

}  // namespace

double phone_number_confidence(std::string_view candidate) {
  const std::string_view number = without_extension(candidate);
  const auto digits = std::count_if(number.begin(), number.end(), is_digit);
  if (digits < 6 || digits > 15) return 0.0;
  const auto* util = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
  i18n::phonenumbers::PhoneNumber parsed;
  const std::string text(candidate);
  // Written numbers start with a country code or a trunk 0; bare digit
  // groups are far more often counts, years or references.
  const auto first = number.find_first_not_of("( ");
  if (first != std::string_view::npos && (number[first] == '+' || number[first] == '0')) {
    const auto valid_in = [&](const char* region) {
      return util->Parse(text, region, &parsed) == i18n::phonenumbers::PhoneNumberUtil::NO_PARSING_ERROR &&
             util->IsValidNumber(parsed);
    };
    if (valid_in("DE")) {
      const bool international = text.starts_with('+') || text.starts_with("00") || text.starts_with("(+");
      return international ? 0.9 : 0.8;
    }
    // In international form a number of a length its country's numbers
    // have is a phone number, also in a range that is not in use (those kept
    // for drama and documentation, "+44 7700 900123"): the "+" and the
    // country code are what make it one. Short figures with a sign ("+49 500
    // 000" visitors) stay out: a whole number has ten digits at least.
    using Util = i18n::phonenumbers::PhoneNumberUtil;
    if (number[first] == '+' && digits >= 10 && util->Parse(text, "ZZ", &parsed) == Util::NO_PARSING_ERROR &&
        util->IsPossibleNumberWithReason(parsed) == Util::IS_POSSIBLE) {
      std::string region;
      util->GetRegionCodeForCountryCode(parsed.country_code(), &region);
      if (region != "ZZ") return 0.7;
    }
    // A national number of the neighbouring or English-speaking countries
    // letters here come from ("0662 842611", "020 7946 0123").
    if (number[first] == '0' && !number.substr(first).starts_with("00")) {
      for (const char* region : {"AT", "CH", "GB"}) {
        if (valid_in(region)) return 0.75;
      }
    }
  }
  if (!north_american_layout(number)) return 0.0;
  // The layout alone is strong evidence; a number in use is stronger.
  if (util->Parse(text, "US", &parsed) != i18n::phonenumbers::PhoneNumberUtil::NO_PARSING_ERROR) return 0.0;
  return util->IsValidNumber(parsed) ? 0.8 : 0.7;
}

std::size_t unpaired_opening_bracket(std::string_view candidate) {
  if (!candidate.starts_with('(')) return 0;
  const auto opening = std::count(candidate.begin(), candidate.end(), '(');
  const auto closing = std::count(candidate.begin(), candidate.end(), ')');
  if (opening <= closing) return 0;
  std::size_t skip = 1;
  while (skip < candidate.size() && candidate[skip] == ' ') ++skip;
  return skip;
}

double cued_phone_number_confidence(std::string_view number) {
  const auto* util = i18n::phonenumbers::PhoneNumberUtil::GetInstance();
  i18n::phonenumbers::PhoneNumber parsed;
  if (util->Parse(std::string(number), "US", &parsed) != i18n::phonenumbers::PhoneNumberUtil::NO_PARSING_ERROR)
    return 0.0;
  return util->IsValidNumber(parsed) ? 0.8 : 0.0;
}

}  // namespace veskor::backend::detection
