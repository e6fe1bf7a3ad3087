#include "detection/match_anchors.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace veskor::backend::detection {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

unsigned char byte(std::string_view text, std::size_t at) { return static_cast<unsigned char>(text[at]); }
bool ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool beyond_ascii(unsigned char c) { return c >= 0x80; }

// The bytes of the horizontal blank (PCRE2's \h) that ends right before
// `at`, or 0: tab, space, U+00A0, U+1680, U+180E, U+2000..U+200A, U+202F,
// U+205F, U+3000.
std::size_t blank_before(std::string_view text, std::size_t at) {
  if (at >= 1 && (text[at - 1] == ' ' || text[at - 1] == '\t')) return 1;
  if (at >= 2 && byte(text, at - 2) == 0xC2 && byte(text, at - 1) == 0xA0) return 2;
  if (at < 3) return 0;
  const unsigned char a = byte(text, at - 3), b = byte(text, at - 2), c = byte(text, at - 1);
  if (a == 0xE1) return (b == 0x9A && c == 0x80) || (b == 0xA0 && c == 0x8E) ? 3 : 0;
  if (a == 0xE2) return (b == 0x80 && (c <= 0x8A || c == 0xAF)) || (b == 0x81 && c == 0x9F) ? 3 : 0;
  if (a == 0xE3) return b == 0x80 && c == 0x80 ? 3 : 0;
  return 0;
}

std::size_t next_byte(std::string_view text, std::size_t from, char wanted) {
  if (from >= text.size()) return kNone;
  const void* found = std::memchr(text.data() + from, wanted, text.size() - from);
  return found == nullptr ? kNone : static_cast<const char*>(found) - text.data();
}

// Walks back from the blank at `hit` over at most `max_gaps` gaps and the
// words between them, no further than `floor`: a gap is a run of blanks of
// any kind (a no-break space too) and of the bytes `gap` accepts, a word a
// run of the bytes `word` accepts. Answers where the walk stopped.
std::size_t walk_back_words(std::string_view text, std::size_t hit, std::size_t floor, int max_gaps,
                            bool (*word)(unsigned char), bool (*gap)(unsigned char)) {
  std::size_t at = hit;
  int gaps = 0;
  bool in_gap = true;  // the hit is a blank
  while (at > floor) {
    const std::size_t blank = blank_before(text, at);
    const unsigned char c = byte(text, at - 1);
    if (blank > 0 || gap(c)) {
      const std::size_t length = blank > 0 ? blank : 1;
      if (at - length < floor) break;
      if (!in_gap && ++gaps > max_gaps) break;
      in_gap = true;
      at -= length;
    } else if (word(c)) {
      in_gap = false;
      --at;
    } else {
      break;
    }
  }
  return at;
}

std::size_t next_at_sign(std::string_view text, std::size_t from) { return next_byte(text, from, '@'); }
std::size_t next_colon(std::string_view text, std::size_t from) { return next_byte(text, from, ':'); }

std::size_t email_reach_back(std::string_view text, std::size_t hit, std::size_t floor) {
  std::size_t at = hit;
  while (at > floor) {
    const unsigned char c = byte(text, at - 1);
    if (!ascii_letter(c) && !ascii_digit(c) && c != '.' && c != '_' && c != '%' && c != '+' && c != '-') break;
    --at;
  }
  return at;
}

std::size_t ipv6_reach_back(std::string_view text, std::size_t hit, std::size_t floor) {
  std::size_t at = hit;
  while (at > floor) {
    const unsigned char c = byte(text, at - 1);
    if (!ascii_digit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F') && c != ':') break;
    --at;
  }
  return at;
}

// The street types, as they end the word before the blank.
constexpr std::array<std::string_view, 22> kStreetTypes = {
    "straße", "Straße", "strasse", "Strasse", "str.", "Str.", "weg",  "Weg",  "gasse",    "Gasse",    "platz",
    "Platz",  "allee",  "Allee",   "ring",    "Ring", "damm", "Damm", "ufer", "Ufer", "chaussee", "Chaussee"};

std::size_t next_street_type(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!ascii_digit(byte(text, i))) continue;
    std::size_t first_blank = i;
    while (const std::size_t length = blank_before(text, first_blank)) first_blank -= length;
    if (first_blank == i || first_blank < from) continue;
    const std::string_view before = text.substr(0, first_blank);
    for (const std::string_view type : kStreetTypes) {
      if (before.ends_with(type)) return first_blank;
    }
  }
  return kNone;
}

