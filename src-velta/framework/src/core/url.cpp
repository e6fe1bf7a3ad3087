/*
 * Parses text into a Url with a state machine that follows the URL standard's parser, and
 * serialises the Url back through its accessors. The UrlParser constructor cleans the input first:
 * ill-formed UTF-8 becomes U+FFFD, outer C0/space bytes are trimmed and tabs and newlines are
 * removed. run() then feeds one byte or kEof at a time to run_state, which writes each component
 * straight into the caller's Url and keeps the component in progress in buffer_. Host text goes
 * through parse_host, which handles bracketed IPv6, opaque hosts, ASCII domains and IPv4 forms.
 * The url_component functions canonicalise a single component by starting the machine in an
 * override state against a dummy URL.
 */
#include "velta/url.hpp"

#include <array>
#include <cstddef>
#include <cstdio>
#include <utility>

namespace velta {
namespace {

// Marks a position past the end of the input; being negative, it never equals a byte value widened
// from unsigned char (0 to 255).
constexpr int kEof = -1;

bool is_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_hex(int c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char to_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Assumes the caller already checked the digit; e.g. 'B' lowers to 'b' and gives 'b' - 'a' + 10 =
// 11, while '7' gives 7, so octal and decimal parsing reuse it.
int hex_value(char c) { return is_digit(c) ? c - '0' : (to_lower(c) - 'a' + 10); }

bool is_special_scheme(std::string_view s) {
  return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

std::optional<std::uint16_t> default_port(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return std::nullopt;
}

enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// Bytes outside printable ASCII (0x20 to 0x7E) are encoded in every set, so c0_control adds
// nothing to that. query is contained in special_query and path, and path in userinfo.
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
      // The range '[' to '^' covers '[', '\', ']' and '^'.
      return path() || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' || (c >= '[' && c <= '^') || c == '|';
  }
  // Reached only for a value outside the enumerators, which is then encoded.
  return true;
}

// Appends to out rather than returning, so callers can write straight into a URL field; e.g. a
// space with the path set appends "%20", and byte 0xE9 appends "%E9" with uppercase hex.
void percent_encode_byte(unsigned char c, EncodeSet set, std::string& out) {
  if (!in_encode_set(c, set)) {
    out += static_cast<char>(c);
    return;
  }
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

// Only '%' followed by two hex digits is decoded; "%4" or "%zz" are copied as they stand. Decoded
// bytes may be anything, including 0x80 and above, which parse_host checks afterwards.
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

// Replaces every ill-formed UTF-8 sequence by U+FFFD, the way the standard's
// UTF-8 decoder does, so the parser always works on scalar values.
std::string to_scalar_values(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  // U+FFFD encoded as UTF-8.
  static constexpr std::string_view replacement = "\xEF\xBF\xBD";
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    std::size_t needed = 0;
    unsigned char lower = 0x80, upper = 0xBF;
    if (b <= 0x7F) {
      out += static_cast<char>(b);
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      needed = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      needed = 2;
      if (b == 0xE0) lower = 0xA0;
      if (b == 0xED) upper = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      needed = 3;
      if (b == 0xF0) lower = 0x90;
      if (b == 0xF4) upper = 0x8F;
    } else {
      // C0, C1, F5 to FF and stray continuation bytes 80 to BF each become one replacement.
      out += replacement;
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    for (std::size_t seen = 0; seen < needed; ++seen, ++j) {
      if (j >= in.size()) break;
      const auto cb = static_cast<unsigned char>(in[j]);
      if (cb < lower || cb > upper) break;
      lower = 0x80;
      upper = 0xBF;
    }
    // A broken sequence gives one U+FFFD for the bytes taken so far, and i = j resumes at the byte
    // that broke it; e.g. E2 82 'A' yields U+FFFD then 'A'.
    if (j - i == needed + 1) {
      out.append(in.substr(i, j - i));
    } else {
      out += replacement;
    }
    i = j;
  }
  return out;
}

// ---- hosts -----------------------------------------------------------------

bool is_forbidden_host_code_point(unsigned char c) {
  // The explicit length 17 keeps the leading NUL, which a plain C-string construction would cut
  // off.
  static constexpr std::string_view forbidden("\0\t\n\r #/:<>?@[\\]^|", 17);
  return forbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

// '%' is forbidden because domains are checked after percent-decoding, so a leftover '%' means
// undecodable text such as "%zz".
bool is_forbidden_domain_code_point(unsigned char c) {
  return is_forbidden_host_code_point(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Always returns at least one part and keeps empty ones: "a..b." gives {"a", "", "b", ""} and ""
// gives {""}.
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
  if (s.empty()) return std::nullopt;
  // A leading "0x" means hex and a leading "0" on two or more chars means octal; "0x" alone leaves
  // nothing to read and gives 0, and "08" fails on the '8'.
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
    // Capping at 2^40 keeps value * radix far from uint64 overflow, and the capped value still
    // fails every range check in parse_ipv4.
    if (value > (std::uint64_t{1} << 40)) value = std::uint64_t{1} << 40;
  }
  return value;
}

// Decides whether a domain must be read as IPv4. One trailing empty label (a trailing dot) is
// ignored; e.g. "example.123" and "a.0x1f" count, "a.b" does not.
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
  // With n parts the last must be below 2^(8 * (5 - n)): 2^32 for one part, 2^8 for four.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", unsigned(address >> 24 & 255), unsigned(address >> 16 & 255),
                unsigned(address >> 8 & 255), unsigned(address & 255));
  return std::string(text);
}

// Takes the text between the brackets. piece indexes the eight 16-bit pieces and compress records
// the piece where "::" occurred.
std::optional<std::string> parse_ipv6(std::string_view in) {
  std::array<std::uint16_t, 8> address{};
  std::size_t piece = 0, p = 0;
  std::optional<std::size_t> compress;
  const auto at = [&](std::size_t i) { return i < in.size() ? static_cast<int>(in[i]) : kEof; };
  // A leading ':' must be "::"; as in the standard, piece becomes 1 and compress 1.
  if (at(p) == ':') {
    if (at(p + 1) != ':') return std::nullopt;
    p += 2;
    compress = ++piece;
  }
  while (at(p) != kEof) {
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
    // A '.' here means an embedded IPv4 tail: p rewinds over the digits just read, which are
    // reparsed as decimal, and it needs two free pieces, hence piece > 6 fails.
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
          // A digit after a leading 0 fails, so "01" is rejected.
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
    // A ':' after a piece must be followed by more text; a trailing single ':' fails.
    if (at(p) == ':') {
      if (at(++p) == kEof) return std::nullopt;
    } else if (at(p) != kEof) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  // Moves the pieces written after "::" to the end of the array and leaves zeros between; e.g.
  // "1::2" first gives {1, 2, 0, ...} with piece 2 and compress 1, then one swap gives {1, 0, 0,
  // 0, 0, 0, 0, 2}.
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
  // best_len starts at 1, so only runs of two or more compress, and the strict > keeps the first
  // of equal runs.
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
    // The run prints "::" at index 0, otherwise ":" because the previous piece already added its
    // colon; all zeros give "[::]" and {1, 0, ..., 0} gives "[1::]".
    if (i == best) {
      out += i == 0 ? "::" : ":";
      i += best_len - 1;
      continue;
    }
    char text[8];
    std::snprintf(text, sizeof text, "%x", unsigned(address[i]));
    out += text;
    if (i != 7) out += ':';
  }
  return out + "]";
}

// The host parser. `opaque` is set for URLs of non-special schemes.
std::optional<std::string> parse_host(std::string_view input, bool opaque, UrlError& error) {
  // Stays invalid unless one of the IDNA branches changes it.
  error = UrlError::invalid;
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    return parse_ipv6(input.substr(1, input.size() - 2));
  }
  // Opaque hosts are not decoded or lowercased; only forbidden code points fail, and bytes outside
  // printable ASCII are percent-encoded.
  if (opaque) {
    for (char c : input) {
      if (is_forbidden_host_code_point(static_cast<unsigned char>(c))) return std::nullopt;
    }
    return percent_encode(input, EncodeSet::c0_control);
  }
  // Special hosts are decoded and lowercased, so "%41" becomes 'a'. Non-ASCII bytes, raw or
  // decoded, report unsupported_idna rather than invalid.
  std::string domain = percent_decode(input);
  for (char& c : domain) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      error = UrlError::unsupported_idna;
      return std::nullopt;
    }
    c = to_lower(c);
  }
  for (auto label : split_dots(domain)) {
    // Runs after lowercasing, so "XN--" labels are caught too.
    if (label.substr(0, 4) == "xn--") {
      error = UrlError::unsupported_idna;
      return std::nullopt;
    }
  }
  if (domain.empty()) return std::nullopt;
  for (char c : domain) {
    if (is_forbidden_domain_code_point(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (ends_in_a_number(domain)) return parse_ipv4(domain);
  return domain;
}

bool is_windows_drive_letter(std::string_view s) {
  return s.size() == 2 && is_alpha(s[0]) && (s[1] == ':' || s[1] == '|');
}

bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }

// "c:" or "c|" counts only when followed by the end or one of "/\?#", so "c:x" does not.
bool starts_with_windows_drive_letter(std::string_view s) {
  if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool equals_lower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (to_lower(s[i]) != lower[i]) return false;
  }
  return true;
}

// Percent-encoded dots match in either case, e.g. "%2E" and ".%2e".
bool is_single_dot(std::string_view s) { return s == "." || equals_lower(s, "%2e"); }

bool is_double_dot(std::string_view s) {
  return s == ".." || equals_lower(s, ".%2e") || equals_lower(s, "%2e.") || equals_lower(s, "%2e%2e");
}

}  // namespace

