#pragma once

#include <algorithm>
#include <array>
#include <string_view>

namespace veskor::backend::detection {

// The personal-data type codes, in the order the web interface lists them.
inline constexpr std::array<std::string_view, 22> kPiiTypes = {
    "PERSON",         "EMAIL",         "PHONE",        "IBAN",        "BANK_ACCOUNT",
    "CREDIT_CARD",    "TAX_ID",        "SSN",          "ID_CARD",     "IP_ADDRESS",
    "DATE",           "ADDRESS",       "ORGANIZATION", "LOCATION",    "URL",
    "CASE_NUMBER",    "LICENSE_PLATE", "VAT_ID",       "COMPANY_REG", "VIN",
    "MONETARY_VALUE", "OTHER"};

inline bool is_pii_type(std::string_view code) {
  return std::find(kPiiTypes.begin(), kPiiTypes.end(), code) != kPiiTypes.end();
}

}  // namespace veskor::backend::detection