std::size_t street_reach_back(std::string_view text, std::size_t hit, std::size_t floor) {
  std::size_t at = hit;
  int blanks = 0;
  while (at > floor) {
    const unsigned char c = byte(text, at - 1);
    if (ascii_letter(c) || beyond_ascii(c) || c == '.' || c == '-') {
      --at;
    } else if ((c == ' ' || c == '\t') && blanks < 2) {
      ++blanks;
      --at;
    } else {
      break;
    }
  }
  return at;
}

// The English street types that a house number may follow ("Prince Albert
// Road 12"), as whole words; types that are common words far more often
// ("Court", "Row", "Walk", "Hill") name no street before a number.
constexpr std::array<std::string_view, 20> kEnglishStreetTypes = {
    "Street", "St.",    "Road",    "Rd.",     "Avenue", "Ave.",    "Lane",     "Drive",   "Boulevard", "Blvd.",
    "Way",    "Close",  "Crescent", "Terrace", "Place", "Square",  "Parkway",  "Gardens", "Grove",     "Mews"};

// A digit after blanks after an English street type that is a word of its
// own; the hit is the first blank.
std::size_t next_english_street_type(std::string_view text, std::size_t from) {
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!ascii_digit(byte(text, i))) continue;
    std::size_t first_blank = i;
    while (const std::size_t length = blank_before(text, first_blank)) first_blank -= length;
    if (first_blank == i || first_blank < from) continue;
    // Every type ends in a lower-case letter or a period: most digits after
    // blanks ("1234 5678") are ruled out by the byte before them.
    if (first_blank == 0) continue;
    const unsigned char last = byte(text, first_blank - 1);
    if (!(last >= 'a' && last <= 'z') && last != '.') continue;
    const std::string_view before = text.substr(0, first_blank);
    for (const std::string_view type : kEnglishStreetTypes) {
      if (!before.ends_with(type)) continue;
      const std::size_t begin = first_blank - type.size();
      if (begin == 0 || !ascii_letter(byte(text, begin - 1))) return first_blank;
    }
  }
  return kNone;
}

bool street_name_byte(unsigned char c) {
  return ascii_letter(c) || beyond_ascii(c) || c == '\'' || c == '-' || c == '.';
}
bool no_gap_byte(unsigned char) { return false; }

// Before the type: the street's name, at most four words apart by blanks.
std::size_t english_street_reach_back(std::string_view text, std::size_t hit, std::size_t floor) {
  return walk_back_words(text, hit, floor, 5, street_name_byte, no_gap_byte);
}

// The name endings that are ordinary words too, last in the list below.
constexpr std::size_t kNameEndingCount = 10;
// How every legal-form word of the organisation expression begins, by first
// byte; the name endings are whole words.
constexpr std::array<std::string_view, 31 + kNameEndingCount> kLegalFormStarts = {
    "GmbH", "gGmbH", "AG",   "SE",      "UG",       "e.",   "KG",     "OHG",   "PartG",        "eG",
    "Inc",  "Co",    "Ltd",  "Limited", "LLC",      "LLP",  "PLC",    "plc",   "S.A.",         "N.V.",
    "B.V.", "City",  "Borough", "District", "Town", "Parish", "Crown", "Magistrates'", "University", "Hospital",
    "Infirmary",
    // name endings
    "Group", "Holdings", "Partners", "Associates", "Foundation", "Trust", "Bank", "Insurance", "Solicitors",
    "Krankenkasse"};

struct LegalFormIndex {
  // For each first byte, the range of kLegalFormStarts sorted by first byte.
  std::array<std::string_view, kLegalFormStarts.size()> sorted{};
  std::array<std::uint8_t, 257> first{};
};

