/*
 * Tests the backend readiness probe, the environment override of its attempt count, and the
 * payload of the backend-ready event. ScriptedServer listens on a kernel-chosen loopback port and
 * answers from its own thread with scripted statuses, keeping each request head under a mutex. A
 * test probes that port, then reads requests() to count and inspect what arrived. closed_port
 * supplies a port where connecting fails at once. Several tests set process environment variables
 * and unset them again before they end, so later tests see a clean environment.
 */
#include "lib/sidecar/sidecar_readiness.hpp"
#include "lib/sidecar/sidecar_events.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace veskor {
namespace {

using namespace std::chrono_literals;
using std::string;

// Judging by the timing tests below, the first duration bounds a single attempt and the second is
// the pause after an unsuccessful one; short values keep the table-driven test quick.
constexpr ProbeTimings kFast{std::chrono::milliseconds(500), std::chrono::milliseconds(20)};

// A loopback HTTP server that answers each request with the next scripted
// status (the last one repeats) and keeps the requests' heads. A status of
// 0 accepts the request and never answers.
class ScriptedServer {
 public:
  // The address is zeroed, so sin_port is 0 and bind lets the kernel pick a free port, which
  // getsockname then reads back into port_.
  explicit ScriptedServer(std::deque<int> statuses) : statuses_(std::move(statuses)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    EXPECT_EQ(::listen(fd_, 16), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // The serving thread starts last, after fd_ and port_ are set, because serve uses fd_
    // immediately.
    thread_ = std::thread([this] { serve(); });
  }
  // shutdown makes the accept blocked in serve fail, so serve returns and join can finish. Held
  // connections are closed only after join, because serve appends to held_ without the mutex.
  ~ScriptedServer() {
    stopping_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
    for (int held : held_) ::close(held);
  }
  std::uint16_t port() const { return port_; }
  // Returns a copy taken under the mutex, so the caller can read it while serve keeps appending.
  std::vector<string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  // Handles one connection at a time. It reads until the blank line that ends the head, ignoring
  // any body, and records the head even if the client closed early. Then it picks a status and
  // either answers or holds the connection.
  void serve() {
    while (!stopping_) {
      const int client = ::accept(fd_, nullptr, nullptr);
      if (client < 0) return;
      string head;
      char buffer[1024];
      while (head.find("\r\n\r\n") == string::npos) {
        const ssize_t n = ::read(client, buffer, sizeof buffer);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      int status;
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
        // Takes statuses from the front while more than one is left, then repeats the last one.
        // With {503, 503, 204}, the requests get 503, 503, 204, 204 and so on.
        status = statuses_.size() > 1 ? statuses_.front() : statuses_.back();
        if (statuses_.size() > 1) statuses_.pop_front();
      }
      // Status 0 keeps the socket open without a reply, so the probe ends that attempt only at its
      // own time limit; the socket stays in held_ until the destructor.
      if (status == 0) {
        held_.push_back(client);
        continue;
      }
      // Connection: close plus a two-byte body gives the client a complete response; the (void)!
      // form discards the write result without an unused-result warning.
      const string reply = "HTTP/1.1 " + std::to_string(status) +
                           " Scripted\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok";
      (void)!::write(client, reply.data(), reply.size());
      ::close(client);
    }
  }

  // The script of statuses, read and popped only under mutex_.
  std::deque<int> statuses_;
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::vector<string> requests_;
  // Connections given status 0. Only the serving thread writes to it, and the destructor closes
  // them after join.
  std::vector<int> held_;
};

// A port on which nothing listens.
std::uint16_t closed_port() {
  // Binds to a kernel-chosen loopback port, reads its number and closes the socket without ever
  // listening, so a connection to that port is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Each case gives the statuses, the attempt budget, the expected verdict and the number of
// requests that reach the server. A 2xx ends probing at once: 204 after two 503s gives 3 requests
// out of 5 allowed. Any other status uses up an attempt, so 503 with 4 attempts makes 4 requests.
// 299 passes and 302 does not. With 1 attempt, the 200 after a 500 is never reached, and 0
// attempts sends nothing and reports not ready.
TEST(ReadinessProbe, JudgesTheStatusOfEachAttempt) {
  struct Case {
    std::deque<int> statuses;
    std::uint32_t attempts;
    bool ready;
    std::size_t requests;
  } cases[] = {
      {{200}, 5, true, 1},
      {{204}, 5, true, 1},
      {{299}, 5, true, 1},
      {{503, 503, 204}, 5, true, 3},
      {{503}, 4, false, 4},
      {{404}, 3, false, 3},
      {{302}, 2, false, 2},
      {{500, 200}, 1, false, 1},
      {{200}, 0, false, 0},
  };
  for (const auto& c : cases) {
    ScriptedServer server(c.statuses);
    EXPECT_EQ(probe_backend_readiness(server.port(), c.attempts, "token", "launch", kFast), c.ready)
        << c.statuses.front();
    EXPECT_EQ(server.requests().size(), c.requests) << c.statuses.front();
  }
}

// Runs three single-attempt probes against one server: the first carries both the token and the
// launch id, the others one each. The request heads show that identity headers are written only
// when both values are present, next to a Host header naming the loopback port.
TEST(ReadinessProbe, SendsBothIdentityHeadersOrNeither) {
  ScriptedServer server({204});
  ASSERT_TRUE(probe_backend_readiness(server.port(), 1, "tok-1", "launch-2", kFast));
  ASSERT_TRUE(probe_backend_readiness(server.port(), 1, "tok-1", std::nullopt, kFast));
  ASSERT_TRUE(probe_backend_readiness(server.port(), 1, std::nullopt, "launch-2", kFast));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_TRUE(requests[0].starts_with("GET /api/readiness HTTP/1.1\r\n"));
  EXPECT_NE(requests[0].find("\r\nX-Veskor-Token: tok-1\r\n"), string::npos);
  EXPECT_NE(requests[0].find("\r\nX-Veskor-Launch-Id: launch-2\r\n"), string::npos);
  EXPECT_NE(requests[0].find("\r\nHost: 127.0.0.1:" + std::to_string(server.port()) + "\r\n"), string::npos);
  for (int i : {1, 2}) EXPECT_EQ(requests[i].find("X-Veskor-"), string::npos) << requests[i];
}

// The port is closed, so each attempt fails at once and the elapsed time is mostly pauses. Three
// attempts with a 100 ms pause give at least 300 ms only if the probe also pauses after the final
// attempt; two pauses would give 200 ms.
TEST(ReadinessProbe, PausesAfterEveryUnsuccessfulAttemptIncludingTheLast) {
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(probe_backend_readiness(closed_port(), 3, "t", "l", {500ms, 100ms}));
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
}

// The server never answers, so each of the 2 attempts runs into its 300 ms limit, giving at least
// 600 ms; the 5 s ceiling shows that an unanswered attempt does not hang.
TEST(ReadinessProbe, AnAttemptThatGetsNoAnswerEndsAtItsTimeLimit) {
  ScriptedServer server({0});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(probe_backend_readiness(server.port(), 2, "t", "l", {300ms, 10ms}));
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GE(took, 600ms);
  EXPECT_LT(took, 5s);
}

// Every proxy variable points at a server that answers 200, and NO_PROXY is empty. A probe that
// honoured them would report ready. Instead, the closed backend port must make it fail, and the
// proxy must record no request, so the token never reaches it.
TEST(ReadinessProbe, NeverGoesThroughAProxyNamedInTheEnvironment) {
  // The proxy would answer 200 for anything; the backend's port is closed.
  ScriptedServer proxy({200});
  const string proxy_url = "http://127.0.0.1:" + std::to_string(proxy.port());
  for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy"}) ::setenv(name, proxy_url.c_str(), 1);
  ::setenv("NO_PROXY", "", 1);
  const bool ready = probe_backend_readiness(closed_port(), 2, "secret-token", "launch", kFast);
  // The variables are removed before any expectation runs, so a failing check leaves no proxy
  // setting behind for later tests.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "ALL_PROXY", "all_proxy", "NO_PROXY"}) ::unsetenv(name);
  EXPECT_FALSE(ready);
  // The streamed front() is evaluated only when the expectation fails, which is exactly when at
  // least one request exists.
  EXPECT_TRUE(proxy.requests().empty()) << proxy.requests().front();
}

// The readiness thread's attempts can be cut short for end-to-end runs only:
// the count is read in automation mode, and only a plain decimal counts.
TEST(ReadinessAttempts, AnInjectedCountOnlyInAutomationMode) {
  // Pairs VESKOR_E2E_AUTOMATION with VESKOR_E2E_READINESS_ATTEMPTS. Automation "1" enables the
  // count, while unset or "0" ignores it. A count of "0" is accepted. A sign, a trailing space,
  // empty text or 99999999999 (beyond 32 bits) falls back to kReadinessAttempts.
  struct Case {
    const char* automation;
    const char* attempts;
    std::uint32_t expected;
  } cases[] = {
      {nullptr, nullptr, kReadinessAttempts}, {"1", nullptr, kReadinessAttempts}, {nullptr, "4", kReadinessAttempts},
      {"0", "4", kReadinessAttempts},         {"1", "4", 4},                      {"1", "0", 0},
      {"1", "-4", kReadinessAttempts},        {"1", "4 ", kReadinessAttempts},    {"1", "", kReadinessAttempts},
      {"1", "99999999999", kReadinessAttempts},
  };
  for (const auto& c : cases) {
    if (c.automation) ::setenv("VESKOR_E2E_AUTOMATION", c.automation, 1);
    else ::unsetenv("VESKOR_E2E_AUTOMATION");
    if (c.attempts) ::setenv("VESKOR_E2E_READINESS_ATTEMPTS", c.attempts, 1);
    else ::unsetenv("VESKOR_E2E_READINESS_ATTEMPTS");
    EXPECT_EQ(readiness_attempts(), c.expected) << (c.automation ? c.automation : "-") << " "
                                                << (c.attempts ? c.attempts : "-");
  }
  ::unsetenv("VESKOR_E2E_AUTOMATION");
  ::unsetenv("VESKOR_E2E_READINESS_ATTEMPTS");
}

// The page reads the port of "backend-ready" as a number, never as text.
TEST(BackendReadyEvent, CarriesThePortAsAJsonNumber) {
  // Both ends of the uint16 range and a middle value must dump as bare unsigned digits, never as a
  // quoted string.
  for (std::uint16_t port : {std::uint16_t(1), std::uint16_t(8123), std::uint16_t(65535)}) {
    const nlohmann::json payload = backend_ready_payload(port);
    EXPECT_TRUE(payload.is_number_unsigned());
    EXPECT_EQ(payload.dump(), std::to_string(port));
  }
}

}  // namespace
}  // namespace veskor
