// The service under load from other local programs: it keeps answering while
// connections are held open idle or trickle their request in, answers a
// burst of parallel requests, and refuses a body over the limit without
// reading (or keeping) it. Every test runs on loopback only and ends by
// itself: a bounded number of connections, for a bounded time.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "held_connections/hot_first_workers.hpp"
#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

namespace veskor::backend::testing {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr const char* kToken = "load-token";
constexpr const char* kLaunch = "load-launch";

int connect_loopback(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Everything the server sends until it closes the connection or `wait` passed.
std::string read_until_closed(int fd, std::chrono::milliseconds wait) {
  std::string answer;
  const auto until = Clock::now() + wait;
  char buffer[4096];
  while (Clock::now() < until) {
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  return answer;
}

// Whether the server has closed the connection (or it broke).
bool closed_by_peer(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 0) <= 0) return false;
  char byte;
  return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// How many connections wait in the accept queue of the loopback listener on
// `port`, as the kernel reports it (the receive queue of a listening socket);
// nullopt when no such listener is found.
std::optional<long> accept_queue_length(std::uint16_t port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  std::getline(table, line);  // column names
  char local[64];
  char state[8];
  char queues[64];
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  while (std::getline(table, line)) {
    if (std::sscanf(line.c_str(), "%*s %63s %*s %7s %63s", local, state, queues) != 3) continue;
    if (std::string_view(state) != "0A" || !std::string_view(local).ends_with(wanted)) continue;
    const char* colon = std::strchr(queues, ':');
    if (colon == nullptr) continue;
    return std::strtol(colon + 1, nullptr, 16);
  }
  return std::nullopt;
}

// Holds connections to the server on a thread of its own: `idle` ones that
// never send a byte, and `dripping` ones that send a request header one byte
// every 100 ms and never finish it. A connection the server closes is opened
// anew, so the count stays held. Ends when destroyed, or after a minute.
class HeldConnections {
 public:
  HeldConnections(std::uint16_t port, int idle, int dripping) : port_(port) {
    for (int i = 0; i < idle; ++i) idle_.push_back(connect_loopback(port_));
    for (int i = 0; i < dripping; ++i) dripping_.push_back(open_dripping());
    thread_ = std::thread([this] { hold(); });
  }
  ~HeldConnections() {
    stop_ = true;
    thread_.join();
    for (int fd : idle_) ::close(fd);
    for (int fd : dripping_) ::close(fd);
  }

  // How many dripping connections the server cut off so far.
  int dripping_cut() const { return dripping_cut_; }

 private:
  int open_dripping() {
    const int fd = connect_loopback(port_);
    send_all(fd, "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) + "\r\nX-Slow: ");
    return fd;
  }

  void hold() {
    const auto until = Clock::now() + 60s;
    while (!stop_ && Clock::now() < until) {
      for (int& fd : idle_) {
        if (fd < 0 || closed_by_peer(fd)) {
          ::close(fd);
          fd = connect_loopback(port_);
        }
      }
      for (int& fd : dripping_) {
        if (fd < 0 || closed_by_peer(fd) || !send_all(fd, "a")) {
          ::close(fd);
          ++dripping_cut_;
          fd = open_dripping();
        }
      }
      std::this_thread::sleep_for(100ms);
    }
  }

  std::uint16_t port_;
  std::vector<int> idle_;
  std::vector<int> dripping_;
  std::atomic<bool> stop_{false};
  std::atomic<int> dripping_cut_{0};
  std::thread thread_;
};

class ServiceUnderLoad : public ::testing::Test {
 protected:
  explicit ServiceUnderLoad(ConnectionLimits limits = default_connection_limits()) {
    ServerConfig config = services_.server_config(kToken, kLaunch);
    config.limits = limits;
    server_ = std::make_unique<RunningServer>(std::move(config), services_.services());
  }

  httplib::Client client() const {
    httplib::Client c = server_->client();
    c.set_read_timeout(5);
    return c;
  }
  std::uint16_t port() const { return server_->port(); }

  TestServices services_;
  std::unique_ptr<RunningServer> server_;
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

TEST_F(ServiceUnderLoad, TheAppIsAnsweredWhileSixtyFourConnectionsAreHeld) {
  HeldConnections held(port(), 32, 32);
  // Every held connection is open and the server has taken each one from its
  // accept queue.
  const auto deadline = Clock::now() + 10s;
  while (accept_queue_length(port()) != 0 && Clock::now() < deadline) std::this_thread::sleep_for(5ms);
  ASSERT_EQ(accept_queue_length(port()), 0);
  // Over about seven seconds: past the header deadline and the idle time-out,
  // while the connections the server cut off are opened again.
  for (int i = 0; i < 20; ++i) {
    httplib::Client c = client();
    const auto health = c.Get("/api/health");
    ASSERT_TRUE(health) << "request " << i << ": " << httplib::to_string(health.error());
    EXPECT_EQ(health->status, 200);
    const auto settings = c.Get("/api/settings", auth_);
    ASSERT_TRUE(settings) << "request " << i << ": " << httplib::to_string(settings.error());
    EXPECT_EQ(settings->status, 200);
    std::this_thread::sleep_for(350ms);
  }
  // A header that never ends is cut off, however steadily it trickles in.
  EXPECT_GT(held.dripping_cut(), 0);
}

// Four hundred connections without the credentials trickle their request
// heads in (and are opened again when cut off): the app's requests with the
// credentials are each answered within a second, and a page's burst of
// requests without them (its files, the health poll) is answered in full.
TEST_F(ServiceUnderLoad, TheAppIsAnsweredWithinASecondWhileFourHundredConnectionsTrickle) {
  HeldConnections held(port(), 0, 400);
  const auto until = Clock::now() + 3s;
  int asked = 0;
  do {
    httplib::Client c("127.0.0.1", port());
    c.set_keep_alive(false);
    c.set_connection_timeout(5);
    c.set_read_timeout(5);
    const auto started = Clock::now();
    const auto settings = c.Get("/api/settings", auth_);
    const auto took = Clock::now() - started;
    ASSERT_TRUE(settings) << "request " << asked << ": " << httplib::to_string(settings.error());
    EXPECT_EQ(settings->status, 200);
    EXPECT_LT(took, 1s) << "request " << asked << " took "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
    ++asked;
  } while (Clock::now() < until);

  constexpr int kPageRequests = 24;
  std::vector<std::future<int>> page;
  for (int i = 0; i < kPageRequests; ++i) {
    page.push_back(std::async(std::launch::async, [this] {
      httplib::Client c("127.0.0.1", port());
      c.set_connection_timeout(5);
      c.set_read_timeout(10);
      const auto res = c.Get("/api/health");
      return res ? res->status : -1;
    }));
  }
  int answered = 0;
  for (auto& status : page) answered += status.get() == 200;
  EXPECT_EQ(answered, kPageRequests);
  EXPECT_GT(held.dripping_cut(), 0);
}

TEST_F(ServiceUnderLoad, FiveHundredParallelRequestsAreAllAnswered) {
  constexpr int kRequests = 500;
  std::promise<void> go;
  std::shared_future<void> start = go.get_future().share();
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  threads.reserve(kRequests);
  for (int i = 0; i < kRequests; ++i) {
    threads.emplace_back([&] {
      start.wait();
      httplib::Client c("127.0.0.1", port());
      c.set_connection_timeout(5);
      c.set_read_timeout(20);
      const auto res = c.Get("/api/health");
      if (res && res->status == 200) ++answered;
    });
  }
  go.set_value();
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(answered, kRequests);
}

// The request head of a POST with the credentials.
std::string post_head(std::uint16_t port, const std::string& path, const std::string& framing) {
  return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\n" + kTokenHeader + ": " + kToken + "\r\n" + kLaunchIdHeader + ": " + kLaunch +
         "\r\n" + framing + "\r\n";
}

// The status and the JSON body of a raw answer.
std::pair<int, nlohmann::json> parse_answer(const std::string& answer) {
  if (answer.rfind("HTTP/1.1 ", 0) != 0) return {-1, nullptr};
  const int status = std::stoi(answer.substr(9, 3));
  const auto body = answer.find("\r\n\r\n");
  if (body == std::string::npos) return {status, nullptr};
  return {status, nlohmann::json::parse(answer.substr(body + 4), nullptr, false)};
}

void expect_too_large(const std::string& answer) {
  const auto [status, body] = parse_answer(answer);
  ASSERT_EQ(status, 413) << answer.substr(0, 300);
  EXPECT_EQ(body.value("error_code", ""), "DOCUMENT_TOO_LARGE");
  EXPECT_EQ(body.value("detail", ""), "The file is larger than can be processed.");
}

TEST_F(ServiceUnderLoad, AnUploadDeclaredOverTheDocumentLimitIsRefusedBeforeItsBodyIsRead) {
  // A gigabyte is announced; only the first 64 KiB are ever sent, and the
  // answer must come without waiting for the rest.
  const int fd = connect_loopback(port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(send_all(fd, post_head(port(), "/api/documents/upload",
                                     "Content-Type: multipart/form-data; boundary=b\r\n"
                                     "Content-Length: 1073741824\r\n") +
                               "--b\r\n" + std::string(64 * 1024, 'x')));
  expect_too_large(read_until_closed(fd, 10s));
  ::close(fd);
}

class SmallBodyLimit : public ServiceUnderLoad {
 protected:
  static ConnectionLimits small() {
    ConnectionLimits limits = default_connection_limits();
    limits.max_body_bytes = 64 * 1024;
    return limits;
  }
  SmallBodyLimit() : ServiceUnderLoad(small()) {}
};

std::string chunked(const std::string& body) {
  std::string out;
  for (std::size_t at = 0; at < body.size(); at += 16 * 1024) {
    const std::string part = body.substr(at, 16 * 1024);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", part.size());
    out += size + part + "\r\n";
  }
  return out + "0\r\n\r\n";
}

TEST_F(SmallBodyLimit, BodiesAreCappedAtTheLimitHoweverTheyAreSent) {
  const auto paste_of = [](std::size_t text_bytes) {
    return nlohmann::json{{"text", std::string(text_bytes, 'a')}}.dump();
  };
  struct Case {
    const char* name;
    std::string request;
    int status;
  };
  const std::string big = paste_of(128 * 1024);
  const std::string fits = paste_of(32 * 1024);
  const std::vector<Case> cases = {
      {"declared over the limit",
       post_head(port(), "/api/documents/paste",
                 "Content-Type: application/json\r\nContent-Length: " + std::to_string(big.size()) + "\r\n") + big,
       413},
      {"sent in chunks past the limit",
       post_head(port(), "/api/documents/paste",
                 "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n") + chunked(big),
       413},
      {"within the limit, in chunks",
       post_head(port(), "/api/documents/paste",
                 "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n") +
           chunked(fits),
       201},
      {"within the limit",
       post_head(port(), "/api/documents/paste",
                 "Content-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                     std::to_string(fits.size()) + "\r\n") + fits,
       201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = connect_loopback(port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(send_all(fd, c.request));
    const std::string answer = read_until_closed(fd, 10s);
    ::close(fd);
    if (c.status == 413) {
      expect_too_large(answer);
    } else {
      EXPECT_EQ(parse_answer(answer).first, c.status) << answer.substr(0, 300);
    }
  }
}


}  // namespace
}  // namespace veskor::backend::testing

namespace veskor::backend::testing {
namespace {

// Heads whose body framing or fields HTTP/1.1 does not allow: each is refused
// before any body byte is read, with the credentials and without, and the
// connection is closed after the answer.
TEST_F(SmallBodyLimit, HeadsThatHTTPForbidsAreRefusedBeforeTheBody) {
  const std::string body = nlohmann::json{{"text", "Anna Berg"}}.dump();
  const std::string length = std::to_string(body.size());
  const std::string own_host = "127.0.0.1:" + std::to_string(port());
  struct Case {
    const char* name;
    std::string fields;
    int status;
    // The request's Host value, when not this service's own.
    std::optional<std::string> host = std::nullopt;
  };
  const std::vector<Case> cases = {
      {"two differing lengths", "Content-Length: " + length + "\r\nContent-Length: 99\r\n", 400},
      {"the same length twice", "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n", 400},
      {"a list of lengths", "Content-Length: " + length + ", " + length + "\r\n", 400},
      {"a signed length", "Content-Length: +" + length + "\r\n", 400},
      {"a negative length", "Content-Length: -1\r\n", 400},
      {"a hexadecimal length", "Content-Length: 0x20\r\n", 400},
      {"white space before the colon", "Content-Length : " + length + "\r\n", 400},
      {"a folded field", "X-Note: a\r\n folded\r\nContent-Length: " + length + "\r\n", 400},
      {"a line without a colon", "X-Note a\r\nContent-Length: " + length + "\r\n", 400},
      {"NUL in a field value", std::string("X-Note: a\0b\r\nContent-Length: ", 30) + length + "\r\n", 400},
      {"CR in a field value", "X-Note: a\rb\r\nContent-Length: " + length + "\r\n", 400},
      {"an encoded line feed in a field value", "X-Note: a%0Ab\r\nContent-Length: " + length + "\r\n", 400},
      {"a line ending in a bare line feed", "X-Note: a\nContent-Length: " + length + "\r\n", 400},
      {"a last line ending in a bare line feed", "Content-Length: " + length + "\r\nA\n", 400},
      {"chunked and a length", "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n", 400},
      {"a coding other than chunked", "Transfer-Encoding: gzip\r\n", 400},
      {"chunked twice", "Transfer-Encoding: chunked, chunked\r\n", 400},
      {"a coding before chunked", "Transfer-Encoding: gzip, chunked\r\n", 501},
      {"a compressed body", "Content-Encoding: gzip\r\nContent-Length: " + length + "\r\n", 415},
      // Forms the HTTP library changes or drops before the checks see its
      // fields: they are read on the raw lines.
      {"a length with an encoded digit", "Content-Length: 2%30\r\n", 400},  // read as the body's 20
      {"a coding with an encoded letter", "Transfer-Encoding: %63hunked\r\n", 400},
      {"an empty length beside a length", "Content-Length:\r\nContent-Length: " + length + "\r\n", 400},
      {"an empty coding beside a length", "Transfer-Encoding:\r\nContent-Length: " + length + "\r\n", 400},
      {"a coding repeated in a second field", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", 400},
      {"a name with a space and an empty value", "A b:\r\nContent-Length: " + length + "\r\n", 400},
      {"a line of a lone carriage return", "X-Note: a\r\n\r\r\nContent-Length: " + length + "\r\n", 400},
      {"a lone carriage return before a field", "\rX-Note: a\r\nContent-Length: " + length + "\r\n", 400},
      {"the same Host twice", "Host: " + own_host + "\r\nContent-Length: " + length + "\r\n", 400},
      {"a second Host naming another", "Host: example.org\r\nContent-Length: " + length + "\r\n", 400},
      {"a second Host in other letter case", "hOST: " + own_host + "\r\nContent-Length: " + length + "\r\n", 400},
      {"a second, empty Host", "Host:\r\nContent-Length: " + length + "\r\n", 400},
      {"an encoded colon in the Host", "Content-Length: " + length + "\r\n", 400,
       "127.0.0.1%3A" + std::to_string(port())},
      {"a Host with a path", "Content-Length: " + length + "\r\n", 400, own_host + "/api"},
      {"a Host whose port is no number", "Content-Length: " + length + "\r\n", 400, own_host + "x"},
  };
  for (const bool with_credentials : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (with_credentials ? ", with credentials" : ", without"));
      const int fd = connect_loopback(port());
      ASSERT_GE(fd, 0);
      std::string head = "POST /api/documents/paste HTTP/1.1\r\nHost: " + c.host.value_or(own_host) +
                         "\r\nContent-Type: application/json\r\n";
      if (with_credentials)
        head += std::string(kTokenHeader) + ": " + kToken + "\r\n" + kLaunchIdHeader + ": " + kLaunch + "\r\n";
      // The body is followed by more than the limit: a server that took any
      // of it for body or for another request would not answer as expected.
      ASSERT_TRUE(send_all(fd, head + c.fields + "\r\n" + body + std::string(128 * 1024, 'x')));
      const std::string answer = read_until_closed(fd, 10s);
      ::close(fd);
      const auto [status, record] = parse_answer(answer);
      EXPECT_EQ(status, c.status) << answer.substr(0, 300);
      EXPECT_EQ(record.value("error_code", ""), "HTTP_ERROR") << answer.substr(0, 300);
      EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer.substr(0, 300);
    }
  }
}

// A chunked body must be framed as HTTP/1.1 frames it: a chunk size of
// hexadecimal digits (an extension after ";" allowed) ending in CR LF, each
// chunk's data followed by CR LF, the last chunk and an empty line. Any other
// form is refused with 400 where it breaks, before the library reads it, and
// the connection is closed after the answer.
TEST_F(SmallBodyLimit, ChunkedBodiesFramedOtherwiseThanHTTPAllowsAreRefused) {
  const std::string body = nlohmann::json{{"text", "Anna Berg"}}.dump();
  char size_text[16];
  std::snprintf(size_text, sizeof size_text, "%zx", body.size());
  const std::string size = size_text;
  std::snprintf(size_text, sizeof size_text, "%zX", body.size() - 6);
  const std::string rest_size = size_text;
  const std::string end = "0\r\n\r\n";
  struct Case {
    const char* name;
    std::string chunks;
    int status;
  };
  const std::vector<Case> cases = {
      {"one chunk", size + "\r\n" + body + "\r\n" + end, 201},
      {"two chunks, upper-case digits", "6\r\n" + body.substr(0, 6) + "\r\n" + rest_size + "\r\n" + body.substr(6) +
                                            "\r\n" + end,
       201},
      {"leading zeros", "000" + size + "\r\n" + body + "\r\n" + end, 201},
      {"an extension", size + ";name=\"a value\"\r\n" + body + "\r\n0;last\r\n\r\n", 201},
      {"blanks before an extension", size + " \t;name\r\n" + body + "\r\n" + end, 201},
      {"a sign", "+" + size + "\r\n" + body + "\r\n" + end, 400},
      {"a 0x prefix", "0x" + size + "\r\n" + body + "\r\n" + end, 400},
      {"a leading blank", " " + size + "\r\n" + body + "\r\n" + end, 400},
      {"a leading tab", "\t" + size + "\r\n" + body + "\r\n" + end, 400},
      {"text after the size", size + "zz\r\n" + body + "\r\n" + end, 400},
      {"a blank after the size", size + " \r\n" + body + "\r\n" + end, 400},
      {"no size", "\r\n" + body + "\r\n" + end, 400},
      {"a size line ending in a bare line feed", size + "\n" + body + "\r\n" + end, 400},
      {"a carriage return inside the size line", size + "\rX\r\n" + body + "\r\n" + end, 400},
      {"a control character in an extension", size + ";a\x01\r\n" + body + "\r\n" + end, 400},
      {"data followed by a bare line feed", size + "\r\n" + body + "\n" + end, 400},
      {"data longer than its size", size + "\r\n" + body + "xy\r\n" + end, 400},
      {"a trailer field", size + "\r\n" + body + "\r\n0\r\nX-Sum: 1\r\n\r\n", 400},
      {"the last chunk ending in a bare line feed", size + "\r\n" + body + "\r\n0\r\n\n", 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = connect_loopback(port());
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(send_all(fd, post_head(port(), "/api/documents/paste",
                                       "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n") +
                                 c.chunks));
    const std::string answer = read_until_closed(fd, 10s);
    ::close(fd);
    const auto [status, record] = parse_answer(answer);
    EXPECT_EQ(status, c.status) << answer.substr(0, 300);
    if (c.status == 400) {
      EXPECT_EQ(record.value("error_code", ""), "HTTP_ERROR") << answer.substr(0, 300);
      EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer.substr(0, 300);
    }
  }
}

// Requests that no route reading a body can take: outside the API, on the
// public health path, or without the credentials (the API's, or the
// integration token of the route for outside tools). Their bodies are never
// read: the answer comes while most of the body is still unsent, and the
// connection closes after it.
TEST_F(SmallBodyLimit, BodiesNoRouteTakesAreNeverRead) {
  const std::string host = "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n";
  const std::string huge = "Content-Length: 67108864\r\n";
  struct Case {
    const char* name;
    std::string head;
    int status;
  };
  const std::vector<Case> cases = {
      {"a POST to the web interface", "POST / HTTP/1.1\r\n" + host + huge, 404},
      {"a POST to the web interface with the credentials", post_head(port(), "/", huge), 404},
      {"a PUT to a file of the web interface", "PUT /index.html HTTP/1.1\r\n" + host + huge, 404},
      {"a POST to the health path", "POST /api/health HTTP/1.1\r\n" + host + huge, 404},
      {"a chunked POST to the web interface", "POST / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n", 404},
      {"a POST to the API without the credentials", "POST /api/documents/paste HTTP/1.1\r\n" + host + huge, 401},
      {"a POST for outside tools without their token",
       "POST /integration/documents HTTP/1.1\r\n" + host + "Content-Length: 60000\r\n", 401},
      {"a GET with a body", "GET /api/health HTTP/1.1\r\n" + host + huge, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = connect_loopback(port());
    ASSERT_GE(fd, 0);
    // 256 KiB of the announced 64 MiB: four times the limit, sent at once.
    ASSERT_TRUE(send_all(fd, c.head + "\r\n" + std::string(256 * 1024, 'x')));
    const std::string answer = read_until_closed(fd, 10s);
    ::close(fd);
    EXPECT_EQ(parse_answer(answer).first, c.status) << answer.substr(0, 300);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer.substr(0, 300);
  }
}

// A request without any body framing has an empty body: it is answered at
// once for what it is (an empty paste), not after waiting for the
// connection to end.
TEST_F(ServiceUnderLoad, APostWithoutBodyFramingHasAnEmptyBody) {
  const int fd = connect_loopback(port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(send_all(fd, post_head(port(), "/api/documents/paste", "Connection: close\r\n")));
  const std::string answer = read_until_closed(fd, 10s);
  ::close(fd);
  // Waiting for the connection to end would have timed the read out: a
  // failed request (HTTP_ERROR), not a refused paste.
  const auto [status, record] = parse_answer(answer);
  EXPECT_EQ(status, 400) << answer.substr(0, 300);
  EXPECT_EQ(record.value("error_code", ""), "INVALID_REQUEST_BODY") << answer.substr(0, 300);
}


// Work that comes one job at a time stays on one thread, however many the
// pool may start: a thread once used keeps its stack and allocator cache
// resident, so waking the workers in turn grew memory with every request.
TEST(HotFirstWorkers, JobsOneAtATimeStayOnOneThreadAndBlockedOnesGetThreadsUpToTheCap) {
  HotFirstWorkers workers(8);
  std::vector<std::thread::id> ran;
  for (int i = 0; i < 20; ++i) {
    std::promise<std::thread::id> done;
    auto id = done.get_future();
    workers.enqueue([&done] { done.set_value(std::this_thread::get_id()); });
    ran.push_back(id.get());
    while (workers.idle() < workers.started()) std::this_thread::sleep_for(std::chrono::milliseconds(1));  // idle before the next job
  }
  EXPECT_EQ(workers.started(), 1u);
  EXPECT_EQ(std::count(ran.begin(), ran.end(), ran.front()), 20);

  // Jobs that wait together take a thread each up to the cap; the rest wait
  // in order and are all worked before shutdown returns.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> finished{0};
  for (int i = 0; i < 12; ++i) {
    workers.enqueue([released, &finished] {
      released.wait();
      ++finished;
    });
  }
  EXPECT_EQ(workers.started(), 8u);
  release.set_value();
  workers.shutdown();
  EXPECT_EQ(finished.load(), 12);
}

}  // namespace
}  // namespace veskor::backend::testing
