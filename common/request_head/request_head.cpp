/*
 * Validates an HTTP/1.1 request head and derives its body framing. `RawHeadScanner` records the
 * bytes after the request line along with signs of malformed line endings; `fields()` splits those
 * bytes into name/value pairs. `read_request_head` rejects on the signs first, then walks the
 * fields once, tracking Content-Length, the Transfer-Encoding codings, Host and Content-Encoding,
 * and decides the framing at the end. `read_raw_and_parsed_head` runs this over both the raw and
 * the library-parsed fields and demands that they agree.
 */
#include "request_head/request_head.hpp"

#include <cstddef>

namespace veskor {
namespace {

// tchar of RFC 9110: the characters a token (and so a field name) is made of.
bool is_token_char(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // `| 0x20` folds uppercase onto lowercase. A non-letter such as '@' (0x40 to 0x60) lands outside
  // 'a'..'z' and falls through to the switch.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
      return true;
    default:
      return false;
  }
}

bool is_token(std::string_view text) {
  // An empty name is no token, so a line starting with ":" is refused.
  if (text.empty()) return false;
  for (char c : text)
    if (!is_token_char(static_cast<unsigned char>(c))) return false;
  return true;
}

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x == y) continue;
    // A byte pair that differs only in bit 0x20 matches only when it is a letter. '@' and '`' both
    // fold to 0x60, which lies below 'a', so they do not match.
    if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
  }
  return true;
}

bool has_forbidden_value_byte(std::string_view value) {
  for (char c : value)
    if (c == '\0' || c == '\r' || c == '\n') return true;
  return false;
}

// Only SP and HTAB are trimmed; any other byte stays in the value.
std::string_view trim_ows(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// A byte of a host name or an IPv4 address as a Host field writes it:
// unreserved or sub-delims. Percent-escapes are not taken: no client writes
// one into Host, and the HTTP library would decode them before the check of
// the name.
bool is_host_name_byte(char c) {
  const auto b = static_cast<unsigned char>(c);
  if ((b >= '0' && b <= '9') || ((b | 0x20) >= 'a' && (b | 0x20) <= 'z')) return true;
  switch (c) {
    case '-': case '.': case '_': case '~':
    case '!': case '$': case '&': case '\'': case '(': case ')': case '*': case '+': case ',': case ';': case '=':
      return true;
    default:
      return false;
  }
}

using Fault = HeadRefusal::Fault;

HeadReading refuse(int status, Fault fault, std::string_view reason) {
  return {std::nullopt, {status, fault, reason}, std::nullopt};
}

}  // namespace

std::optional<std::uint64_t> parse_content_length(std::string_view value) {
  if (value.empty()) return std::nullopt;
  std::uint64_t length = 0;
  for (char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Overflow saturates. "18446744073709551616" yields `UINT64_MAX`, and later digits keep it
    // there, since `UINT64_MAX > (UINT64_MAX - digit) / 10`.
    length = length > (UINT64_MAX - digit) / 10 ? UINT64_MAX : length * 10 + digit;
  }
  return length;
}

void RawHeadScanner::see(char c) {
  // A CR is judged by the byte after it, so a CR that is the last byte seen so far is not yet
  // flagged.
  if (previous_ == '\r' && c != '\n') signs_.bare_carriage_return = true;
  // `past_request_line_` turns true only after this push, so the request line and its LF are never
  // stored.
  if (past_request_line_) field_bytes_.push_back(c);
  if (c == '\n') {
    if (previous_ != '\r') signs_.bare_line_feed = true;
    // `line_has_content_` ignores CR, so the empty CR LF line that ends the head is not taken for
    // a line without a colon.
    if (past_request_line_ && line_has_content_ && !colon_) signs_.line_without_colon = true;
    past_request_line_ = true;
    line_start_ = true;
    colon_ = false;
    line_has_content_ = false;
  } else {
    if (line_start_ && past_request_line_ && (c == ' ' || c == '\t')) signs_.folded_line = true;
    if (c == ':') colon_ = true;
    if (c != '\r') line_has_content_ = true;
    line_start_ = false;
  }
  previous_ = c;
}

std::vector<HeaderField> RawHeadScanner::fields() const {
  std::vector<HeaderField> fields;
  std::string_view rest = field_bytes_;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // A final line without an LF is still read.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Lines after the empty line are never split into fields.
    if (line.empty()) break;  // the end of the head
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    // The name is not trimmed, so "Host :" keeps its space and `is_token` refuses it later.
    fields.emplace_back(line.substr(0, colon), trim_ows(line.substr(colon + 1)));
  }
  return fields;
}