// ---- the state machine -----------------------------------------------------

class UrlParser {
 public:
  // Each run_state step handles one byte or kEof in the current state, moves to a next state, and
  // may reconsume the byte by decrementing pointer_.
  enum class State {
    scheme_start,
    scheme,
    no_scheme,
    special_relative_or_authority,
    path_or_authority,
    relative,
    relative_slash,
    special_authority_slashes,
    special_authority_ignore_slashes,
    authority,
    host,
    hostname,
    port,
    file,
    file_slash,
    file_host,
    path_start,
    path,
    opaque_path,
    query,
    fragment,
  };

  // `override` starts the machine inside one component of an existing URL,
  // as the standard's "state override" does.
  UrlParser(std::string_view input, const Url* base, Url& url, std::optional<State> override)
      : base_(base), url_(url), state_(override.value_or(State::scheme_start)), override_(override) {
    // Scalar-value cleanup applies to component input as well.
    std::string text = to_scalar_values(input);
    std::size_t begin = 0, end = text.size();
    // Trimming happens only for whole URLs; component setters keep outer spaces, which the
    // component state then encodes or rejects.
    if (!override) {
      while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
      while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    }
    // Tabs and newlines are dropped anywhere in the text, not just at the ends.
    for (std::size_t i = begin; i < end; ++i) {
      if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') input_ += text[i];
    }
  }

