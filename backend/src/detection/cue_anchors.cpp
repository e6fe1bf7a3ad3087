#include "detection/cue_anchors.hpp"

#include <array>
#include <string_view>

namespace veskor::backend::detection {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Whether the text's byte `t` stands for the cue's byte `w` (a lower-case
// ASCII letter, or a byte of "ü") at `at`, with the bytes it takes in `length`.
bool same_letter(std::string_view text, std::size_t at, char w, std::size_t& length) {
  const auto t = static_cast<unsigned char>(text[at]);
  const auto rest = text.substr(at);
  length = 1;
  if (static_cast<unsigned char>(w) >= 0x80) return t == static_cast<unsigned char>(w) || (w == '\xBC' && t == 0x9C);
  if ((t | 0x20) == static_cast<unsigned char>(w) && ((t >= 'a' && t <= 'z') || (t >= 'A' && t <= 'Z'))) return true;
  if (w == 's' && rest.starts_with("\u017F")) return (length = 2), true;
  if (w == 'k' && rest.starts_with("\u212A")) return (length = 3), true;
  return false;
}

bool starts_with_cue(std::string_view text, std::size_t at, std::string_view cue) {
  for (const char w : cue) {
    if (at >= text.size()) return false;
    std::size_t length = 0;
    if (!same_letter(text, at, w, length)) return false;
    at += length;
  }
  return true;
}

bool ascii_word_byte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The bytes a cue of `cues` may begin with.
template <std::size_t N>
constexpr std::array<bool, 256> first_bytes(const std::array<std::string_view, N>& cues) {
  std::array<bool, 256> first{};
  for (const std::string_view cue : cues) {
    const auto c = static_cast<unsigned char>(cue[0]);
    first[c] = true;
    first[c & ~0x20u] = true;
    if (c == 's') first[0xC5] = true;
    if (c == 'k') first[0xE2] = true;
  }
  return first;
}

// The first place at or after `from` where one of `cues` begins a word (no
// ASCII letter, digit or underscore before it).
template <std::size_t N>
std::size_t next_cue(std::string_view text, std::size_t from, const std::array<std::string_view, N>& cues,
                     const std::array<bool, 256>& first) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!first[static_cast<unsigned char>(text[i])]) continue;
    if (i > 0 && ascii_word_byte(static_cast<unsigned char>(text[i - 1]))) continue;
    for (const std::string_view cue : cues) {
      if (starts_with_cue(text, i, cue)) return i;
    }
  }
  return kNone;
}

std::size_t at_hit(std::string_view, std::size_t hit, std::size_t) { return hit; }

// Each list holds how every alternative of its cue expression begins.
constexpr std::array<std::string_view, 2> kSocialSecurity = {"social", "ss"};
constexpr std::array<std::string_view, 2> kNationalInsurance = {"national", "ni"};
constexpr std::array<std::string_view, 6> kInsuranceNumber = {"renten", "sozial", "versicherungs", "sv", "vs", "rv"};
constexpr std::array<std::string_view, 7> kDocument = {"personal", "ausweis", "reise", "pass",
                                                       "dokumentennummer", "id", "document"};
constexpr std::array<std::string_view, 2> kLicence = {"driv", "f\xC3\xBChrerschein"};
constexpr std::array<std::string_view, 2> kGermanAccount = {"konto", "kto"};
constexpr std::array<std::string_view, 3> kEnglishAccount = {"bank", "account", "acct"};
constexpr std::array<std::string_view, 4> kRouting = {"routing", "aba", "rtn", "transit"};
constexpr std::array<std::string_view, 1> kSortCode = {"sort"};
constexpr std::array<std::string_view, 6> kPhone = {"ph", "tel", "call", "cell", "mobile", "fax"};

#define VESKOR_CUE_SCAN(name, cues)                                      \
  std::size_t name(std::string_view text, std::size_t from) {            \
    static constexpr std::array<bool, 256> kFirst = first_bytes(cues);   \
    return next_cue(text, from, cues, kFirst);                           \
  }

VESKOR_CUE_SCAN(next_social_security, kSocialSecurity)
VESKOR_CUE_SCAN(next_national_insurance, kNationalInsurance)
VESKOR_CUE_SCAN(next_insurance_number, kInsuranceNumber)
VESKOR_CUE_SCAN(next_document, kDocument)
VESKOR_CUE_SCAN(next_licence, kLicence)
VESKOR_CUE_SCAN(next_german_account, kGermanAccount)
VESKOR_CUE_SCAN(next_english_account, kEnglishAccount)
VESKOR_CUE_SCAN(next_routing, kRouting)
VESKOR_CUE_SCAN(next_sort_code, kSortCode)
VESKOR_CUE_SCAN(next_phone, kPhone)

#undef VESKOR_CUE_SCAN

}  // namespace

const MatchAnchor kSocialSecurityCueAnchor{next_social_security, at_hit};
const MatchAnchor kNationalInsuranceCueAnchor{next_national_insurance, at_hit};
const MatchAnchor kInsuranceNumberCueAnchor{next_insurance_number, at_hit};
const MatchAnchor kDocumentCueAnchor{next_document, at_hit};
const MatchAnchor kLicenceCueAnchor{next_licence, at_hit};
const MatchAnchor kGermanAccountCueAnchor{next_german_account, at_hit};
const MatchAnchor kEnglishAccountCueAnchor{next_english_account, at_hit};
const MatchAnchor kRoutingCueAnchor{next_routing, at_hit};
const MatchAnchor kSortCodeCueAnchor{next_sort_code, at_hit};
const MatchAnchor kPhoneCueAnchor{next_phone, at_hit};

}  // namespace veskor::backend::detection
