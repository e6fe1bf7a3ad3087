#include "held_connections/held_connections.hpp"

#include "held_connections/hot_first_workers.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

namespace veskor {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the worker thread serving a connection learns while it answers.
struct ConnectionState {
  bool close_after_answer = false;
  bool body_over_cap = false;
  // Whether a chunked body broke its framing (its read failed there).
  bool chunks_broken = false;
  bool proven = false;
  // Whether the library reached the end of this request's head.
  bool head_read = false;
  HeadReading head;
};
thread_local ConnectionState* current_connection = nullptr;
// When the connection the worker thread serves was accepted: stamped by the
// task queue as the listener hands the connection over.
thread_local std::optional<Clock::time_point> accepted_at;

// Between two polls of an idle connection the worker looks whether the
// server is stopping.
constexpr milliseconds kIdleSlice{50};
// Requests one connection serves before it is closed. The library's five
// make a client that works through many small requests open a new
// connection every few of them; an idle connection ends after its time-out
// whatever this number.
constexpr std::size_t kRequestsPerConnection = 1000;
// After an answer that left a body unread: how long the rest is read and
// dropped, so closing does not reset the connection before the client has
// the answer.
constexpr milliseconds kDrainFor{250};
// A connection over the unproven cap that waited for a worker longer than
// its grace still gets this long for what it has not sent yet (and for the
// drain of a body left unread), so a client the scheduler held back between
// connecting and sending is not cut off at once.
constexpr milliseconds kLeashFloor{50};

// Whether the socket is ready within `wait`; a wait that is already over
// still sees what has arrived.
bool ready(socket_t sock, short events, milliseconds wait) {
  pollfd p{sock, events, 0};
  const int timeout = static_cast<int>(std::clamp<milliseconds::rep>(wait.count(), 0, 60'000));
  int rc;
  do {
    rc = ::poll(&p, 1, timeout);
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

}  // namespace

// The worker pool (hot workers first, see HotFirstWorkers), with each
// connection stamped with the moment the listener handed it over.
class StampedPool final : public httplib::TaskQueue {
 public:
  explicit StampedPool(std::size_t workers) : pool_(workers) {}
  void enqueue(std::function<void()> fn) override { enqueue_accepted(std::move(fn), Clock::now()); }
  // Queues a connection again with the moment it was first accepted.
  void enqueue_accepted(std::function<void()> fn, Clock::time_point at) {
    pool_.enqueue([fn = std::move(fn), at] {
      accepted_at = at;
      fn();
      accepted_at.reset();
    });
  }
  void shutdown() override { pool_.shutdown(); }

 private:
  HotFirstWorkers pool_;
};

namespace {

// How long a worker looks at a connection that has sent nothing yet before
// it puts the connection back at the end of the queue.
constexpr milliseconds kParkedPoll{20};

void address_of(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  auto* raw = reinterpret_cast<sockaddr*>(&address);
  if ((peer ? ::getpeername(sock, raw, &length) : ::getsockname(sock, raw, &length)) != 0) return;
  char text[INET6_ADDRSTRLEN] = {};
  if (address.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
    if (::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text)) ip = text;
    port = ntohs(v4->sin_port);
  } else if (address.ss_family == AF_INET6) {
    const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
    if (::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text)) ip = text;
    port = ntohs(v6->sin6_port);
  }
}

// One connection's socket as httplib reads and writes it, with the limits
// applied: each read waits at most the read time-out, and while the request
// head is still arriving, no longer than its deadline and no further than
// the head cap; body bytes beyond the cap fail the read. The head ends when
// the library says it has read it (end_head); a refused head's body is not
// read at all. Bytes are read ahead into a buffer kept for the whole
// connection (httplib reads a head byte by byte).
class LeashedStream final : public httplib::Stream {
 public:
  LeashedStream(socket_t sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {}

  // A new request begins; its head must be in by `header_deadline`.
  void begin_request(Clock::time_point header_deadline) {
    in_head_ = true;
    refuse_body_ = false;
    chunked_ = false;
    chunks_ = {};
    head_bytes_ = 0;
    body_bytes_ = 0;
    raw_ = {};
    header_deadline_ = header_deadline;
  }
  // The library has read the whole head: what it reads from now on is body,
  // framed as `framing` says (none: the head was refused, no body is read).
  void end_head(const std::optional<BodyFraming>& framing) {
    in_head_ = false;
    refuse_body_ = !framing;
    chunked_ = framing && framing->kind == BodyFraming::Kind::Chunked;
  }

  bool has_buffered() const { return pos_ < end_; }
  // Whether a read gave up: the time-out or the header deadline passed, or
  // the head or the body went past its cap. The connection is not used again.
  bool gave_up() const { return gave_up_; }
  // The raw bytes of the head so far, as the scanner kept them.
  const RawHeadScanner& raw_head() const { return raw_; }
  std::uint64_t body_bytes() const { return body_bytes_; }

  bool is_readable() const override { return has_buffered() || ready(sock_, POLLIN, read_wait()); }
  bool is_writable() const override { return ready(sock_, POLLOUT, limits_.write_timeout); }

  ssize_t read(char* ptr, size_t size) override {
    if (!in_head_ && refuse_body_) {
      gave_up_ = true;
      return -1;
    }
    if (!has_buffered()) {
      if (!is_readable()) {
        gave_up_ = true;
        return -1;
      }
      ssize_t got;
      do {
        got = ::recv(sock_, buffer_, sizeof buffer_, 0);
      } while (got < 0 && errno == EINTR);
      if (got <= 0) return got;
      pos_ = 0;
      end_ = static_cast<std::size_t>(got);
    }
    const std::size_t n = std::min(size, end_ - pos_);
    if (in_head_) {
      head_bytes_ += n;
      if (head_bytes_ > limits_.max_head_bytes) {
        gave_up_ = true;
        return -1;
      }
      for (std::size_t i = 0; i < n; ++i) raw_.see(buffer_[pos_ + i]);
    } else {
      body_bytes_ += n;
      if (body_bytes_ > limits_.max_body_bytes) {
        if (current_connection) current_connection->body_over_cap = true;
        gave_up_ = true;
        return -1;
      }
      // A chunked body's framing is checked before the library reads it, so
      // it never reads a chunk size or a chunk's end that HTTP/1.1 does not
      // allow. The rest is drained after the answer.
      if (chunked_ && !chunks_.see(buffer_ + pos_, n)) {
        if (current_connection) {
          current_connection->chunks_broken = true;
          current_connection->close_after_answer = true;
        }
        gave_up_ = true;
        return -1;
      }
    }
    std::memcpy(ptr, buffer_ + pos_, n);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, size_t size) override {
    if (!is_writable()) return -1;
    ssize_t sent;
    do {
      sent = ::send(sock_, ptr, size, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    return sent;
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, true, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { address_of(sock_, false, ip, port); }
  socket_t socket() const override { return sock_; }

 private:
  milliseconds read_wait() const {
    if (!in_head_) return limits_.read_timeout;
    const auto left = std::chrono::duration_cast<milliseconds>(header_deadline_ - Clock::now());
    return std::min(left, limits_.read_timeout);
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  char buffer_[16 * 1024];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool in_head_ = true;
  bool refuse_body_ = false;
  bool gave_up_ = false;
  RawHeadScanner raw_;
  bool chunked_ = false;
  ChunkedBodyScanner chunks_;
  std::size_t head_bytes_ = 0;
  std::uint64_t body_bytes_ = 0;
  Clock::time_point header_deadline_;
};

// The head read from its raw lines and from the fields the library parsed.
HeadReading read_head_of(const httplib::Request& req, const RawHeadScanner& raw) {
  std::vector<HeaderField> fields;
  fields.reserve(req.headers.size());
  for (const auto& [name, value] : req.headers) fields.emplace_back(name, value);
  return read_raw_and_parsed_head(raw, fields);
}

// Whether the library reads a body for this method (it does for these even
// when the head frames none, until the connection ends).
bool method_takes_body(const std::string& method) {
  return method == "POST" || method == "PUT" || method == "PATCH" || method == "PRI";
}

// Closes the connection; with a `drain` time, first reads and drops what
// the client still sends for that long, so it gets the answer rather than a
// reset.
void drain_and_close(socket_t sock, milliseconds drain) {
  if (drain.count() > 0) {
    ::shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + drain;
    char sink[16 * 1024];
    while (Clock::now() < until &&
           ready(sock, POLLIN, std::chrono::duration_cast<milliseconds>(until - Clock::now()))) {
      if (::recv(sock, sink, sizeof sink, 0) <= 0) break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace

HeldConnectionsServer::HeldConnectionsServer(ConnectionLimits limits) : limits_(limits) {
  new_task_queue = [this] {
    auto* pool = new StampedPool(limits_.workers);
    pool_ = pool;
    return pool;
  };
  // Also what the library sets on each accepted socket.
  const auto read_ms = limits_.read_timeout.count();
  const auto write_ms = limits_.write_timeout.count();
  set_read_timeout(read_ms / 1000, (read_ms % 1000) * 1000);
  set_write_timeout(write_ms / 1000, (write_ms % 1000) * 1000);
  set_payload_max_length(limits_.max_body_bytes);
  set_keep_alive_max_count(kRequestsPerConnection);
}

bool HeldConnectionsServer::widen_backlog() {
  const socket_t sock = svr_sock_;
  return sock != INVALID_SOCKET && ::listen(sock, limits_.listen_backlog) == 0;
}

void HeldConnectionsServer::mark_proven() {
  if (current_connection) current_connection->proven = true;
}

void HeldConnectionsServer::close_after_answer() {
  if (current_connection) current_connection->close_after_answer = true;
}

bool HeldConnectionsServer::body_over_cap() {
  return current_connection && current_connection->body_over_cap;
}

bool HeldConnectionsServer::chunks_broken() {
  return current_connection && current_connection->chunks_broken;
}

std::optional<std::string> HeldConnectionsServer::host_field() {
  if (!current_connection) return std::nullopt;
  return current_connection->head.host;
}

std::optional<HeadRefusal> HeldConnectionsServer::head_refusal() {
  if (!current_connection || current_connection->head.framing) return std::nullopt;
  if (!current_connection->head_read) return HeadRefusal{400, HeadRefusal::Fault::LineEnd, "The request head was not read."};
  return current_connection->head.refusal;
}

BodyFraming HeldConnectionsServer::body_framing() {
  if (!current_connection || !current_connection->head.framing) return {};
  return *current_connection->head.framing;
}

bool HeldConnectionsServer::park(socket_t sock) {
  StampedPool* pool = pool_.load();
  if (!pool || !accepted_at || svr_sock_ == INVALID_SOCKET) return false;
  if (Clock::now() >= *accepted_at + limits_.idle_timeout) return false;
  pool->enqueue_accepted([this, sock] { process_and_close_socket(sock); }, *accepted_at);
  return true;
}

bool HeldConnectionsServer::process_and_close_socket(socket_t sock) {
  // Under a cap on unproven connections, one that has sent nothing yet waits
  // in the queue, not on a worker.
  if (limits_.unproven_cap != SIZE_MAX && pool_.load() && accepted_at && !ready(sock, POLLIN, kParkedPoll)) {
    if (park(sock)) return true;
    // Silent through its idle time-out, or the server stops.
    drain_and_close(sock, milliseconds(0));
    return false;
  }
  // An answer goes out as its header and then its body; with Nagle's rule the
  // body would wait for the client's delayed acknowledgement of the header
  // (some 40 ms on every request of a kept-alive connection).
  const int no_delay = 1;
  ::setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &no_delay, sizeof no_delay);
  LeashedStream stream(sock, limits_);
  ConnectionState state;
  current_connection = &state;
  // This connection counts as unproven until a request of it is marked proven.
  const std::size_t unproven_before = unproven_.fetch_add(1);
  bool counted = true;
  bool ok = false;
  bool leashed = false;
  bool body_left = false;
  // The first request's grace counts from the connection's acceptance.
  Clock::time_point grace_from = accepted_at.value_or(Clock::now());
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    // Beyond the cap, an unproven connection is held only briefly.
    leashed = !state.proven && limits_.unproven_cap != SIZE_MAX &&
              std::max(unproven_before + 1, unproven_.load()) > limits_.unproven_cap;
    const auto now = Clock::now();
    const auto idle_until =
        leashed ? std::max(grace_from + std::min(limits_.idle_timeout, limits_.unproven_grace), now + kLeashFloor)
                : now + limits_.idle_timeout;
    // Wait for the next request, not past the idle time-out or a stop.
    bool arrived = stream.has_buffered() || ready(sock, POLLIN, milliseconds(0));
    while (!arrived && Clock::now() < idle_until && svr_sock_ != INVALID_SOCKET) {
      arrived = ready(sock, POLLIN,
                      std::min(kIdleSlice, std::chrono::duration_cast<milliseconds>(idle_until - Clock::now())));
    }
    if (!arrived || svr_sock_ == INVALID_SOCKET) break;
    const auto head_until =
        leashed ? std::max(grace_from + std::min(limits_.header_deadline, limits_.unproven_grace),
                           Clock::now() + kLeashFloor)
                : Clock::now() + limits_.header_deadline;
    const bool proven = state.proven;
    state = {};
    state.proven = proven;
    stream.begin_request(head_until);
    bool closed = false;
    // The library calls this once it has read the whole head, before any
    // handler runs or any body byte is read.
    const auto head_read = [&](httplib::Request& req) {
      state.head_read = true;
      state.head = read_head_of(req, stream.raw_head());
      stream.end_head(state.head.framing);
      if (state.head.framing && state.head.framing->kind == BodyFraming::Kind::None && method_takes_body(req.method))
        req.set_header("Content-Length", "0");
    };
    ok = process_request(stream, left == 1, closed, head_read);
    if (state.proven && counted) {
      unproven_.fetch_sub(1);
      counted = false;
    }
    // A body not read to its end stays in the way of the next request: the
    // connection ends (a chunked body is never taken as read to its end).
    const BodyFraming framing = state.head.framing.value_or(BodyFraming{});
    body_left = !state.head.framing ||
                (framing.kind == BodyFraming::Kind::Length && stream.body_bytes() < framing.length) ||
                framing.kind == BodyFraming::Kind::Chunked;
    if (!ok || closed || !state.head_read || body_left || state.close_after_answer || stream.gave_up()) break;
    grace_from = Clock::now();
  }
  if (counted) unproven_.fetch_sub(1);
  current_connection = nullptr;
  // What a client still sends after its answer is drained, unless the
  // connection was cut off for holding on (a read gave up).
  milliseconds drain{0};
  if (state.close_after_answer || (body_left && !stream.gave_up())) drain = leashed ? kLeashFloor : kDrainFor;
  drain_and_close(sock, drain);
  return ok;
}

}  // namespace veskor
