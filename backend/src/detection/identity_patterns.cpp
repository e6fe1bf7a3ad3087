#include "detection/identity_patterns.hpp"

#include <algorithm>
#include <string>

#include "detection/booking_words.hpp"
#include "detection/cue_anchors.hpp"
#include "detection/identity_numbers.hpp"
#include "detection/phone_check.hpp"
#include "detection/reference_words.hpp"
#include "detection/shape_anchors.hpp"

namespace veskor::backend::detection {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

double german_pension(std::string_view s) { return german_pension_number_valid(s) ? 0.95 : 0.0; }
double us_ssn_dashes(std::string_view s) { return us_social_security_number_valid(s) ? 0.85 : 0.0; }
// Three, two and four digits apart by blanks are a phone number too ("030 12
// 3456"): the phone number, more confident, wins such a stretch.
double us_ssn_blanks(std::string_view s) { return us_social_security_number_valid(s) ? 0.75 : 0.0; }
double us_ssn_cued(std::string_view s) { return us_social_security_number_valid(s) ? 0.95 : 0.0; }
double uk_insurance(std::string_view s) { return uk_national_insurance_number_valid(s, false) ? 0.9 : 0.0; }
double uk_insurance_cued(std::string_view s) { return uk_national_insurance_number_valid(s, true) ? 0.95 : 0.0; }
double austrian_insurance(std::string_view s) { return austrian_social_insurance_number_valid(s) ? 0.85 : 0.0; }
double austrian_insurance_cued(std::string_view s) { return austrian_social_insurance_number_valid(s) ? 0.95 : 0.0; }
double document_number(std::string_view s) { return document_number_valid(s) ? 0.9 : 0.0; }
// Driving licences differ by country and state; after their cue a run of
// capitals and digits with at least three digits is the number.
double licence_number(std::string_view s) { return std::count_if(s.begin(), s.end(), is_digit) >= 3 ? 0.85 : 0.0; }
double machine_readable_line(std::string_view s) { return machine_readable_line_valid(s) ? 0.9 : 0.0; }
double account_of(std::string_view s, std::size_t fewest, std::size_t most) {
  const auto digits = static_cast<std::size_t>(std::count_if(s.begin(), s.end(), is_digit));
  if (digits < fewest || digits > most) return 0.0;
  return s.find_first_not_of("0 ") != std::string_view::npos ? 0.85 : 0.0;
}
double account_number(std::string_view s) { return account_of(s, 5, 17); }
// German account numbers before the IBAN had at most ten digits.
double german_account_number(std::string_view s) { return account_of(s, 5, 10); }
double bare_account_number(std::string_view s) { return account_of(s, 6, 17); }
double bank_code(std::string_view s) { return german_bank_code_valid(s) ? 0.85 : 0.0; }
double routing_number(std::string_view s) { return aba_routing_number_valid(s) ? 0.9 : 0.0; }
double sort_code(std::string_view) { return 0.85; }
double cued_phone(std::string_view s) { return cued_phone_number_confidence(s); }

// What may stand between a cue and its number: blanks, a colon, "#", a
// period of an abbreviation, and "is", "lautet" and the like.
const std::string kGap = R"([\h:#.]{0,4}(?:(?:is|was|reads|lautet|ist|lautete)[\h:]{1,3})?)";
// The end of a number: no letter, digit or digit group right after it.
const std::string kNumberEnd = R"((?![\w]|[.,-]?[0-9]))";

const std::string kUsSsnCue = R"(\b(?i:social\hsecurity(?:\h(?:number|no\.?|\#))?|SSN|SS\hno\.?|SS\#))";
const std::string kUkInsuranceCue =
    R"(\b(?i:national\hinsurance(?:\h(?:number|no\.?|\#))?|NI\h(?:number|no\.?)|NINO))";
const std::string kInsuranceCue =
    R"(\b(?i:(?:renten|sozial)?versicherungs(?:nummer|-?nr\.?)|SV-?(?:nummer|nr\.?)|SVNR|VSNR|RV-?(?:nummer|nr\.?)|RVNR))";
// The number word a cue is written with: joined ("Ausweisnummer",
// "Kontonr."), after a hyphen ("Pass-Nr.") or a blank ("Reisepass Nr.",
// "Passport No.", "Driver License Number", "DL#").
const std::string kNumberWord = R"((?:-?(?i:nummer|nr\.?)|\h?-?\h?(?i:number|nummer|nr\.?|no\.?)|\h?\#))";
// Cue words that stand alone too ("Reisepass C01X00T47"), and those that need
// their number word ("Pass-Nr.", "DL#"; "pass" alone is a verb).
const std::string kDocumentCue =
    R"(\b(?:(?i:(?:personal)?ausweis|reisepass|passport|(?:id|identity)[\h-]card|id-?karte|identitätskarte|)"
    R"(identity\hdocument)(?:)" + kNumberWord + R"()?|(?i:pass|dokument(?:en)?|document))" + kNumberWord +
    R"(|PA(?:-|\h)?(?:Nr\.?|Nummer)))";
const std::string kLicenceCue =
    R"(\b(?:(?i:driver'?s?\h(?:licen[cs]e|lic\.)|driving\hlicen[cs]e|führerschein)(?:)" + kNumberWord +
    R"()?|DL)" + kNumberWord + R"(|DLN))";
// Bank account numbers: eight to ten digits mostly, written whole or in groups
// apart by blanks ("12 345 678", "1234 5678"); what follows is no further digit.
const std::string kAccountDigits =
    R"((?:[0-9]{5,17}(?![\w]|[.,-]?[0-9])|[0-9]{1,4}(?:\x20[0-9]{3,4}){1,4}(?![\w]|[.,-]?[0-9]|\h[0-9])))";
// A cue that names the account's number ("Kontonummer", "Kto.-Nr.",
// "account no.", "A/C No."), or the bank account itself: five digits are
// enough there. After the bare word ("auf Konto 84000", "account 40010") five
// digits are a ledger account of the bookkeeping; a bank account has more,
// unless the line speaks of booking (see booking_words.hpp).
const std::string kGermanAccountNumberCue = R"(\b(?:(?i:konto|kto\.?))" + kNumberWord + ")";
const std::string kGermanAccountCue = R"(\b(?i:konto|kto\.?)(?!\h?-?\h?(?i:nummer|nr)))";
const std::string kEnglishAccountNumberCue =
    R"(\b(?:(?i:bank\haccount)(?:)" + kNumberWord + R"()?|(?i:account|acct\.?|acc\.|a/c))" + kNumberWord + ")";
const std::string kEnglishAccountCue = R"(\b(?i:account|acct\.?|a/c)(?!\h?(?i:number|no\b|no\.|\#)))";
const std::string kRoutingCue =
    R"(\b(?i:routing(?:\h(?:number|no\.?|\#))?|ABA(?:\h(?:routing\h)?(?:number|no\.?|\#))?|RTN|transit\hnumber))";
// The words before a phone number: its own names, the ways of calling and
// messaging, and the contact cues of letters and signatures ("Contact:",
// "reach me at", "WhatsApp", "erreichbar unter").
const std::string kPhoneCue =
    R"(\b(?i:phone|telephone|telefon|tel\.?|call|cell|mobile?|handy|fax|ph\.?|contact|kontakt|sms|text|whatsapp|)"
    R"(reach|reachable|erreichbar|rückruf)(?:\h(?i:number|no\.?|nummer|me\hat|us\hat|me\hon|us\hon|me|us))?)";

}  // namespace

