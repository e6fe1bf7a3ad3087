// Feeds arbitrary bytes to the broker's request readers: as an open-document
// body, and as a request target and presented token. Whatever the bytes, an
// accepted id is 1 to 128 bytes and survives being written and read again,
// refusals carry one of the two 400 answers, routing looks only at the
// part of the target before its query, and a declared body length is read
// only from digits.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "integration_broker/broker_protocol.hpp"

using namespace veskor;

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const DecodedOpenDocument decoded = decode_open_document_request(bytes);
  if (decoded.document_id) {
    const std::string& id = *decoded.document_id;
    check(!id.empty() && id.size() <= kMaxDocumentIdBytes);
    const DecodedOpenDocument again = decode_open_document_request("{\"document_id\":" + json_string(id) + "}");
    check(again.document_id && *again.document_id == id);
    const DecodedOpenDocument as_array = decode_open_document_request("[" + json_string(id) + "]");
    check(as_array.document_id && *as_array.document_id == id);
  } else {
    check(decoded.refusal.status == 400);
    check(decoded.refusal.body == json_error_body("invalid JSON body") ||
          decoded.refusal.body == json_error_body("invalid document id"));
  }

  const std::string_view path = request_path(bytes);
  check(path.find('?') == std::string_view::npos && bytes.starts_with(path));
  for (std::string_view method : {"GET", "POST", "HEAD"}) {
    const BrokerRoute route = route_broker_request(method, path);
    check(route == BrokerRoute::NotFound || path == "/v1/info" || path == "/v1/open-document");
  }

  const std::string presented(bytes);
  check(token_matches(presented, presented));
  if (!presented.empty()) {
    std::string changed = presented;
    changed.back() = static_cast<char>(changed.back() ^ 1);
    check(!token_matches(changed, presented));
    check(!token_matches(presented.substr(1), presented));
  }
  check(!token_matches(std::nullopt, presented) && !token_matches(presented, std::nullopt));

  // A declared length is a length exactly when it is one or more digits.
  const DeclaredLength declared = declared_body_length(bytes);
  const bool digits = !bytes.empty() && bytes.find_first_not_of("0123456789") == std::string_view::npos;
  check((declared.kind == DeclaredLength::Kind::Length) == digits);
  check(declared.kind != DeclaredLength::Kind::Absent);
  if (digits && bytes.size() < 19) check(declared.length == std::stoull(std::string(bytes)));
  return 0;
}