  // pointer_ advances after every step, so a state reconsumes by decrementing it first. Each state
  // still sees kEof once, because the end check follows the step: a step at kEof that decrements
  // pointer_ runs again in the new state.
  bool run() {
    for (;; ++pointer_) {
      const int c =
          pointer_ < static_cast<std::ptrdiff_t>(input_.size()) ? static_cast<unsigned char>(input_[pointer_]) : kEof;
      const Step step = run_state(c);
      if (step == Step::fail) return false;
      if (step == Step::stop) return true;
      // Empty input still gets one step with kEof, and that can move to another state and repeat.
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) return true;
    }
  }

  UrlError error() const { return error_; }

  // The URL that single components are canonicalised against.
  static Url special_dummy() { return *Url::parse("https://dummy.invalid/"); }
  static Url blank() { return Url(); }
  // Empties the path so path() builds from nothing rather than from the dummy's single empty
  // segment.
  static void clear_path(Url& url) { url.segments_.clear(); }

 private:
  enum class Step { next, stop, fail };

  // Follows the current scheme_, so its answer changes once the scheme state has stored the
  // scheme.
  bool special() const { return is_special_scheme(url_.scheme_); }
  std::string_view remaining() const {
    const std::size_t from = static_cast<std::size_t>(pointer_ + 1);
    return from <= input_.size() ? std::string_view(input_).substr(from) : std::string_view();
  }
  // Includes the current byte; at kEof pointer_ equals the size and this is empty.
  std::string_view from_pointer() const { return std::string_view(input_).substr(pointer_); }

  void shorten_path() {
    auto& path = url_.segments_;
    if (url_.scheme_ == "file" && path.size() == 1 && is_normalized_windows_drive_letter(path[0])) return;
    if (!path.empty()) path.pop_back();
  }

  void copy_authority_from_base() {
    url_.username_ = base_->username_;
    url_.password_ = base_->password_;
    url_.host_ = base_->host_;
    url_.port_ = base_->port_;
  }

  Step fail() { return Step::fail; }

  // error_ is filled by parse_host; buffer_ is cleared only on success.
  Step host_into_url(bool opaque) {
    auto host = parse_host(buffer_, opaque, error_);
    if (!host) return Step::fail;
    url_.host_ = std::move(*host);
    buffer_.clear();
    return Step::next;
  }

  Step run_state(int c);

  std::string input_;
  const Url* base_;
  // Written in place, so the caller's Url holds partial state after a failed run.
  Url& url_;
  State state_;
  std::optional<State> override_;
  // Signed because a restart sets it to -1 so the next increment lands on 0.
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;
  // at_sign_seen_ tracks earlier '@' in the authority, inside_brackets_ keeps IPv6 colons from
  // starting a port, and password_token_seen_ records the first ':' in userinfo.
  bool at_sign_seen_ = false, inside_brackets_ = false, password_token_seen_ = false;
  UrlError error_ = UrlError::invalid;
};