std::vector<BuiltinPattern> identity_patterns() {
  return {
      {"SSN", R"((?<![\w])[0-9]{2}\h?[0-9]{6}\h?[A-Z]\h?[0-9]{2}\h?[0-9](?![\w]))", german_pension},
      // Shapes without a cue: none where the words before name the number a
      // code of a thing, a page or a phone number ("Modellnummer", "S.").
      {"SSN", R"((?<![\w-])[0-9]{3}-[0-9]{2}-[0-9]{4})" + kNumberEnd, us_ssn_dashes, nullptr, named_as_reference},
      {"SSN", R"((?<![\w-])(?<![0-9]\x20)[0-9]{3}\x20[0-9]{2}\x20[0-9]{4}(?![\w]|[.,-]?[0-9]|\h[0-9]))",
       us_ssn_blanks, &kSpacedDigitsAnchor, named_as_reference},
      {"SSN", kUsSsnCue + kGap + R"((?<v>[0-9]{3}[-\x20]?[0-9]{2}[-\x20]?[0-9]{4}))" + kNumberEnd, us_ssn_cued,
       &kSocialSecurityCueAnchor},
      {"SSN", R"((?<![\w])[A-Z]{2}\h?[0-9]{2}\h?[0-9]{2}\h?[0-9]{2}\h?[A-D](?![\w]))", uk_insurance,
       &kTwoCapitalsAnchor, named_as_reference},
      {"SSN", kUkInsuranceCue + kGap + R"((?<v>[A-Z]{2}\h?[0-9]{2}\h?[0-9]{2}\h?[0-9]{2}\h?[A-D])(?![\w]))",
       uk_insurance_cued, &kNationalInsuranceCueAnchor},
      {"SSN",
       R"((?<![\w])(?<![0-9]\x20)[1-9][0-9]{3}\x20[0-9]{2}\x20?[0-9]{2}\x20?[0-9]{2}(?![\w]|[.,-]?[0-9]|\h[0-9]))",
       austrian_insurance, &kSpacedDigitsAnchor, named_as_reference},
      {"SSN", kInsuranceCue + kGap + R"((?<v>[1-9][0-9]{3}\x20?[0-9]{6}))" + kNumberEnd, austrian_insurance_cued,
       &kInsuranceNumberCueAnchor},
      {"ID_CARD", kDocumentCue + kGap + R"((?<v>[A-Z0-9]{9,10})(?![\w]))", document_number, &kDocumentCueAnchor},
      {"ID_CARD", kLicenceCue + kGap + R"((?<v>[A-Z0-9]{5,18})(?![\w]))", licence_number, &kLicenceCueAnchor},
      {"ID_CARD", R"((?<![A-Z0-9<])[A-Z0-9<]{30,44}(?![A-Z0-9<]))", machine_readable_line,
       &kMachineReadableLineAnchor},
      {"BANK_ACCOUNT", kGermanAccountNumberCue + kGap + "(?<v>" + kAccountDigits + ")", german_account_number,
       &kGermanAccountCueAnchor},
      // After the bare word: none on a line that speaks of booking, where it
      // is an account of the ledger ("Konto 410000 (Materialaufwand)").
      {"BANK_ACCOUNT", kGermanAccountCue + kGap + "(?<v>" + kAccountDigits + ")", bare_account_number,
       &kGermanAccountCueAnchor, in_booking_context},
      {"BANK_ACCOUNT",
       R"(\b(?:BLZ|(?i:bankleitzahl)))" + kGap + R"((?<v>[1-8][0-9]{2}\h?[0-9]{3}\h?[0-9]{2}))" + kNumberEnd,
       bank_code},
      {"BANK_ACCOUNT", kEnglishAccountNumberCue + kGap + "(?<v>" + kAccountDigits + ")", account_number,
       &kEnglishAccountCueAnchor},
      {"BANK_ACCOUNT", kEnglishAccountCue + kGap + "(?<v>" + kAccountDigits + ")", bare_account_number,
       &kEnglishAccountCueAnchor, in_booking_context},
      {"BANK_ACCOUNT", kRoutingCue + kGap + R"((?<v>[0-9]{9}))" + kNumberEnd, routing_number, &kRoutingCueAnchor},
      {"BANK_ACCOUNT",
       R"(\b(?i:sort[\h-]?code)[\h:.]{0,4}(?<v>[0-9]{2}(?<sep>[-\x20]?)[0-9]{2}\k<sep>[0-9]{2}))" + kNumberEnd,
       sort_code, &kSortCodeCueAnchor},
      // Ten digits whole, or in groups of three, three and four apart by the
      // same dot, blank or dash ("503.284.1170"), after a bracket too.
      {"PHONE",
       kPhoneCue + kGap + R"((?:(?:on|at|via|unter|under)[\h:]{1,3})?\(?(?<v>(?:\+?1[\x20.-]?)?[2-9][0-9]{2})"
           R"((?:(?<group>[.\x20-])[0-9]{3}\k<group>|[0-9]{3})[0-9]{4}))" + kNumberEnd,
       cued_phone, &kPhoneCueAnchor},
  };
}

}  // namespace veskor::backend::detection
