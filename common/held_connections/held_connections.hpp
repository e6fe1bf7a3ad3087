#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "request_head/chunked_body.hpp"
#include "request_head/request_head.hpp"

namespace veskor {

// How long and how much one connection may hold of the service.
struct ConnectionLimits {
  // Threads that answer requests; each open connection takes one while it
  // is read or answered, so there must be room beside the connections a
  // stray or hostile local program holds open.
  std::size_t workers = 128;
  // Longest wait for the next bytes of a request, or for room to write.
  std::chrono::milliseconds read_timeout{2000};
  std::chrono::milliseconds write_timeout{5000};
  // Longest wait of a kept-alive connection for its next request.
  std::chrono::milliseconds idle_timeout{2000};
  // The request line and every header must have arrived this long after
  // the request began, however steadily they trickle in.
  std::chrono::milliseconds header_deadline{5000};
  // The most body bytes a request may send, whatever it declares.
  std::size_t max_body_bytes = 0;
  // The most bytes of one request head (request line and header fields): a
  // head that goes on longer fails its read and is answered 400.
  std::size_t max_head_bytes = 64 * 1024;
  // Connections the kernel keeps waiting for the accept loop.
  int listen_backlog = 1024;
  // Connections that have not yet shown their credentials (mark_proven) may
  // hold the waits above only while there are at most this many of them;
  // any further one gets `unproven_grace` for its next request to arrive and
  // for its whole request header, so held open connections cannot take the
  // workers a client with credentials needs. For a connection's first
  // request the grace counts from its acceptance, so a connection that
  // waited for a worker through the grace is read only as far as it already
  // sent (after a short floor): a queue of held connections never delays
  // the ones behind it by more than about the grace. With a cap, a
  // connection that has sent nothing yet holds no worker: it goes back to
  // the end of the queue until its first byte arrives or its idle time-out
  // (from acceptance) ends it, so a client held back between connecting and
  // sending is not cut off. No cap by default.
  std::size_t unproven_cap = SIZE_MAX;
  std::chrono::milliseconds unproven_grace{200};
};

class StampedPool;

// httplib's server with every connection held on a short leash: its own
// worker pool of `workers`, per-read and idle time-outs, a deadline and a
// size cap for the request head, a cap on the body (reads beyond it fail),
// and a larger listen backlog than the library's five.
//
// The head ends where the library ends it (it reports the end before any
// handler runs); every byte it reads after that counts as body. Each head is
// read from its raw lines and as the library parsed it
// (read_raw_and_parsed_head): the request handlers ask head_refusal() first
// and answer it, and a refused head's body is never read. A chunked body's
// framing is checked as it arrives (ChunkedBodyScanner): at the first byte
// that breaks it the read fails, before the library sees that byte. A connection whose
// request body was not read to its end (refused, or on a route that takes
// none) is closed after the answer, the rest drained briefly and dropped;
// so is one whose head the library refused. A request without any body
// framing has a body of length 0, as HTTP/1.1 defines it.
class HeldConnectionsServer : public httplib::Server {
 public:
  explicit HeldConnectionsServer(ConnectionLimits limits);

  // Widens the listening socket's backlog; call after binding.
  bool widen_backlog();

  // Called on a worker thread while it answers a request:
  // the connection is closed after this answer, whatever the request's body
  // still holds unread.
  static void close_after_answer();
  // Whether this request's body went past max_body_bytes (its read failed).
  static bool body_over_cap();
  // Whether this request's chunked body broke its framing (its read failed
  // there; the connection is closed after the answer).
  static bool chunks_broken();
  // The value of this request's Host field as its raw line wrote it (the
  // library's own copy has "%XX" decoded); none without one.
  static std::optional<std::string> host_field();
  // Why this request's head is refused (read_request_head), if it is.
  static std::optional<HeadRefusal> head_refusal();
  // How this request's body is framed; no body when its head was refused.
  static BodyFraming body_framing();
  // Called on a worker thread while it answers a request: this connection
  // showed valid credentials and no longer counts against unproven_cap.
  static void mark_proven();

  const ConnectionLimits& limits() const { return limits_; }

  // Serves one accepted connection on the calling thread, as a worker does,
  // and closes it. For the fuzzer, which hands over one end of a socket pair.
  bool serve_connection(socket_t sock) { return process_and_close_socket(sock); }

 private:
  bool process_and_close_socket(socket_t sock) override;

  // Puts a connection that has sent nothing yet back into the worker queue
  // (answers false when it cannot: no pool, or the server stops).
  bool park(socket_t sock);

  ConnectionLimits limits_;
  // Open connections that have not shown credentials yet.
  std::atomic<std::size_t> unproven_{0};
  // The worker pool of the running listener, for parking; none outside one.
  std::atomic<StampedPool*> pool_{nullptr};
};

}  // namespace veskor