bool is_host_value(std::string_view value) {
  std::string_view rest = value;
  if (rest.starts_with('[')) {
    // An IP literal: an IPv6 address (or a future form) in brackets.
    const std::size_t close = rest.find(']');
    // `close == 1` is "[]", an empty literal.
    if (close == std::string_view::npos || close == 1) return false;
    for (char c : rest.substr(1, close - 1))
      if (c != ':' && !is_host_name_byte(c)) return false;
    rest.remove_prefix(close + 1);
  } else {
    while (!rest.empty() && is_host_name_byte(rest.front())) rest.remove_prefix(1);
  }
  // An empty value passes, as does a bare name such as "example".
  if (rest.empty()) return true;
  if (rest.front() != ':') return false;
  // The port digits may be empty ("example:" passes), and their value is not range-checked.
  for (char c : rest.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

HeadReading read_raw_and_parsed_head(const RawHeadScanner& raw, std::span<const HeaderField> parsed) {
  const std::vector<HeaderField> raw_fields = raw.fields();
  // The raw reading runs first and with the signs, so a line-ending fault wins over any field
  // fault found in the parsed reading.
  HeadReading from_raw = read_request_head(raw_fields, raw.signs());
  if (!from_raw.framing) return from_raw;
  HeadReading from_parsed = read_request_head(parsed);
  if (!from_parsed.framing) return from_parsed;
  // Both readings accepted, but they framed the body differently; for example, one found
  // Content-Length 5 and the other found no framing field.
  if (from_raw.framing->kind != from_parsed.framing->kind || from_raw.framing->length != from_parsed.framing->length)
    return refuse(400, Fault::FieldValue, "The request head frames its body in two ways.");
  // The Host returned is the one from the raw lines.
  return from_raw;
}

HeadReading read_request_head(std::span<const HeaderField> fields, RawHeadSigns raw) {
  // The signs are checked before any field, in this fixed order, so the first matching sign
  // decides the reason.
  if (raw.bare_line_feed) return refuse(400, Fault::LineEnd, "A line of the request head ends without a carriage return.");
  if (raw.bare_carriage_return) return refuse(400, Fault::LineEnd, "A carriage return in the request head ends no line.");
  if (raw.folded_line) return refuse(400, Fault::FieldName, "A header field is folded over two lines.");
  if (raw.line_without_colon) return refuse(400, Fault::FieldName, "A header line holds no field.");
  std::optional<std::uint64_t> length;
  bool length_seen = false;
  // The transfer codings of every Transfer-Encoding field, in order: only
  // their number and the last one matter.
  std::size_t codings = 0;
  bool last_is_chunked = false;
  bool chunked_before_last = false;
  // Whether the one Transfer-Encoding field holds just "chunked", the one
  // form the library reads as chunked.
  std::size_t encoding_fields = 0;
  bool plain_chunked = false;
  std::optional<std::string> host;
  for (const auto& [name, value] : fields) {
    if (!is_token(name)) return refuse(400, Fault::FieldName, "A header field name is malformed.");
    if (has_forbidden_value_byte(value)) return refuse(400, Fault::FieldValue, "A header field value holds NUL, CR or LF.");
    if (equals_ignoring_case(name, "Content-Length")) {
      if (length_seen) return refuse(400, Fault::ContentLength, "The request declares its Content-Length more than once.");
      length_seen = true;
      length = parse_content_length(value);
      if (!length) return refuse(400, Fault::ContentLength, "The request's Content-Length is not a decimal number.");
    } else if (equals_ignoring_case(name, "Transfer-Encoding")) {
      // A second Transfer-Encoding field is refused even when it repeats the first.
      if (++encoding_fields > 1)
        return refuse(400, Fault::TransferEncoding, "The request declares its Transfer-Encoding more than once.");
      // The whole trimmed value is compared. "chunked," counts one coding that is chunked, yet is
      // not plain and ends in 501.
      plain_chunked = equals_ignoring_case(trim_ows(value), "chunked");
      std::string_view rest = value;
      while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view coding = trim_ows(rest.substr(0, comma));
        // Empty list elements count for nothing (RFC 9110, section 5.6.1).
        if (!coding.empty()) {
          // "chunked, chunked" sets this flag and gets 400. "gzip, chunked" does not, and gets 501
          // at the plain check.
          if (last_is_chunked) chunked_before_last = true;
          last_is_chunked = equals_ignoring_case(coding, "chunked");
          ++codings;
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      // A value of only commas and blanks, such as " , ", names no coding.
      if (codings == 0) return refuse(400, Fault::TransferEncoding, "The request's Transfer-Encoding names no coding.");
    } else if (equals_ignoring_case(name, "Host")) {
      if (host) return refuse(400, Fault::Host, "The request names its Host more than once.");
      if (!is_host_value(value)) return refuse(400, Fault::Host, "The request's Host is not a host name and port.");
      host.emplace(value);
    } else if (equals_ignoring_case(name, "Content-Encoding")) {
      // Every Content-Encoding field is checked on its own, so repeated "identity" fields pass.
      if (!equals_ignoring_case(trim_ows(value), "identity"))
        return refuse(415, Fault::ContentEncoding, "The request body's content coding is not supported.");
    }
  }
  if (codings > 0) {
    // Both headers together are refused whichever one came first.
    if (length_seen) return refuse(400, Fault::ContentLength, "The request declares both Transfer-Encoding and Content-Length.");
    if (!last_is_chunked || chunked_before_last)
      return refuse(400, Fault::TransferEncoding, "The request body's length cannot be determined from its Transfer-Encoding.");
    if (!plain_chunked) return refuse(501, Fault::TransferEncoding, "The request's transfer coding is not supported.");
    // Chunked framing carries a length of 0; the length comes from the chunks.
    return {BodyFraming{BodyFraming::Kind::Chunked, 0}, {}, std::move(host)};
  }
  // A Content-Length of 0 still gives `Length` framing, and `has_body()` reports false for it.
  if (length) return {BodyFraming{BodyFraming::Kind::Length, *length}, {}, std::move(host)};
  return {BodyFraming{}, {}, std::move(host)};
}

}  // namespace veskor
