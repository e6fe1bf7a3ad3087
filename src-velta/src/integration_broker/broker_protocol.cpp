/*
 * Pure helpers for the integration broker: compact JSON bodies, path and route matching, a token
 * comparison and the strict decoding of an open-document body. decode_open_document_request feeds
 * the body to nlohmann's SAX parser with an OpenDocumentReader. The reader tracks nesting depth
 * and the top-level shape as events arrive, and it stops the parse at the first event that breaks
 * the accepted shapes. finish then answers the id only if the whole parse succeeded, and the id's
 * length is checked after that.
 */
#include "integration_broker/broker_protocol.hpp"

#include <cstdint>
#include <nlohmann/json.hpp>

#include "request_head/request_head.hpp"

namespace veskor {
namespace {

using Json = nlohmann::json;

// Follows the parser's events and keeps the one member the request needs, so
// a repeated "document_id" is seen (a parsed document would keep only one).
class OpenDocumentReader final : public nlohmann::json_sax<Json> {
 public:
  // Answers the id only when the parser reached the end, no handler refused and an id was stored.
  // The id is moved out, so finish is meant to be called once.
  std::optional<std::string> finish(bool parsed) {
    if (!parsed || failed_ || !id_) return std::nullopt;
    return std::move(id_);
  }

  bool null() override { return scalar(nullptr); }
  bool boolean(bool) override { return scalar(nullptr); }
  bool number_integer(number_integer_t) override { return scalar(nullptr); }
  bool number_unsigned(number_unsigned_t) override { return scalar(nullptr); }
  bool number_float(number_float_t, const string_t&) override { return scalar(nullptr); }
  bool string(string_t& value) override { return scalar(&value); }
  bool binary(binary_t&) override { return scalar(nullptr); }

  bool start_object(std::size_t) override { return open(Shape::Object); }
  bool start_array(std::size_t) override { return open(Shape::Array); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    // Keys inside nested values are ignored. At the top level a second "document_id" stops the
    // parse, so {"document_id":"a","document_id":"b"} is refused.
    if (depth_ != 1 || name != "document_id") return true;
    if (key_seen_) return fail();
    key_seen_ = true;
    awaiting_id_ = true;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return fail(); }

 private:
  enum class Shape { None, Object, Array };

  bool fail() {
    failed_ = true;
    return false;
  }

  // A value directly inside the top-level object or array; `text` is set
  // only for a string.
  bool top_level_value(const string_t* text) {
    if (shape_ == Shape::Object) {
      if (!awaiting_id_) return true;
      awaiting_id_ = false;
      if (text == nullptr) return fail();
      id_ = *text;
      return true;
    }
    // In an array the first element must be a string, and a second element of any kind refuses the
    // body: ["a"] gives "a", while ["a","b"] and [1] are refused.
    if (++array_elements_ > 1 || text == nullptr) return fail();
    id_ = *text;
    return true;
  }

  bool scalar(const string_t* text) {
    // A bare scalar body such as "abc" is refused, so only an object or an array is read.
    if (depth_ == 0) return fail();
    if (depth_ == 1) return top_level_value(text);
    return true;
  }

  bool open(Shape shape) {
    if (depth_ == 0) {
      shape_ = shape;
    } else if (depth_ == 1 && !top_level_value(nullptr)) {
      return false;
    }
    ++depth_;
    return true;
  }

  bool close() {
    if (--depth_ != 0) return true;
    // Closing the outermost value without an id refuses the body, so {} and [] both fail.
    if (!id_) return fail();
    return true;
  }

  int depth_ = 0;
  Shape shape_ = Shape::None;
  bool key_seen_ = false;
  bool awaiting_id_ = false;
  bool failed_ = false;
  std::size_t array_elements_ = 0;
  std::optional<std::string> id_;
};

BrokerAnswer bad_request(std::string_view message) { return {400, json_error_body(message)}; }

}  // namespace

std::string json_string(std::string_view text) {
  // Invalid UTF-8 is carried over as U+FFFD rather than refused.
  return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string json_error_body(std::string_view message) { return "{\"error\":" + json_string(message) + "}"; }

std::string broker_info_body(std::string_view app_version) {
  return "{\"app_version\":" + json_string(app_version) + ",\"protocol\":1}";
}

// "/v1/info?x=1" answers "/v1/info"; with no "?" the find gives npos and the whole target is kept.
std::string_view request_path(std::string_view target) { return target.substr(0, target.find('?')); }

bool token_matches(const std::optional<std::string>& presented, const std::optional<std::string>& current) {
  if (!presented || !current || presented->size() != current->size()) return false;
  // Each byte's XOR is ORed into one accumulator, so any mismatch leaves it nonzero: "ab" against
  // "ac" gives 0x01 and answers false.
  volatile std::uint8_t difference = 0;
  for (std::size_t i = 0; i < current->size(); ++i)
    difference = difference | static_cast<std::uint8_t>((*presented)[i] ^ (*current)[i]);
  return difference == 0;
}

BrokerRoute route_broker_request(std::string_view method, std::string_view path) {
  if (method == "GET" && path == "/v1/info") return BrokerRoute::Info;
  if (method == "POST" && path == "/v1/open-document") return BrokerRoute::OpenDocument;
  return BrokerRoute::NotFound;
}

DecodedOpenDocument decode_open_document_request(std::string_view body) {
  DecodedOpenDocument out;
  OpenDocumentReader reader;
  // The parser would skip a byte-order mark, which is not JSON text.
  const bool parsed = !body.starts_with("\xEF\xBB\xBF") &&
                      Json::sax_parse(body, &reader, Json::input_format_t::json, /*strict=*/true,
                                      /*ignore_comments=*/false);
  auto id = reader.finish(parsed);
  if (!id) {
    out.refusal = bad_request("invalid JSON body");
  } else if (id->empty() || id->size() > kMaxDocumentIdBytes) {
    out.refusal = bad_request("invalid document id");
  } else {
    out.document_id = std::move(id);
  }
  return out;
}

DeclaredLength declared_body_length(const std::optional<std::string_view>& header) {
  // With no header the default, Kind::Absent, is answered; a header that parse_content_length
  // rejects becomes Malformed.
  if (!header) return {};
  const auto length = parse_content_length(*header);
  if (!length) return {DeclaredLength::Kind::Malformed};
  return {DeclaredLength::Kind::Length, *length};
}

}  // namespace veskor