UrlParser::Step UrlParser::run_state(int c) {
  // '\' ends the authority only for special schemes.
  const bool is_end_of_authority = c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\');
  switch (state_) {
    case State::scheme_start:
      if (is_alpha(c)) {
        buffer_ += to_lower(static_cast<char>(c));
        state_ = State::scheme;
      } else if (!override_) {
        // With no scheme, the byte is reconsumed as the start of a relative reference.
        state_ = State::no_scheme;
        --pointer_;
      } else {
        return fail();
      }
      return Step::next;

    case State::scheme:
      if (is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.') {
        buffer_ += to_lower(static_cast<char>(c));
      } else if (c == ':') {
        url_.scheme_ = std::move(buffer_);
        buffer_.clear();
        if (url_.scheme_ == "file") {
          state_ = State::file;
        } else if (special() && base_ && base_->scheme_ == url_.scheme_) {
          state_ = State::special_relative_or_authority;
        } else if (special()) {
          state_ = State::special_authority_slashes;
        } else if (remaining().substr(0, 1) == "/") {
          state_ = State::path_or_authority;
          ++pointer_;
        } else {
          // No slash after a non-special scheme gives an opaque path, as in "mailto:x".
          url_.opaque_path_ = true;
          url_.opaque_.clear();
          state_ = State::opaque_path;
        }
      } else if (!override_) {
        buffer_.clear();
        state_ = State::no_scheme;
        // Discards the partial scheme and restarts from the first byte once pointer_ is
        // incremented.
        pointer_ = -1;
      } else {
        return fail();
      }
      return Step::next;

    case State::no_scheme:
      // Needs a base, and a base with an opaque path accepts only a fragment-only reference.
      if (!base_ || (base_->opaque_path_ && c != '#')) return fail();
      if (base_->opaque_path_) {
        url_.scheme_ = base_->scheme_;
        url_.opaque_path_ = true;
        url_.opaque_ = base_->opaque_;
        url_.query_ = base_->query_;
        url_.fragment_ = "";
        state_ = State::fragment;
      } else {
        state_ = base_->scheme_ != "file" ? State::relative : State::file;
        --pointer_;
      }
      return Step::next;

    case State::special_relative_or_authority:
      // "//" after a matching special scheme starts an authority; anything else is resolved
      // against the base.
      if (c == '/' && remaining().substr(0, 1) == "/") {
        state_ = State::special_authority_ignore_slashes;
        ++pointer_;
      } else {
        state_ = State::relative;
        --pointer_;
      }
      return Step::next;

    case State::path_or_authority:
      if (c == '/') {
        state_ = State::authority;
      } else {
        state_ = State::path;
        --pointer_;
      }
      return Step::next;

    case State::relative:
      url_.scheme_ = base_->scheme_;
      if (c == '/' || (special() && c == '\\')) {
        state_ = State::relative_slash;
      } else {
        copy_authority_from_base();
        url_.segments_ = base_->segments_;
        url_.query_ = base_->query_;
        // Starting from a copy of the base: '?' replaces the query, '#' keeps it and starts a
        // fragment, another byte drops the query and last segment; e.g. base path /b/c with "d"
        // gives /b/d. kEof keeps the base minus its fragment.
        if (c == '?') {
          url_.query_ = "";
          state_ = State::query;
        } else if (c == '#') {
          url_.fragment_ = "";
          state_ = State::fragment;
        } else if (c != kEof) {
          url_.query_.reset();
          shorten_path();
          state_ = State::path;
          --pointer_;
        }
      }
      return Step::next;

    case State::relative_slash:
      if (special() && (c == '/' || c == '\\')) {
        state_ = State::special_authority_ignore_slashes;
      } else if (c == '/') {
        state_ = State::authority;
      } else {
        copy_authority_from_base();
        state_ = State::path;
        --pointer_;
      }
      return Step::next;

    case State::special_authority_slashes:
      // Skips "//" when present; otherwise reconsumes, and the next state skips any run of '/' and
      // '\'.
      state_ = State::special_authority_ignore_slashes;
      if (c == '/' && remaining().substr(0, 1) == "/")
        ++pointer_;
      else
        --pointer_;
      return Step::next;

    case State::special_authority_ignore_slashes:
      if (c != '/' && c != '\\') {
        state_ = State::authority;
        --pointer_;
      }
      return Step::next;

    case State::authority:
      if (c == '@') {
        // Each '@' flushes the buffer into userinfo, and a later '@' prefixes "%40", so "a@b@h"
        // gives username "a%40b". After the first ':', the rest goes to the password and further
        // colons are encoded.
        if (at_sign_seen_) buffer_.insert(0, "%40");
        at_sign_seen_ = true;
        for (char b : buffer_) {
          if (b == ':' && !password_token_seen_) {
            password_token_seen_ = true;
            continue;
          }
          percent_encode_byte(static_cast<unsigned char>(b), EncodeSet::userinfo,
                              password_token_seen_ ? url_.password_ : url_.username_);
        }
        buffer_.clear();
      } else if (is_end_of_authority) {
        if (at_sign_seen_ && buffer_.empty()) return fail();
        // Rewinds to the start of the buffered text so the host state rereads it; e.g. "h:1" at
        // '/' moves pointer_ back 4, and the next increment lands on 'h'.
        pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
        buffer_.clear();
        state_ = State::host;
      } else {
        buffer_ += static_cast<char>(c);
      }
      return Step::next;

    case State::host:
    case State::hostname:
      // A file setter hands off to file_host. A ':' outside brackets ends the host and starts the
      // port, except under the hostname override, which fails.
      if (override_ && url_.scheme_ == "file") {
        --pointer_;
        state_ = State::file_host;
      } else if (c == ':' && !inside_brackets_) {
        if (buffer_.empty() || override_ == State::hostname) return fail();
        if (host_into_url(!special()) == Step::fail) return fail();
        state_ = State::port;
      } else if (is_end_of_authority) {
        --pointer_;
        if (special() && buffer_.empty()) return fail();
        // A setter cannot empty the host while userinfo or a port is present.
        if (override_ && buffer_.empty() && (!url_.username_.empty() || !url_.password_.empty() || url_.port_)) {
          return fail();
        }
        if (host_into_url(!special()) == Step::fail) return fail();
        state_ = State::path_start;
        if (override_) return Step::stop;
      } else {
        if (c == '[') inside_brackets_ = true;
        if (c == ']') inside_brackets_ = false;
        buffer_ += static_cast<char>(c);
      }
      return Step::next;

    case State::port:
      if (is_digit(c)) {
        buffer_ += static_cast<char>(c);
      } else if (is_end_of_authority || override_) {
        if (!buffer_.empty()) {
          // Overflow is checked per digit, so a long digit string fails as soon as it passes
          // 65535.
          unsigned long port = 0;
          for (char d : buffer_) {
            port = port * 10 + static_cast<unsigned long>(d - '0');
            if (port > 65535) return fail();
          }
          if (default_port(url_.scheme_) == port)
            url_.port_.reset();
          else
            url_.port_ = static_cast<std::uint16_t>(port);
          buffer_.clear();
          if (override_) return Step::stop;
        }
        // A setter with no digits fails; a non-digit byte that does not end the authority fails
        // outside setters.
        if (override_) return fail();
        state_ = State::path_start;
        --pointer_;
      } else {
        return fail();
      }
      return Step::next;

    case State::file:
      url_.scheme_ = "file";
      url_.host_ = "";
      if (c == '/' || c == '\\') {
        state_ = State::file_slash;
      } else if (base_ && base_->scheme_ == "file") {
        url_.host_ = base_->host_;
        url_.segments_ = base_->segments_;
        url_.query_ = base_->query_;
        if (c == '?') {
          url_.query_ = "";
          state_ = State::query;
        } else if (c == '#') {
          url_.fragment_ = "";
          state_ = State::fragment;
        } else if (c != kEof) {
          url_.query_.reset();
          if (!starts_with_windows_drive_letter(from_pointer()))
            shorten_path();
          else
            url_.segments_.clear();
          state_ = State::path;
          --pointer_;
        }
      } else {
        state_ = State::path;
        --pointer_;
      }
      return Step::next;

    case State::file_slash:
      if (c == '/' || c == '\\') {
        state_ = State::file_host;
      } else {
        if (base_ && base_->scheme_ == "file") {
          url_.host_ = base_->host_;
          // "file:/x" keeps the base host and, unless the input starts with its own drive letter,
          // the base's drive letter segment.
          if (!starts_with_windows_drive_letter(from_pointer()) && !base_->segments_.empty() &&
              is_normalized_windows_drive_letter(base_->segments_[0])) {
            url_.segments_.push_back(base_->segments_[0]);
          }
        }
        state_ = State::path;
        --pointer_;
      }
      return Step::next;

    case State::file_host:
      if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
        --pointer_;
        if (!override_ && is_windows_drive_letter(buffer_)) {
          state_ = State::path;  // the buffer becomes the first path segment
        } else if (buffer_.empty()) {
          url_.host_ = "";
          if (override_) return Step::stop;
          state_ = State::path_start;
        } else {
          if (host_into_url(false) == Step::fail) return fail();
          // "localhost" becomes the empty host.
          if (url_.host_ == "localhost") url_.host_ = "";
          if (override_) return Step::stop;
          state_ = State::path_start;
        }
      } else {
        buffer_ += static_cast<char>(c);
      }
      return Step::next;

    case State::path_start:
      // Special paths skip one leading slash or backslash; non-special ones skip one '/'.
      if (special()) {
        state_ = State::path;
        if (c != '/' && c != '\\') --pointer_;
      } else if (!override_ && c == '?') {
        url_.query_ = "";
        state_ = State::query;
      } else if (!override_ && c == '#') {
        url_.fragment_ = "";
        state_ = State::fragment;
      } else if (c != kEof) {
        state_ = State::path;
        if (c != '/') --pointer_;
      } else if (override_ && !url_.host_) {
        url_.segments_.emplace_back();
      }
      return Step::next;

    case State::path: {
      const bool slash = c == '/' || (special() && c == '\\');
      if (c == kEof || slash || (!override_ && (c == '?' || c == '#'))) {
        // ".." pops a segment, and at the end it adds an empty one so a trailing slash stays; e.g.
        // "/a/b/.." gives {"a", ""}, printed "/a/".
        if (is_double_dot(buffer_)) {
          shorten_path();
          if (!slash) url_.segments_.emplace_back();
        } else if (is_single_dot(buffer_)) {
          if (!slash) url_.segments_.emplace_back();
        } else {
          // A leading "C|" segment in a file URL is normalised to "C:".
          if (url_.scheme_ == "file" && url_.segments_.empty() && is_windows_drive_letter(buffer_)) {
            buffer_[1] = ':';
          }
          url_.segments_.push_back(std::move(buffer_));
        }
        buffer_.clear();
        if (c == '?') {
          url_.query_ = "";
          state_ = State::query;
        } else if (c == '#') {
          url_.fragment_ = "";
          state_ = State::fragment;
        }
      } else {
        // Bytes are encoded as they arrive; '.' and '%' pass through unchanged, so the dot checks
        // still see ".." or "%2e".
        percent_encode_byte(static_cast<unsigned char>(c), EncodeSet::path, buffer_);
      }
      return Step::next;
    }

    case State::opaque_path:
      if (c == '?') {
        url_.query_ = "";
        state_ = State::query;
      } else if (c == '#') {
        url_.fragment_ = "";
        state_ = State::fragment;
      } else if (c != kEof) {
        // The c0_control set escapes only bytes outside printable ASCII, so '?' and '#' are the
        // only delimiters here.
        percent_encode_byte(static_cast<unsigned char>(c), EncodeSet::c0_control, url_.opaque_);
      }
      return Step::next;

    case State::query:
      // The query is buffered raw and encoded as a whole; special schemes also encode the
      // apostrophe. query_ was set to "" by every transition into this state, so the dereference
      // holds.
      if ((!override_ && c == '#') || c == kEof) {
        *url_.query_ += percent_encode(buffer_, special() ? EncodeSet::special_query : EncodeSet::query);
        buffer_.clear();
        if (c == '#') {
          url_.fragment_ = "";
          state_ = State::fragment;
        }
      } else {
        buffer_ += static_cast<char>(c);
      }
      return Step::next;

    case State::fragment:
      // fragment_ was set to "" by each transition into this state.
      if (c != kEof) percent_encode_byte(static_cast<unsigned char>(c), EncodeSet::fragment, *url_.fragment_);
      return Step::next;
  }
  // Reached only for a state value outside the enumerators.
  return fail();
}

