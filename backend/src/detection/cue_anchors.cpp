#include "detection/cue_anchors.hpp"

#include <array>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veskor::backend::detection {

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Whether the text's byte `t` stands for the cue's byte `w` (a lower-case
// ASCII letter, a sign, or a byte of "ü") at `at`, with the bytes it takes in `length`.
bool same_letter(std::string_view text, std::size_t at, char w, std::size_t& length) {
  const auto t = static_cast<unsigned char>(text[at]);
  const auto rest = text.substr(at);
  length = 1;
  // A sign inside a cue ("a/c") stands for itself.
  if (!(w >= 'a' && w <= 'z') && static_cast<unsigned char>(w) < 0x80) return t == static_cast<unsigned char>(w);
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

// Whether one of `cues` begins a word at `at` (no ASCII letter, digit or
// underscore before it).
template <std::size_t N>
bool cue_at(std::string_view text, std::size_t at, const std::array<std::string_view, N>& cues) {
  if (at > 0 && ascii_word_byte(static_cast<unsigned char>(text[at - 1]))) return false;
  for (const std::string_view cue : cues) {
    if (starts_with_cue(text, at, cue)) return true;
  }
  return false;
}

// The first two bytes a cue of a list may begin with, each with 0x20 set (so
// an ASCII letter in either case gives its lower case); the scan looks for
// such a pair before it tries the cues themselves.
struct BytePairs {
  std::array<std::array<unsigned char, 2>, 24> pairs{};
  std::size_t count = 0;

  constexpr void add(unsigned char first, unsigned char second) {
    first |= 0x20;
    second |= 0x20;
    for (std::size_t i = 0; i < count; ++i) {
      if (pairs[i][0] == first && pairs[i][1] == second) return;
    }
    pairs[count++] = {first, second};
  }
};

// The cues' first characters are ASCII letters; a letter that PCRE2 also
// takes from beyond ASCII adds the pairs that spelling begins with.
template <std::size_t N>
constexpr BytePairs byte_pairs(const std::array<std::string_view, N>& cues) {
  BytePairs set;
  for (const std::string_view cue : cues) {
    const auto first = static_cast<unsigned char>(cue[0]);
    const auto second = static_cast<unsigned char>(cue[1]);
    set.add(first, second);
    if (second == 's') set.add(first, 0xC5);  // U+017F
    if (second == 'k') set.add(first, 0xE2);  // U+212A
    if (first == 's') set.add(0xC5, 0xBF);
    if (first == 'k') set.add(0xE2, 0x84);
  }
  return set;
}

// The first place at or after `from` where one of `cues` begins a word.
template <const auto& cues>
std::size_t next_cue(std::string_view text, std::size_t from) {
  static constexpr BytePairs kPairs = byte_pairs(cues);
  std::size_t i = from;
#if defined(__SSE2__)
  // Sixteen places at a time: the byte at each and the one after it, against
  // every pair.
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const __m128i bit = _mm_set1_epi8(0x20);
  __m128i firsts[kPairs.count];
  __m128i seconds[kPairs.count];
  for (std::size_t k = 0; k < kPairs.count; ++k) {
    firsts[k] = _mm_set1_epi8(static_cast<char>(kPairs.pairs[k][0]));
    seconds[k] = _mm_set1_epi8(static_cast<char>(kPairs.pairs[k][1]));
  }
  for (; i + 17 <= text.size(); i += 16) {
    const __m128i here = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)), bit);
    const __m128i next = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 1)), bit);
    __m128i found = _mm_setzero_si128();
    for (std::size_t k = 0; k < kPairs.count; ++k) {
      const __m128i pair = _mm_and_si128(_mm_cmpeq_epi8(here, firsts[k]), _mm_cmpeq_epi8(next, seconds[k]));
      found = _mm_or_si128(found, pair);
    }
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(found)); mask != 0; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctz(mask));
      if (cue_at(text, at, cues)) return at;
    }
  }
#endif
  for (; i < text.size(); ++i) {
    if (cue_at(text, i, cues)) return i;
  }
  return kNone;
}

std::size_t at_hit(std::string_view, std::size_t hit, std::size_t) { return hit; }

// Each list holds how every alternative of its cue expression begins.
constexpr std::array<std::string_view, 2> kSocialSecurity = {"social", "ss"};
constexpr std::array<std::string_view, 2> kNationalInsurance = {"national", "ni"};
constexpr std::array<std::string_view, 6> kInsuranceNumber = {"renten", "sozial", "versicherungs", "sv", "vs", "rv"};
constexpr std::array<std::string_view, 7> kDocument = {"personal", "ausweis", "reise", "pa",
                                                       "dokument", "id", "document"};
constexpr std::array<std::string_view, 3> kLicence = {"driv", "f\xC3\xBChrerschein", "dl"};
constexpr std::array<std::string_view, 2> kGermanAccount = {"konto", "kto"};
constexpr std::array<std::string_view, 3> kEnglishAccount = {"bank", "acc", "a/c"};
constexpr std::array<std::string_view, 4> kRouting = {"routing", "aba", "rtn", "transit"};
constexpr std::array<std::string_view, 1> kSortCode = {"sort"};
constexpr std::array<std::string_view, 15> kPhone = {
    "ph", "tel", "call", "cell", "mobil", "fax", "handy", "contact", "kontakt", "sms", "text", "whatsapp", "reach",
    "erreichbar", "r\xC3\xBC"};  // "rückruf"

}  // namespace

const MatchAnchor kSocialSecurityCueAnchor{next_cue<kSocialSecurity>, at_hit};
const MatchAnchor kNationalInsuranceCueAnchor{next_cue<kNationalInsurance>, at_hit};
const MatchAnchor kInsuranceNumberCueAnchor{next_cue<kInsuranceNumber>, at_hit};
const MatchAnchor kDocumentCueAnchor{next_cue<kDocument>, at_hit};
const MatchAnchor kLicenceCueAnchor{next_cue<kLicence>, at_hit};
const MatchAnchor kGermanAccountCueAnchor{next_cue<kGermanAccount>, at_hit};
const MatchAnchor kEnglishAccountCueAnchor{next_cue<kEnglishAccount>, at_hit};
const MatchAnchor kRoutingCueAnchor{next_cue<kRouting>, at_hit};
const MatchAnchor kSortCodeCueAnchor{next_cue<kSortCode>, at_hit};
const MatchAnchor kPhoneCueAnchor{next_cue<kPhone>, at_hit};

}  // namespace veskor::backend::detection
