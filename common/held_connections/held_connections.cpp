#include "held_connections/held_connections.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace veskor {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// What the worker thread serving a connection learns while it answers.
struct ConnectionState {
  bool close_after_answer = false;
  bool body_over_cap = false;
  bool proven = false;
};
thread_local ConnectionState* current_connection = nullptr;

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

bool ready(socket_t sock, short events, milliseconds wait) {
  if (wait.count() <= 0) return false;
  pollfd p{sock, events, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, static_cast<int>(std::min<milliseconds::rep>(wait.count(), 60'000)));
  } while (rc < 0 && errno == EINTR);
  return rc > 0;
}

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
// header is still arriving, no longer than its deadline; body bytes beyond
// the cap fail the read. Bytes are read ahead into a buffer kept for the
// whole connection (httplib reads a header byte by byte).
class LeashedStream final : public httplib::Stream {
 public:
  LeashedStream(socket_t sock, const ConnectionLimits& limits) : sock_(sock), limits_(limits) {}

  // `header_deadline`: how long this request's header may take to arrive.
  void begin_request(milliseconds header_deadline) {
    header_done_ = false;
    matched_ = 0;
    body_bytes_ = 0;
    header_deadline_ = Clock::now() + header_deadline;
  }

  bool has_buffered() const { return pos_ < end_; }
  // Whether a read gave up: the time-out or the header deadline passed, or
  // the body went past the cap. The connection is not used again.
  bool gave_up() const { return gave_up_; }

  bool is_readable() const override { return has_buffered() || ready(sock_, POLLIN, read_wait()); }
  bool is_writable() const override { return ready(sock_, POLLOUT, limits_.write_timeout); }

  ssize_t read(char* ptr, size_t size) override {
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
    std::size_t i = 0;
    while (i < n && !header_done_) see_header_byte(buffer_[pos_ + i++]);
    if (header_done_) {
      body_bytes_ += n - i;
      if (body_bytes_ > limits_.max_body_bytes) {
        if (current_connection) current_connection->body_over_cap = true;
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
    if (header_done_) return limits_.read_timeout;
    const auto left = std::chrono::duration_cast<milliseconds>(header_deadline_ - Clock::now());
    return std::min(left, limits_.read_timeout);
  }

  // The header ends with the first empty line ("\r\n\r\n").
  void see_header_byte(char c) {
    static constexpr char kEnd[] = "\r\n\r\n";
    if (c == kEnd[matched_]) {
      if (++matched_ == 4) header_done_ = true;
    } else {
      matched_ = c == '\r' ? 1 : 0;
    }
  }

  socket_t sock_;
  const ConnectionLimits& limits_;
  char buffer_[16 * 1024];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool header_done_ = false;
  bool gave_up_ = false;
  int matched_ = 0;
  std::size_t body_bytes_ = 0;
  Clock::time_point header_deadline_;
};

void drain_and_close(socket_t sock, bool drain) {
  if (drain) {
    ::shutdown(sock, SHUT_WR);
    const auto until = Clock::now() + kDrainFor;
    char sink[16 * 1024];
    while (ready(sock, POLLIN, std::chrono::duration_cast<milliseconds>(until - Clock::now()))) {
      if (::recv(sock, sink, sizeof sink, 0) <= 0) break;
    }
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
}

}  // namespace

HeldConnectionsServer::HeldConnectionsServer(ConnectionLimits limits) : limits_(limits) {
  new_task_queue = [workers = limits_.workers] { return new httplib::ThreadPool(workers); };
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

bool HeldConnectionsServer::process_and_close_socket(socket_t sock) {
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
  for (std::size_t left = keep_alive_max_count_; left > 0; --left) {
    // Beyond the cap, an unproven connection is held only briefly.
    const bool leashed = !state.proven && limits_.unproven_cap != SIZE_MAX &&
                         std::max(unproven_before + 1, unproven_.load()) > limits_.unproven_cap;
    const auto idle = leashed ? std::min(limits_.idle_timeout, limits_.unproven_grace) : limits_.idle_timeout;
    const auto header = leashed ? std::min(limits_.header_deadline, limits_.unproven_grace) : limits_.header_deadline;
    // Wait for the next request, not past the idle time-out or a stop.
    bool arrived = stream.has_buffered();
    for (auto until = Clock::now() + idle; !arrived && Clock::now() < until;) {
      if (svr_sock_ == INVALID_SOCKET) break;
      arrived = ready(sock, POLLIN, std::min(kIdleSlice, std::chrono::duration_cast<milliseconds>(until - Clock::now())));
    }
    if (!arrived || svr_sock_ == INVALID_SOCKET) break;
    const bool proven = state.proven;
    state = {};
    state.proven = proven;
    stream.begin_request(header);
    bool closed = false;
    ok = process_request(stream, left == 1, closed, nullptr);
    if (state.proven && counted) {
      unproven_.fetch_sub(1);
      counted = false;
    }
    if (!ok || closed || state.close_after_answer || stream.gave_up()) break;
  }
  if (counted) unproven_.fetch_sub(1);
  current_connection = nullptr;
  drain_and_close(sock, state.close_after_answer);
  return ok;
}

}  // namespace veskor
