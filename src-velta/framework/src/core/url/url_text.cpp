// UTF-8 decoding and encoding for the URL parser and the URL pattern.
#include "url_text.hpp"

namespace velta::url_detail {

namespace {

// U+FFFD is returned for a byte that cannot start a sequence and for a sequence cut short, and
// `to_scalar_values` uses this value to tell which input bytes to keep.
constexpr char32_t kReplacement = U'\uFFFD';

// Decodes the scalar value at `i` and moves `i` past it; an ill-formed
// sequence gives U+FFFD and `i` moves past its maximal subpart only.
char32_t next_scalar(std::string_view in, std::size_t& i) {
  const auto b = static_cast<unsigned char>(in[i]);
  std::size_t needed = 0;
  unsigned char lower = 0x80, upper = 0xBF;
  char32_t cp = 0;
  if (b <= 0x7F) {
    ++i;
    return b;
  } else if (b >= 0xC2 && b <= 0xDF) {
    needed = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    needed = 2;
    cp = b & 0x0F;
    // Only the first continuation byte gets these narrower bounds. E0 needs A0–BF so that overlong
    // three-byte forms are rejected, ED stops at 9F so that surrogates are rejected, F0 needs 90
    // or more so that overlong four-byte forms are rejected, and F4 stops at 8F so that the value
    // stays at or below U+10FFFF.
    if (b == 0xE0) lower = 0xA0;
    if (b == 0xED) upper = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    needed = 3;
    cp = b & 0x07;
    if (b == 0xF0) lower = 0x90;
    if (b == 0xF4) upper = 0x8F;
  } else {
    // Bytes 80–BF, C0, C1 and F5–FF never start a sequence, so each of them becomes its own
    // U+FFFD.
    ++i;
    return kReplacement;
  }
  std::size_t j = i + 1;
  for (std::size_t seen = 0; seen < needed; ++seen, ++j) {
    if (j >= in.size()) break;
    const auto cb = static_cast<unsigned char>(in[j]);
    if (cb < lower || cb > upper) break;
    cp = (cp << 6) | (cb & 0x3F);
    // After the first continuation byte, every later one only has to be in 80–BF.
    lower = 0x80;
    upper = 0xBF;
  }
  // For input "E2 82" that ends early, `needed` is 2 and `j` stops at i+2, so the result is U+FFFD
  // and both bytes are consumed together.
  const bool whole = j - i == needed + 1;
  i = j;
  return whole ? cp : kReplacement;
}

// The byte count comes from the value's range: below 0x80 one byte, below 0x800 two, below 0x10000
// three, and four otherwise.
void append_utf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string to_scalar_values(std::string_view in) {
  std::string out;
  // This is only a starting size, because one bad byte grows into three bytes of U+FFFD.
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) {
    const std::size_t start = i;
    const char32_t c = next_scalar(in, i);
    if (c == kReplacement) append_utf8(c, out);  // also a well-formed U+FFFD: the same bytes
    else out.append(in.substr(start, i - start));
  }
  return out;
}

std::u32string decode_utf8(std::string_view in) {
  std::u32string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size();) out += next_scalar(in, i);
  return out;
}

std::string encode_utf8(std::u32string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char32_t c : in) append_utf8(c, out);
  return out;
}

}  // namespace velta::url_detail