constexpr LegalFormIndex kLegalForms = [] {
  LegalFormIndex index;
  std::size_t next = 0;
  for (unsigned c = 0; c < 256; ++c) {
    index.first[c] = static_cast<std::uint8_t>(next);
    for (const std::string_view start : kLegalFormStarts) {
      if (static_cast<unsigned char>(start[0]) == c) index.sorted[next++] = start;
    }
  }
  index.first[256] = static_cast<std::uint8_t>(next);
  return index;
}();

std::size_t next_legal_form(std::string_view text, std::size_t from) {
  for (std::size_t i = from + 1; i < text.size(); ++i) {
    const unsigned char c = byte(text, i);
    const std::size_t begin = kLegalForms.first[c];
    const std::size_t end = kLegalForms.first[c + 1];
    if (begin == end) continue;
    const std::size_t blank = blank_before(text, i);
    if (blank == 0 || i - blank < from) continue;
    const std::string_view rest = text.substr(i);
    for (std::size_t k = begin; k < end; ++k) {
      if (rest.starts_with(kLegalForms.sorted[k])) return i - blank;
    }
  }
  return kNone;
}

bool organisation_word_byte(unsigned char c) {
  return ascii_letter(c) || ascii_digit(c) || beyond_ascii(c) || c == '\'' || c == '-' || c == '.' || c == ',';
}
bool ampersand(unsigned char c) { return c == '&'; }

std::size_t organisation_reach_back(std::string_view text, std::size_t hit, std::size_t floor) {
  return walk_back_words(text, hit, floor, 6, organisation_word_byte, ampersand);
}

// The word before the last partner of a firm's name: "&", "and" or "und"
// between a name's last letter and a capital letter, a space on each side;
// the hit is the space before it.
std::size_t next_partner_join(std::string_view text, std::size_t from) {
  for (std::size_t i = std::max<std::size_t>(from + 1, 2); i + 2 < text.size(); ++i) {
    const char c = text[i];
    if ((c != '&' && c != 'a' && c != 'u') || text[i - 1] != ' ') continue;
    const unsigned char last = byte(text, i - 2);
    if (!(last >= 'a' && last <= 'z') && !(last >= 0x80 && last <= 0xBF)) continue;  // a letter of a name
    const std::string_view rest = text.substr(i);
    const std::size_t join = rest.starts_with("& ") ? 2 : rest.starts_with("and ") || rest.starts_with("und ") ? 4 : 0;
    if (join == 0 || i + join >= text.size()) continue;
    const unsigned char next = byte(text, i + join);
    if ((next >= 'A' && next <= 'Z') || next >= 0xC3) return i - 1;
  }
  return kNone;
}

bool partner_word_byte(unsigned char c) {
  return ascii_letter(c) || beyond_ascii(c) || c == '\'' || c == '-' || c == '.';
}
bool comma(unsigned char c) { return c == ','; }

// Before the join: at most four names and a salutation or title ("Dr."),
// apart by commas and blanks.
std::size_t partner_reach_back(std::string_view text, std::size_t hit, std::size_t floor) {
  return walk_back_words(text, hit, floor, 4, partner_word_byte, comma);
}

}  // namespace

std::span<const std::string_view> street_type_words() { return kStreetTypes; }

std::span<const std::string_view> english_street_type_words() { return kEnglishStreetTypes; }

std::span<const std::string_view> name_ending_words() {
  return std::span<const std::string_view>(kLegalFormStarts).last(kNameEndingCount);
}

const MatchAnchor kEmailAnchor{next_at_sign, email_reach_back};
const MatchAnchor kIpv6Anchor{next_colon, ipv6_reach_back};
const MatchAnchor kStreetAnchor{next_street_type, street_reach_back};
const MatchAnchor kEnglishStreetAnchor{next_english_street_type, english_street_reach_back};
const MatchAnchor kOrganisationAnchor{next_legal_form, organisation_reach_back};
const MatchAnchor kPartnerFirmAnchor{next_partner_join, partner_reach_back};

}  // namespace veskor::backend::detection