// ---- Url ---------------------------------------------------------------------

std::optional<Url> Url::parse(std::string_view input, const Url* base, UrlError* error) {
  Url url;
  UrlParser parser(input, base, url, std::nullopt);
  // error is written only on failure and only when a pointer was given.
  if (!parser.run()) {
    if (error) *error = parser.error();
    return std::nullopt;
  }
  return url;
}

bool Url::is_special() const { return is_special_scheme(scheme_); }

std::string Url::href() const {
  std::string out = scheme_ + ":";
  if (host_) {
    out += "//";
    if (!username_.empty() || !password_.empty()) {
      out += username_;
      if (!password_.empty()) out += ":" + password_;
      out += "@";
    }
    out += host();
  } else if (!opaque_path_ && segments_.size() > 1 && segments_[0].empty()) {
    out += "/.";
  }
  out += pathname();
  if (query_) out += "?" + *query_;
  if (fragment_) out += "#" + *fragment_;
  return out;
}

std::string Url::origin() const {
  // A blob URL takes the origin of its inner http or https URL; every other non-special or file
  // URL gives "null".
  if (scheme_ == "blob") {
    const auto inner = Url::parse(pathname());
    if (inner && (inner->scheme_ == "http" || inner->scheme_ == "https")) return inner->origin();
    return "null";
  }
  if (is_special() && scheme_ != "file") return scheme_ + "://" + host();
  return "null";
}

