#pragma once
// The checks every request head passes before anything reads its body: the
// field lines are well formed and the body's framing is unambiguous, as
// HTTP/1.1 demands of a server (a message whose body length cannot be told
// for sure is refused, never guessed at). Pure functions over the fields as
// the HTTP library parsed them, so both local servers, their tests and the
// fuzzer use the same rules.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veskor {

// How a request's body is delimited.
struct BodyFraming {
  enum class Kind {
    // Neither Content-Length nor Transfer-Encoding: no body.
    None,
    // Content-Length: exactly `length` bytes.
    Length,
    // Transfer-Encoding: chunked.
    Chunked,
  };
  Kind kind = Kind::None;
  std::uint64_t length = 0;

  bool has_body() const { return kind == Kind::Chunked || (kind == Kind::Length && length > 0); }
};

// Why a head is refused: the status to answer, what is wrong and a
// sentence for people.
struct HeadRefusal {
  enum class Fault { LineEnd, FieldName, FieldValue, ContentLength, TransferEncoding, ContentEncoding, Host };
  int status = 400;
  Fault fault = Fault::LineEnd;
  std::string_view reason;
};

// A header field as the library handed it over (name, value).
using HeaderField = std::pair<std::string_view, std::string_view>;

// What the raw bytes of a head showed besides its fields: lines the library
// drops unseen, which are refused rather than letting a field vanish.
struct RawHeadSigns {
  // A line ended in a line feed without a carriage return before it.
  bool bare_line_feed = false;
  // A carriage return stood anywhere but right before a line feed.
  bool bare_carriage_return = false;
  // A field line began with a space or tab (an obsolete folded line).
  bool folded_line = false;
  // A field line held no colon.
  bool line_without_colon = false;
};

// Follows a head byte by byte, from the first byte of its request line, and
// keeps its field lines as they came: the HTTP library decodes "%XX" in
// field values and drops fields with an empty value, so the framing is
// checked on the raw lines as well.
class RawHeadScanner {
 public:
  void see(char c);
  const RawHeadSigns& signs() const { return signs_; }
  // The field lines seen so far, up to the empty line that ends the head:
  // each line's name (the text before its first colon) and its value with
  // the blanks and tabs around it removed. A line without a colon is left
  // out (its sign refuses the head).
  std::vector<HeaderField> fields() const;

 private:
  RawHeadSigns signs_;
  // Every byte after the request line.
  std::string field_bytes_;
  char previous_ = 0;
  bool past_request_line_ = false;
  bool line_start_ = true;
  bool colon_ = false;
  // Bytes of the current line other than its CR LF.
  bool line_has_content_ = false;
};

// Either the framing of an acceptable head or the refusal of a bad one.
struct HeadReading {
  std::optional<BodyFraming> framing;
  HeadRefusal refusal;
  // The value of the one Host field of an acceptable head, as its line wrote
  // it (blanks around it removed); none when the head has no Host field.
  std::optional<std::string> host;
};

// Reads the head of a request:
// - every field name is a token (no white space before the colon, no
//   folded line);
// - no field value holds NUL, CR or LF;
// - Content-Length appears at most once and is 1*DIGIT (a list such as
//   "20, 20", a sign or a space is refused);
// - Transfer-Encoding and Content-Length never come together;
// - Transfer-Encoding, when present, is exactly "chunked" (any letter case);
//   a list whose last coding is not chunked is refused with 400, one that
//   adds codings before chunked with 501 (not implemented);
// - Content-Encoding, when present, is "identity": a coded body would grow
//   past the body cap when the library decodes it (415);
// - Host appears at most once, and its value is a host (a name or IPv4
//   address without percent-escapes, or an IP literal in brackets) with an
//   optional ":" and port digits (is_host_value);
// - no line ended in a bare line feed, was folded or lacked its colon, and
//   no carriage return stood alone.
HeadReading read_request_head(std::span<const HeaderField> fields, RawHeadSigns raw = {});

// Reads a head twice: from its raw lines as `raw` kept them, and from the
// fields as the HTTP library parsed them (`parsed`, decoded). Both readings
// must accept it, and frame its body alike; the first refusal is the answer.
HeadReading read_raw_and_parsed_head(const RawHeadScanner& raw, std::span<const HeaderField> parsed);

// A Host field value: empty, or a host name, IPv4 address or bracketed IP
// literal, then optionally ":" and the port's digits.
bool is_host_value(std::string_view value);

// A Content-Length value: 1*DIGIT, nothing else; a value beyond 64 bits
// counts as the largest one.
std::optional<std::uint64_t> parse_content_length(std::string_view value);

}  // namespace veskor
