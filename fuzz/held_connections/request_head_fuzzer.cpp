// Feeds arbitrary bytes as one connection's requests to the connection-limited
// server, over a socket pair, and checks that no form of head gets a body past
// the cap: no handler ever sees more body bytes than the cap allows, a head
// that read_request_head refuses never reaches a handler, nor a chunked body
// whose framing broke, and the head rules agree with themselves (a framing
// only for heads without a refusal, and then with one well-formed Host at
// most). The chunked-body scanner reads the bytes alike whether they come one
// by one or in pieces.
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "held_connections/held_connections.hpp"

using namespace veskor;

namespace {

constexpr std::size_t kBodyCap = 64;

void check(bool condition) {
  if (!condition) std::abort();
}

ConnectionLimits fuzz_limits() {
  ConnectionLimits limits;
  limits.workers = 1;
  limits.max_body_bytes = kBodyCap;
  limits.max_head_bytes = 2048;
  limits.read_timeout = std::chrono::milliseconds(50);
  limits.write_timeout = std::chrono::milliseconds(50);
  limits.idle_timeout = std::chrono::milliseconds(50);
  limits.header_deadline = std::chrono::milliseconds(200);
  return limits;
}

// Whether the request the handler runs for came through the head checks.
void check_admitted(const httplib::Request& req) {
  check(!HeldConnectionsServer::head_refusal());
  check(!HeldConnectionsServer::chunks_broken());
  check(req.body.size() <= kBodyCap);
}

HeldConnectionsServer& server() {
  static HeldConnectionsServer* instance = [] {
    auto* s = new HeldConnectionsServer(fuzz_limits());
    s->set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
      if (const auto refusal = HeldConnectionsServer::head_refusal()) {
        res.status = refusal->status;
        return httplib::Server::HandlerResponse::Handled;
      }
      return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto regular = [](const httplib::Request& req, httplib::Response& res) {
      check_admitted(req);
      res.set_content("ok", "text/plain");
    };
    s->Get(".*", regular);
    s->Post(".*", regular);
    s->Patch(".*", regular);
    s->Delete(".*", regular);
    s->Options(".*", regular);
    // PUT bodies go through a reader, which sees the bytes as they come.
    s->Put(".*", [](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& read) {
      check_admitted(req);
      std::size_t seen = 0;
      read([&](const char*, std::size_t length) {
        seen += length;
        check(seen <= kBodyCap);
        return true;
      });
      res.set_content("ok", "text/plain");
    });
    // The worker loop serves only while the server has a listening socket.
    check(s->bind_to_any_port("127.0.0.1") > 0);
    return s;
  }();
  return *instance;
}

// The pure head rules: a refusal and a framing never come together, a
// framed length is the one parse_content_length reads from the single raw
// Content-Length line, and a head the raw lines refuse is refused whatever
// the parsed fields say.
void check_reading(const HeadReading& reading, std::span<const HeaderField> fields) {
  if (!reading.framing) {
    check(reading.refusal.status == 400 || reading.refusal.status == 415 || reading.refusal.status == 501);
    check(!reading.refusal.reason.empty());
    return;
  }
  std::size_t hosts = 0;
  for (const auto& [name, value] : fields)
    if (name.size() == 4 && strncasecmp(name.data(), "Host", 4) == 0) {
      ++hosts;
      check(is_host_value(value) && reading.host == value);
    }
  check(hosts <= 1 && (hosts == 1) == reading.host.has_value());
  if (reading.framing->kind == BodyFraming::Kind::Length) {
    std::size_t lengths = 0;
    for (const auto& [name, value] : fields)
      if (name.size() == 14 && strncasecmp(name.data(), "Content-Length", 14) == 0) {
        ++lengths;
        check(parse_content_length(value) == reading.framing->length);
      }
    check(lengths == 1);
  }
}

void check_head_rules(std::string_view bytes) {
  RawHeadScanner scanner;
  for (char c : bytes) scanner.see(c);
  const std::vector<HeaderField> raw_fields = scanner.fields();
  const HeadReading from_raw = read_request_head(raw_fields, scanner.signs());
  check_reading(from_raw, raw_fields);
  // The same lines as a library might hand them over: split at line feeds,
  // without the raw signs.
  std::vector<HeaderField> parsed;
  std::size_t at = 0;
  while (at < bytes.size() && parsed.size() < 16) {
    const std::size_t end = bytes.find('\n', at);
    const std::string_view line = bytes.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) parsed.emplace_back(line.substr(0, colon), line.substr(colon + 1));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  const HeadReading both = read_raw_and_parsed_head(scanner, parsed);
  check_reading(both, raw_fields);
  if (!from_raw.framing) check(!both.framing);
}

// The bytes as a chunked body, fed one by one and in pieces of a size the
// first byte chooses: both scanners stop at the same byte, or both take the
// whole.
void check_chunk_rules(std::string_view bytes) {
  ChunkedBodyScanner one_by_one;
  std::size_t taken = 0;
  while (taken < bytes.size() && one_by_one.see(bytes[taken])) ++taken;
  check(taken == bytes.size() || one_by_one.broken() || one_by_one.complete());
  if (one_by_one.broken()) check(!one_by_one.see('0'));
  ChunkedBodyScanner in_pieces;
  const std::size_t piece = bytes.empty() ? 1 : 1 + static_cast<unsigned char>(bytes[0]) % 13;
  std::size_t at = 0;
  bool whole = true;
  for (; at < bytes.size(); at += piece) {
    const std::size_t n = std::min(piece, bytes.size() - at);
    if (!in_pieces.see(bytes.data() + at, n)) {
      whole = false;
      break;
    }
  }
  check(whole == (taken == bytes.size()));
  // Failing pieces hold the byte the one-by-one scanner stopped at.
  if (!whole) check(taken >= at && taken < at + piece);
  check(in_pieces.complete() == (whole && one_by_one.complete()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_head_rules(bytes);
  check_chunk_rules(bytes);

  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return 0;
  // The client sends everything and then ends its side; a reader drains the
  // answers so the server never waits to write.
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::send(ends[0], bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  ::shutdown(ends[0], SHUT_WR);
  std::thread reader([fd = ends[0]] {
    char sink[4096];
    while (::recv(fd, sink, sizeof sink, 0) > 0) {
    }
  });
  server().serve_connection(ends[1]);  // closes ends[1]
  reader.join();
  ::close(ends[0]);
  return 0;
}
