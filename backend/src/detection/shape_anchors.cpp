/*
 * Supplies three anchors, each pairing a forward finder with a reach-back. The finder returns the
 * offset of the next hit, or npos when there is none. The reach-back says how far before that hit
 * a match may begin, never below `floor`. The machine-readable line finder probes 16-byte windows
 * only at multiples of 15, because any run of 30 qualifying characters covers one: a run over
 * 7..36 holds the window 15..30. SSE2 builds test sixteen offsets per step and finish the tail
 * with a byte loop.
 */
#include "detection/shape_anchors.hpp"

#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace veskor::backend::detection {

namespace {

constexpr std::size_t kNoShape = std::string_view::npos;
constexpr std::size_t kLineWindow = 16;
constexpr std::size_t kLineStep = 15;  // a run of 30 holds a window at a multiple of it
constexpr std::size_t kLongestLine = 44;

bool capital(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool line_character(unsigned char c) { return capital(c) || (c >= '0' && c <= '9') || c == '<'; }

#if defined(__SSE2__)
// Per byte of `bytes`, all ones when it lies in [low, high] (both ASCII;
// bytes beyond ASCII compare as negative and never do).
__m128i in_range(__m128i bytes, char low, char high) {
  // The signed compares are strict, so they are set against the neighbours of the bounds: 'A'
  // becomes greater than '@' and 'Z' becomes less than '['. Together they give an inclusive range.
  return _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(static_cast<char>(low - 1))),
                       _mm_cmplt_epi8(bytes, _mm_set1_epi8(static_cast<char>(high + 1))));
}
__m128i load(std::string_view text, std::size_t at) {
  // This is an unaligned 16-byte read. Each caller keeps it inside the text: the line finder
  // checks at + 16 <= size, and the other finders check i + 17 or i + 18 to cover their shifted
  // loads.
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
}
#endif

bool all_line_characters(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
  const __m128i bytes = load(text, at);
  const __m128i in = _mm_or_si128(_mm_or_si128(in_range(bytes, 'A', 'Z'), in_range(bytes, '0', '9')),
                                  _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
  // Each byte sets one mask bit, so 0xFFFF means all sixteen bytes are capitals, digits or '<'.
  return _mm_movemask_epi8(in) == 0xFFFF;
#else
  for (std::size_t i = at; i < at + kLineWindow; ++i) {
    if (!line_character(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
#endif
}

std::size_t next_line_window(std::string_view text, std::size_t from) {
  // `from` is rounded up to the next multiple of 15: a start of 16 becomes (16 + 14) / 15 * 15 =
  // 30, and a start of 0 stays 0.
  for (std::size_t at = (from + kLineStep - 1) / kLineStep * kLineStep; at + kLineWindow <= text.size();
       at += kLineStep) {
    if (all_line_characters(text, at)) return at;
  }
  return kNoShape;
}

std::size_t line_reach_back(std::string_view text, std::size_t hit, std::size_t floor) {
  // Walks left over qualifying characters, stopping at `floor`, at a non-qualifying byte, or after
  // 43 steps.
  std::size_t at = hit;
  while (at > floor && hit - at < kLongestLine - 1 && line_character(static_cast<unsigned char>(text[at - 1]))) --at;
  return at;
}

std::size_t next_two_capitals(std::string_view text, std::size_t from) {
  std::size_t i = from;
#if defined(__SSE2__)
  // The second load starts at i + 1 and ends at i + 16, hence the bound of i + 17.
  for (; i + 17 <= text.size(); i += 16) {
    const __m128i pairs = _mm_and_si128(in_range(load(text, i), 'A', 'Z'), in_range(load(text, i + 1), 'A', 'Z'));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(pairs)); mask != 0) {
      // The lowest set bit is the first offset in this block whose byte and next byte are both
      // capitals.
      return i + static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
#endif
  // Finishes the bytes the vector loop could not cover and does all of the work in builds without
  // SSE2.
  for (; i + 1 < text.size(); ++i) {
    if (capital(static_cast<unsigned char>(text[i])) && capital(static_cast<unsigned char>(text[i + 1]))) return i;
  }
  return kNoShape;
}

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

std::size_t next_spaced_digit(std::string_view text, std::size_t from) {
  // The digit before the space lies at or after `from`.
  std::size_t i = from;
#if defined(__SSE2__)
  // Loads at i, i + 1 and i + 2 check a digit, a space and a digit at once; the last load ends at
  // i + 17.
  for (; i + 18 <= text.size(); i += 16) {
    const __m128i before = in_range(load(text, i), '0', '9');
    const __m128i space = _mm_cmpeq_epi8(load(text, i + 1), _mm_set1_epi8(' '));
    const __m128i after = in_range(load(text, i + 2), '0', '9');
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_and_si128(before, space), after)));
        mask != 0) {
      // Mask bit k means the digit is at i + k, so the hit returned is the space at i + k + 1.
      return i + 1 + static_cast<std::size_t>(__builtin_ctz(mask));
    }
  }
#endif
  for (; i + 2 < text.size(); ++i) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data() + i);
    if (digit(bytes[0]) && bytes[1] == ' ' && digit(bytes[2])) return i + 1;
  }
  return kNoShape;
}

std::size_t spaced_digits_reach_back(std::string_view text, std::size_t hit, std::size_t floor) {
  std::size_t at = hit;
  // Steps back over at most ten digits and spaces, and never below `floor`.
  while (at > floor && hit - at < 10) {
    const auto c = static_cast<unsigned char>(text[at - 1]);
    if (!digit(c) && c != ' ') break;
    --at;
  }
  return at;
}

// The two capitals begin the number, so no match starts before the hit.
std::size_t at_hit(std::string_view, std::size_t hit, std::size_t) { return hit; }

}  // namespace

const MatchAnchor kMachineReadableLineAnchor{next_line_window, line_reach_back};
const MatchAnchor kSpacedDigitsAnchor{next_spaced_digit, spaced_digits_reach_back};
const MatchAnchor kTwoCapitalsAnchor{next_two_capitals, at_hit};

}  // namespace veskor::backend::detection