std::string Url::protocol() const { return scheme_ + ":"; }

// Includes the port only when an explicit non-default one was kept.
std::string Url::host() const {
  if (!host_) return "";
  return port_ ? *host_ + ":" + std::to_string(*port_) : *host_;
}

std::string Url::pathname() const {
  if (opaque_path_) return opaque_;
  std::string out;
  for (const auto& segment : segments_) out += "/" + segment;
  return out;
}

// An empty query or fragment prints as "" here, while href() keeps the bare "?" or "#".
std::string Url::search() const { return query_ && !query_->empty() ? "?" + *query_ : ""; }

std::string Url::hash() const { return fragment_ && !fragment_->empty() ? "#" + *fragment_ : ""; }

// ---- single components ---------------------------------------------------

namespace url_component {

std::optional<std::string> scheme(std::string_view text) {
  // Text that does not start with a letter, or has bytes outside scheme characters, goes to the
  // no-scheme path, which fails without a base; valid text comes back lowercased.
  const auto url = Url::parse(std::string(text) + "://dummy.invalid/");
  if (!url) return std::nullopt;
  return url->scheme();
}

std::string userinfo(std::string_view text) { return percent_encode(text, EncodeSet::userinfo); }

std::optional<std::string> hostname(std::string_view text) {
  // Starts from an https dummy so the domain rules apply; a ':' fails under this override.
  Url url = UrlParser::special_dummy();
  if (!UrlParser(text, nullptr, url, UrlParser::State::hostname).run()) return std::nullopt;
  return url.hostname();
}

std::optional<std::string> port(std::string_view text) {
  // The port state then requires at least one digit, and text after the first non-digit is
  // ignored, so "8x" gives "8".
  Url url = UrlParser::blank();  // no scheme, so no port counts as a default one
  if (!UrlParser(text, nullptr, url, UrlParser::State::port).run()) return std::nullopt;
  return url.port() ? std::optional(std::to_string(*url.port())) : std::optional(std::string());
}

std::string path(std::string_view text) {
  // The special dummy makes '\' a separator and resolves dot segments; the run result is ignored
  // and whatever path was built is returned.
  Url url = UrlParser::special_dummy();
  UrlParser::clear_path(url);
  UrlParser(text, nullptr, url, UrlParser::State::path_start).run();
  return url.pathname();
}

std::string opaque_path(std::string_view text) {
  // A non-special dummy; text from the first '?' or '#' on does not reach the path.
  Url url = *Url::parse("dummy:");
  UrlParser(text, nullptr, url, UrlParser::State::opaque_path).run();
  return url.pathname();
}

std::string query(std::string_view text) {
  // The dummy gives query_ an empty value to append to; under the override, '#' stays in the query
  // and is encoded, so "a#b" gives "a%23b".
  Url url = *Url::parse("https://dummy.invalid/?");
  UrlParser(text, nullptr, url, UrlParser::State::query).run();
  return *url.query();
}

std::string fragment(std::string_view text) {
  // The dummy gives fragment_ an empty value before bytes are appended.
  Url url = *Url::parse("https://dummy.invalid/#");
  UrlParser(text, nullptr, url, UrlParser::State::fragment).run();
  return *url.fragment();
}

}  // namespace url_component
}  // namespace velta
