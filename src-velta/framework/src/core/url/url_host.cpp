/*
 * Supplies the URL parser's low-level pieces: ASCII character classes, scheme facts, the
 * percent-encode sets, and host parsing. parse_host is what the parser's host states call.
 * Bracketed text goes to parse_ipv6. Non-special schemes get an opaque host that is checked for
 * forbidden code points. Special schemes get a percent-decoded, lowercased ASCII domain that
 * becomes a dotted IPv4 string when its last label looks numeric. Non-ASCII text and "xn--" labels
 * are refused with unsupported_idna rather than mapped. The drive-letter and dot-segment tests at
 * the end serve the file and path states.
 */
#include <array>
#include <cstddef>
#include <cstdio>
#include <utility>

#include "url_internal.hpp"

namespace velta::url_detail {


bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// The argument must already be a decimal or hex digit, and callers check this first. Octal and
// decimal digits map the same way, so parse_ipv4_number uses it for every radix.
int hex_value(char c) { return is_digit(c) ? c - '0' : (to_lower(c) - 'a' + 10); }

bool is_special_scheme(std::string_view s) {
  for (auto scheme : kSpecialSchemes)
    if (s == scheme) return true;
  return false;
}

// The file scheme and non-special schemes have no default port.
std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}


// Every set encodes control bytes and bytes above 0x7E. The sets then nest: query inside
// special_query, query inside path, and path inside userinfo. fragment stands apart and leaves '#'
// unencoded.
bool in_encode_set(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  const auto query = [c] { return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>'; };
  const auto path = [&] { return query() || c == '?' || c == '`' || c == '{' || c == '}'; };
  switch (set) {
    case EncodeSet::c0_control:
      return false;
    case EncodeSet::fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::query:
      return query();
    case EncodeSet::special_query:
      return query() || c == '\'';
    case EncodeSet::path:
      return path();
    case EncodeSet::userinfo:
      return path() || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|';
  }
  return true;
}

void percent_encode_byte(unsigned char c, EncodeSet set, std::string& out) {
  if (!in_encode_set(c, set)) {
    out += static_cast<char>(c);
    return;
  }
  // Hex digits are upper case, so 0xE9 becomes "%E9".
  static constexpr char digits[] = "0123456789ABCDEF";
  out += '%';
  out += digits[c >> 4];
  out += digits[c & 0xF];
}

std::string percent_encode(std::string_view s, EncodeSet set) {
  std::string out;
  for (char c : s) percent_encode_byte(static_cast<unsigned char>(c), set, out);
  return out;
}

// Only a '%' followed by two hex digits is decoded; any other '%' is copied as it is. The result
// may hold any byte value, and parse_host refuses non-ASCII bytes afterwards.
std::string percent_decode(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
      out += static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// ---- hosts -----------------------------------------------------------------

bool is_forbidden_host_code_point(unsigned char c) {
  // The length is given explicitly so that the leading NUL belongs to the set.
  static constexpr std::string_view forbidden("\0\t\n\r #/:<>?@[\\]^|", 17);
  return forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_forbidden_domain_code_point(unsigned char c) {
  // Domains also forbid '%'. Decoding runs first, so a '%' that is left over comes from an escape
  // that did not decode.
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// This returns at least one part, and empty parts are kept: "a..b." gives "a", "", "b", "".
std::vector<std::string_view> split_dots(std::string_view s) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = s.find('.', start);
    parts.push_back(s.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// One part of an IPv4 address: decimal, octal with a leading 0, or hex with 0x.
// Values beyond 2^32 are clamped; they fail the range checks either way.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
  // "0x" with nothing after it yields 0, and a lone "0" is read as decimal.
  if (s.empty()) return std::nullopt;
  int radix = 10;
  if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    s.remove_prefix(2);
    radix = 16;
  } else if (s.size() >= 2 && s[0] == '0') {
    s.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : s) {
    const bool ok = radix == 16 ? is_hex(c) : radix == 10 ? is_digit(c) : (c >= '0' && c <= '7');
    if (!ok) return std::nullopt;
    value = value * radix + hex_value(c);
    // The cap keeps a long digit string from overflowing the 64-bit value.
    if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
  }
  return value;
}

// One trailing dot is ignored, so "1.2.3.4." still ends in a number. An all-digit label counts
// even if it is not valid octal, so that parse_ipv4 rejects it and the host fails.
bool ends_in_a_number(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  bool all_digits = !last.empty();
  for (char c : last) all_digits = all_digits && is_digit(c);
  return all_digits || parse_ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view s) {
  auto parts = split_dots(s);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    const auto n = parse_ipv4_number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // With n parts the last one must be below 2^(8*(5-n)): a single part may use all 32 bits, and
  // four parts allow one byte each.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(address >> 24 & 255), unsigned(address >> 16 & 255),
                unsigned(address >> 8 & 255), unsigned(address & 255));
  return std::string(text);
}

std::optional<std::string> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0, p = 0;
  std::optional<std::size_t> compress;
  const auto at = [&](std::size_t i) { return i < in.size() ? static_cast<int>(in[i]) : kEof; };
  // A leading "::" marks compression at piece 1. A lone leading ':' fails.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != kEof) {
    // A ninth piece fails.
    if (piece == 8) return std::nullopt;
    if (at(p) == ':') {
      if (compress) return std::nullopt;
      ++p;
      compress = ++piece;
      continue;
    }
    unsigned value = 0, length = 0;
    while (length < 4 && is_hex(at(p))) {
      value = value * 16 + hex_value(in[p]);
      ++p;
      ++length;
    }
    if (at(p) == '.') {
      if (length == 0) return std::nullopt;
      p -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(p) != kEof) {
        std::optional<unsigned> v4;
        if (numbers_seen > 0) {
          if (at(p) == '.' && numbers_seen < 4)
            ++p;
          else
            return std::nullopt;
        }
        if (!is_digit(at(p))) return std::nullopt;
        while (is_digit(at(p))) {
          const unsigned n = in[p] - '0';
          if (!v4)
            v4 = n;
          else if (*v4 == 0)
            return std::nullopt;
          else
            v4 = *v4 * 10 + n;
          if (*v4 > 255) return std::nullopt;
          ++p;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + *v4);
        if (++numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    // A ':' must be followed by more text, so a trailing single colon fails. Any other character
    // fails.
    if (at(p) == ':') {
      if (at(++p) == kEof) return std::nullopt;
    } else if (at(p) != kEof) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // The pieces after the "::" move to the end of the address. "::1" ends with piece 2 and compress
  // 1, so one piece moves to index 7, leaving seven zero pieces before 1.
  if (compress) {
    std::size_t swaps = piece - *compress;
    for (piece = 7; piece != 0 && swaps > 0; --piece, --swaps) {
      std::swap(address[piece], address[*compress + swaps - 1]);
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  // Serialise, compressing the first longest run of two or more zero pieces.
  std::size_t best = 8, best_len = 1;
  for (std::size_t i = 0; i < 8;) {
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_len) {
      best = i;
      best_len = j - i;
    }
    i = j == i ? i + 1 : j;
  }
  std::string out = "[";
  for (std::size_t i = 0; i < 8; ++i) {
    if (i == best) {
      // At index 0 the run is written as "::". Elsewhere the ':' written after the previous piece
      // supplies the first colon, so 1,0,0,0,0,0,0,2 gives "[1::2]".
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    char text[8];
    // Pieces are written in lower-case hex without leading zeros.
    std::snprintf(text, sizeof text, "%x", unsigned(address[i]));
    out += text;
    if (i != 7) out += ':';
  }
  return out + "]";
}

// The host parser. `opaque` is set for URLs of non-special schemes.
std::optional<std::string> parse_host(std::string_view input, bool opaque, UrlError& error) {
  // error is reset first, so any failure other than the IDNA checks reports invalid.
  error = UrlError::invalid;
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  if (opaque) {
    for (char c : input) {
      if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
    // An opaque host keeps its case and escapes and encodes only control and non-ASCII bytes.
    return percent_encode(input, EncodeSet::c0_control);
  }
  // Decoding comes before lowercasing, so "%41" and "a" give the same domain.
  std::string domain = percent_decode(input);
  for (char& c : domain) {
    // Non-ASCII bytes, whether written directly or decoded from escapes, are refused with no IDNA
    // mapping.
    if (static_cast<unsigned char>(c) >= 0x80) {
      error = UrlError::unsupported_idna;
      return std::nullopt;
    }
    c = to_lower(c);
  }
  for (auto label : split_dots(domain)) {
    if (label.substr(0, 4) == "xn--") {
      error = UrlError::unsupported_idna;
      return std::nullopt;
    }
  }
  // Text that is empty after decoding fails.
  if (domain.empty()) return std::nullopt;
  for (char c : domain) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  // A numeric last label commits the host to IPv4, so "a.1" fails rather than being kept as a
  // domain.
  if (ends_in_a_number(domain)) return parse_ipv4(domain);
  return domain;
}

// A drive letter may be written with '|' as well as ':'.
bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

// "C:/x" and "C:" start with a drive letter; "C:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

// lower must already be lower case, since only s is folded.
bool equals_lower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (to_lower(s[i]) != lower[i]) return false;
  }
  return true;
}

// Percent-encoded dots count in either hex case, so "%2E" is a single dot.
bool is_single_dot(std::string_view s) { return s == "." || equals_lower(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_lower(s, ".%2e") || equals_lower(s, "%2e.") || equals_lower(s, "%2e%2e");
}

}  // namespace velta::url_detail
