// The integration broker over real loopback connections: token check,
// routing, body limits, strict open-document bodies, and the single start.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "integration_broker/broker_protocol.hpp"
#include "integration_broker/broker_server.hpp"
#include "velta/poison_mutex.hpp"

namespace veskor {
namespace {

// The token the fixture installs before start. The tests build altered copies of it to probe the
// server's comparison: one byte flipped at index 17, one character appended, and the first
// character dropped.
constexpr const char* kToken = "0f8e4c1a-6d2b-4e7f-9a3c-5b1d2e3f4a5b";

// A started broker whose token, open-document outcome and log lines the test controls.
class Broker : public ::testing::Test {
 protected:
  // Installs the token in the host first, then starts the broker with a factory that builds its
  // config. start_broker answers either the port as std::uint16_t or an error string. The ASSERT
  // ends SetUp, and so the test, when it gets the string.
  void SetUp() override {
    set_token(kToken);
    // The server outlives the test (it is never stopped) and writes its log
    // line after the answer has gone out, so what it calls holds its own
    // references rather than pointing into the fixture.
    auto started = start_broker(host_, [owner = host_owner_, seen = seen_] {
      BrokerConfig config;
      config.app_version = "1.0.10";
      // The token is read through the shared owner whenever the server calls token_source, not
      // captured once. That is why set_token after start changes what the server accepts, as the
      // switch-on test relies on.
      config.token_source = [owner] { return integration_token(*owner); };
      // Each open-document call appends its id under the lock, then answers handler_error. nullopt
      // gives a 204. A string is answered as a 500 whose error text is that string, as
      // AnswersTheHandlersErrorWith500 shows.
      config.open_document = [seen](const std::string& id) -> std::optional<std::string> {
        std::lock_guard<std::mutex> guard(seen->lock);
        seen->opened.push_back(id);
        return seen->handler_error;
      };
      // Log lines are appended under the same lock because server threads call this while the test
      // thread reads log().
      config.log = [seen](const std::string& line) {
        std::lock_guard<std::mutex> guard(seen->lock);
        seen->log.push_back(line);
      };
      return config;
    });
    ASSERT_TRUE(std::holds_alternative<std::uint16_t>(started));
    port_ = std::get<std::uint16_t>(started);
  }

  // Replaces the token under the host's state lock. Setting nullopt switches the integration off,
  // so every request, even to an unknown path, gets 401.
  void set_token(std::optional<std::string> token) { host_.lock.lock().guard()->token = std::move(token); }

  // Keep-alive is off, so every request made through this client opens and closes its own
  // connection.
  httplib::Client client() {
    httplib::Client c("127.0.0.1", port_);
    c.set_keep_alive(false);
    return c;
  }

  // The defaults give the right header name and token. The token-check cases pass another name or
  // value to build the refused variants.
  httplib::Headers with_token(const std::string& name = kIntegrationTokenHeader, const std::string& value = kToken) {
    return {{name, value}};
  }

  // Posts a body with the valid token, so its answer depends only on routing and body checks.
  httplib::Result open_document(const std::string& body) {
    return client().Post("/v1/open-document", with_token(), body, "application/json");
  }

  // Sends raw bytes and answers everything the server wrote back.
  std::string raw_exchange(const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // EXPECT rather than ASSERT: gtest's ASSERT macros only compile in functions returning void,
    // and this one returns the answer.
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
    // The five-second receive time-out bounds the read loop when the server keeps the connection
    // open without sending a full answer.
    timeval limit{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string answer;
    char buffer[4096];
    // Reading stops when the peer closes, when recv fails or times out (n <= 0), or as soon as
    // answer_complete sees a whole answer. The last case keeps a kept-open connection from costing
    // the full time-out.
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
      answer.append(buffer, static_cast<std::size_t>(n));
      if (answer_complete(answer)) break;
    }
    ::close(fd);
    return answer;
  }

  // Headers and as many body bytes as Content-Length announces.
  static bool answer_complete(const std::string& answer) {
    // No blank line yet means the head itself is still incomplete.
    const auto end = answer.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    const auto length_at = answer.find("Content-Length: ");
    // A head without a Content-Length counts as complete as soon as its blank line arrives. So
    // does one whose only match lies past the head, inside the body.
    if (length_at == std::string::npos || length_at > end) return true;
    // Body bytes are those after the blank line. For a head whose CR LF CR LF starts at index 100
    // and declares 25, the answer is complete at 129 bytes or more. std::stoul stops at the CR
    // after the digits.
    return answer.size() - (end + 4) >= std::stoul(answer.substr(length_at + 16));
  }

  // Returns a copy taken under the lock, so callers compare it freely while server threads keep
  // appending.
  std::vector<std::string> opened() {
    std::lock_guard<std::mutex> guard(seen_->lock);
    return seen_->opened;
  }
  std::vector<std::string> log() {
    std::lock_guard<std::mutex> guard(seen_->lock);
    return seen_->log;
  }
  // Waits briefly for a log line: it is written after the answer was sent.
  bool logged(const std::string& line) {
    // Polls up to 200 times at 10 ms, roughly two seconds, before reporting the line absent.
    for (int i = 0; i < 200; ++i) {
      const auto lines = log();
      if (std::find(lines.begin(), lines.end(), line) != lines.end()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  // Sets what later open-document calls answer; the change takes effect for the next request.
  void set_handler_error(std::optional<std::string> error) {
    std::lock_guard<std::mutex> guard(seen_->lock);
    seen_->handler_error = std::move(error);
  }

  // What the server's callbacks record.
  struct Seen {
    std::mutex lock;
    std::vector<std::string> opened;
    std::vector<std::string> log;
    std::optional<std::string> handler_error;
  };

  // host_ binds to *host_owner_. It relies on members being initialised in declaration order:
  // putting host_ above host_owner_ would dereference a still-empty pointer.
  std::shared_ptr<IntegrationHost> host_owner_ = std::make_shared<IntegrationHost>();
  IntegrationHost& host_ = *host_owner_;
  std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
  std::uint16_t port_ = 0;
};

// The ASSERT returns only from this helper, so a failed request skips the checks below while the
// calling test goes on. A 204 must carry no Content-Type; every other answer must be JSON.
void expect_answer(const httplib::Result& result, int status, const std::string& body, const std::string& what) {
  ASSERT_TRUE(result) << what;
  EXPECT_EQ(result->status, status) << what;
  EXPECT_EQ(result->body, body) << what;
  if (status == 204) {
    EXPECT_FALSE(result->has_header("Content-Type")) << what;
  } else {
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json") << what;
  }
}

// Expected bodies are compared byte for byte, so they are the compact form with no spaces.
const std::string kInvalidToken = R"({"error":"invalid token"})";
const std::string kNotFound = R"({"error":"not found"})";
const std::string kInfo = R"({"app_version":"1.0.10","protocol":1})";
const std::string kTooLarge = R"({"error":"request body too large"})";
const std::string kInvalidJson = R"({"error":"invalid JSON body"})";
const std::string kInvalidId = R"({"error":"invalid document id"})";

TEST_F(Broker, ChecksTheTokenHeaderBeforeAnythingElse) {
  std::string one_byte_changed = kToken;
  // 'a' becomes 'b' and anything else becomes 'a'. The copy therefore differs in exactly one byte
  // and keeps the token's length.
  one_byte_changed[17] = one_byte_changed[17] == 'a' ? 'b' : 'a';
  struct Case {
    const char* what;
    httplib::Headers headers;
    int status;
  };
  // The header name matches in any letter case, but the value must equal the token exactly. A
  // similar header name such as X-Veskor-Token counts as no token at all.
  const std::vector<Case> cases = {
      {"no header", {}, 401},
      {"right value", with_token(), 200},
      {"lower-case name", with_token("x-veskor-integration-token"), 200},
      {"upper-case name", with_token("X-VESKOR-INTEGRATION-TOKEN"), 200},
      {"one byte changed", with_token(kIntegrationTokenHeader, one_byte_changed), 401},
      {"longer", with_token(kIntegrationTokenHeader, std::string(kToken) + "0"), 401},
      {"shorter", with_token(kIntegrationTokenHeader, std::string(kToken).substr(1)), 401},
      {"empty", with_token(kIntegrationTokenHeader, ""), 401},
      {"other header", with_token("X-Veskor-Token", kToken), 401},
  };
  for (const auto& c : cases) {
    // Every accepted case answers the info body; every refused one answers the same invalid-token
    // body, whatever the reason.
    expect_answer(client().Get("/v1/info", c.headers), c.status, c.status == 200 ? kInfo : kInvalidToken, c.what);
  }
  // A refused open-document request is not routed, so its body does not matter.
  expect_answer(client().Post("/v1/open-document", R"({"document_id":"d"})", "application/json"), 401,
                kInvalidToken, "open-document without token");
  // None of the refused requests reached the open-document callback.
  EXPECT_TRUE(opened().empty());
}

TEST_F(Broker, RefusesEverythingWhileTheIntegrationIsOffAndTakesANewTokenAtOnce) {
  // With no token every request is refused before routing. An unknown path therefore answers 401,
  // not 404.
  set_token(std::nullopt);
  expect_answer(client().Get("/v1/info", with_token()), 401, kInvalidToken, "info while off");
  expect_answer(client().Get("/nowhere", with_token()), 401, kInvalidToken, "no route while off");
  expect_answer(open_document(R"({"document_id":"d"})"), 401, kInvalidToken, "open while off");
  const std::string fresh = "7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
  set_token(fresh);
  // The old token stops working as soon as the new one is set, with no restart.
  expect_answer(client().Get("/v1/info", with_token()), 401, kInvalidToken, "old token after switching on");
  expect_answer(client().Get("/v1/info", with_token(kIntegrationTokenHeader, fresh)), 200, kInfo, "new token");
}

TEST_F(Broker, RoutesByExactMethodAndPathIgnoringTheQuery) {
  struct Case {
    const char* method;
    const char* target;
    int status;
    const std::string& body;
  };
  // Only exact GET /v1/info and POST /v1/open-document are routes. A trailing slash, upper case, a
  // percent-encoded letter, HEAD, or the other method on either path all give 404. The query is
  // cut off before matching, even when it contains "/v1".
  const std::vector<Case> cases = {
      {"GET", "/v1/info", 200, kInfo},
      {"GET", "/v1/info?x=1&y=/v1", 200, kInfo},
      {"GET", "/v1/info/", 404, kNotFound},
      {"GET", "/V1/info", 404, kNotFound},
      {"GET", "/v1/%69nfo", 404, kNotFound},
      {"HEAD", "/v1/info", 404, kNotFound},
      {"GET", "/v1/open-document", 404, kNotFound},
      {"POST", "/v1/info", 404, kNotFound},
      {"DELETE", "/v1/open-document", 404, kNotFound},
      {"GET", "/", 404, kNotFound},
  };
  for (const auto& c : cases) {
    httplib::Request request;
    request.method = c.method;
    request.path = c.target;
    request.headers = with_token();
    auto result = client().send(request);
    const std::string what = std::string(c.method) + " " + c.target;
    ASSERT_TRUE(result) << what;
    EXPECT_EQ(result->status, c.status) << what;
    // A HEAD answer carries no body, so only its status is compared.
    if (std::string(c.method) != "HEAD") EXPECT_EQ(result->body, c.body) << what;
  }
  // Each request is logged as "broker METHOD PATH -> STATUS" once its answer has gone out, hence
  // the polling.
  EXPECT_TRUE(logged("broker GET /v1/info -> 200"));
  EXPECT_TRUE(logged("broker HEAD /v1/info -> 404"));
}

TEST_F(Broker, LimitsTheBodyTo65536Bytes) {
  // Exactly 65,536 bytes: the id padded with white space, accepted.
  std::string exact = R"({"document_id":"doc-1"})";
  // White space after the JSON value is allowed, so padding grows the body to exactly
  // kBrokerMaxBody without changing the id.
  exact.append(kBrokerMaxBody - exact.size(), ' ');
  ASSERT_EQ(exact.size(), kBrokerMaxBody);
  expect_answer(open_document(exact), 204, "", "exactly 65,536 bytes");
  EXPECT_EQ(opened(), std::vector<std::string>{"doc-1"});

  // A declared length of 65,537 is refused before any body byte is sent.
  const std::string head = std::string("POST /v1/open-document HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                           kIntegrationTokenHeader + ": " + kToken + "\r\nContent-Length: 65537\r\n\r\n";
  // A raw socket sends only the head. The 413 must come back although no body byte follows, which
  // the httplib client could not show.
  std::string answer = raw_exchange(head);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
  EXPECT_NE(answer.find(kTooLarge), std::string::npos) << answer;

  // A chunked body of 65,537 bytes, with no declared length.
  const std::string chunked_head = std::string("POST /v1/open-document HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                                   kIntegrationTokenHeader + ": " + kToken + "\r\nTransfer-Encoding: chunked\r\n\r\n";
  std::string chunked = chunked_head;
  std::string body = R"({"document_id":"doc-2"})";
  // kBrokerMaxBody + 1 bytes: 65,537 split into sixteen 4096-byte chunks and a final one-byte
  // chunk.
  body.append(kBrokerMaxBody + 1 - body.size(), ' ');
  for (std::size_t at = 0; at < body.size(); at += 4096) {
    const std::string piece = body.substr(at, 4096);
    char size[16];
    // Chunk sizes are lower-case hexadecimal: 4096 is written "1000" and the last chunk "1".
    std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
    chunked += size + piece + "\r\n";
  }
  // The zero-size chunk and blank line end the chunked body.
  chunked += "0\r\n\r\n";
  answer = raw_exchange(chunked);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 413")) << answer;
  EXPECT_NE(answer.find(kTooLarge), std::string::npos) << answer;
  // The oversized chunked body opened nothing; only doc-1 from the first case is recorded.
  EXPECT_EQ(opened(), std::vector<std::string>{"doc-1"});

  // A chunked body within the limit is read.
  std::string small = chunked_head + "17\r\n{\"document_id\":\"doc-3\"}\r\n0\r\n\r\n";
  answer = raw_exchange(small);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 204")) << answer;
}

TEST_F(Broker, OpensOnlyWellFormedRequestsWithIdsOfOneTo128Bytes) {
  const std::string three_byte = "\xE2\x82\xAC";  // the euro sign
  std::string id_128(128, 'a');
  std::string id_129(129, 'a');
  std::string euros_126;  // 42 euro signs: 126 bytes
  for (int i = 0; i < 42; ++i) euros_126 += three_byte;
  struct Case {
    std::string body;
    int status;
    std::string answer;
    std::optional<std::string> opened;
  };
  const std::vector<Case> cases = {
      {R"({"document_id":"abc"})", 204, "", "abc"},
      {R"( {"x":[1,{"document_id":5}],"document_id":"abc","y":null} )", 204, "", "abc"},
      {R"(["abc"])", 204, "", "abc"},
      {R"({"document_id":"a\"b\u00e9"})", 204, "", "a\"b\xC3\xA9"},
      {"{\"document_id\":\"" + id_128 + "\"}", 204, "", id_128},
      {"{\"document_id\":\"" + euros_126 + "aa\"}", 204, "", euros_126 + "aa"},
      {"{\"document_id\":\"" + id_129 + "\"}", 400, kInvalidId, std::nullopt},
      {"{\"document_id\":\"" + euros_126 + three_byte + "\"}", 400, kInvalidId, std::nullopt},
      {R"({"document_id":""})", 400, kInvalidId, std::nullopt},
      {R"([""])", 400, kInvalidId, std::nullopt},
      {"", 400, kInvalidJson, std::nullopt},
      {"   ", 400, kInvalidJson, std::nullopt},
      {"{}", 400, kInvalidJson, std::nullopt},
      {"[]", 400, kInvalidJson, std::nullopt},
      {R"({"document_id":5})", 400, kInvalidJson, std::nullopt},
      {R"({"document_id":null})", 400, kInvalidJson, std::nullopt},
      {R"({"document_id":["abc"]})", 400, kInvalidJson, std::nullopt},
      {R"({"document_id":"a","document_id":"a"})", 400, kInvalidJson, std::nullopt},
      {R"({"document_id":"abc"} x)", 400, kInvalidJson, std::nullopt},
      {R"({"document_id":"abc"}{})", 400, kInvalidJson, std::nullopt},
      {R"(["abc","def"])", 400, kInvalidJson, std::nullopt},
      {R"([5])", 400, kInvalidJson, std::nullopt},
      {R"("abc")", 400, kInvalidJson, std::nullopt},
      {R"({"document_id":"abc",})", 400, kInvalidJson, std::nullopt},
      {"{\"document_id\":\"\xFF\"}", 400, kInvalidJson, std::nullopt},
      {"\xEF\xBB\xBF{\"document_id\":\"abc\"}", 400, kInvalidJson, std::nullopt},
  };
  for (const auto& c : cases) {
    // The count before each call lets the case check that exactly one id, or none, was added by
    // this request.
    const auto before = opened().size();
    expect_answer(open_document(c.body), c.status, c.answer, c.body);
    const auto after = opened();
    if (c.opened) {
      ASSERT_EQ(after.size(), before + 1) << c.body;
      EXPECT_EQ(after.back(), *c.opened) << c.body;
    } else {
      EXPECT_EQ(after.size(), before) << c.body;
    }
  }
}

TEST_F(Broker, AnswersTheHandlersErrorWith500) {
  // The handler's error text is passed into the JSON error body as is.
  set_handler_error("the event loop has ended");
  expect_answer(open_document(R"({"document_id":"abc"})"), 500, R"({"error":"the event loop has ended"})",
                "handler failure");
}

TEST_F(Broker, StartsOnceAndAnswersTheRecordedPortAfterwards) {
  // The host already holds a running broker, so start_broker must answer the recorded port without
  // calling this factory.
  auto again = start_broker(host_, [] {
    ADD_FAILURE() << "a second server was made";
    return BrokerConfig{};
  });
  ASSERT_TRUE(std::holds_alternative<std::uint16_t>(again));
  EXPECT_EQ(std::get<std::uint16_t>(again), port_);
}

TEST(BrokerStart, TwoConcurrentStartsMakeOneServer) {
  IntegrationHost host;
  std::atomic<int> made{0};
  // Counts factory calls. Both threads wait on the shared future, so their start_broker calls
  // begin together. Exactly one factory call and one shared port show the start is serialised on
  // the host.
  auto make = [&] {
    ++made;
    BrokerConfig config;
    // A token source answering nullopt is enough here: only starting is tested, and such a server
    // refuses every request.
    config.token_source = [] { return std::optional<std::string>(); };
    config.open_document = [](const std::string&) { return std::optional<std::string>(); };
    return config;
  };
  std::promise<void> go;
  std::shared_future<void> ready = go.get_future().share();
  auto first = std::async(std::launch::async, [&] { ready.wait(); return start_broker(host, make); });
  auto second = std::async(std::launch::async, [&] { ready.wait(); return start_broker(host, make); });
  go.set_value();
  const BrokerStart a = first.get();
  const BrokerStart b = second.get();
  ASSERT_TRUE(std::holds_alternative<std::uint16_t>(a));
  ASSERT_TRUE(std::holds_alternative<std::uint16_t>(b));
  EXPECT_EQ(std::get<std::uint16_t>(a), std::get<std::uint16_t>(b));
  EXPECT_EQ(made.load(), 1);
}

TEST(BrokerStart, APoisonedStateLockAnswersTheError) {
  IntegrationHost host;
  // With the host lock poisoned, start_broker answers an error string in place of a port.
  velta::poison_for_testing(host.lock);
  auto started = start_broker(host, [] { return BrokerConfig{}; });
  ASSERT_TRUE(std::holds_alternative<std::string>(started));
  EXPECT_EQ(std::get<std::string>(started), "integration state unavailable");
}

TEST(BrokerProtocol, WritesCompactBodies) {
  EXPECT_EQ(broker_info_body("1.0.10"), kInfo);
  EXPECT_EQ(broker_info_body("a\"b"), R"({"app_version":"a\"b","protocol":1})");
  EXPECT_EQ(json_error_body("invalid token"), kInvalidToken);
  // 25 bytes confirms the compact form: no spaces around the colon or braces.
  EXPECT_EQ(json_error_body("invalid token").size(), 25u);
  // The path is cut at the first '?', so later question marks do not matter.
  EXPECT_EQ(request_path("/v1/info?a?b"), "/v1/info");
  EXPECT_EQ(request_path("/v1/info"), "/v1/info");
}

}  // namespace
}  // namespace veskor

namespace veskor {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Answers a connected descriptor, or -1 after closing any socket that was made. SOCK_CLOEXEC keeps
// it out of child processes.
int connect_broker(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

// Connections a hostile local program holds open: each first sends `opening`,
// then, when `trickle` is set, one more byte of a never-ending header every
// 500 ms until the row ends. Closed when the row ends.
class HeldClients {
 public:
  // A connection that fails is skipped, so held() can be less than count, which the test asserts
  // against. The opening bytes are sent once, and their result is ignored.
  HeldClients(std::uint16_t port, int count, const std::string& opening, bool trickle) {
    for (int i = 0; i < count; ++i) {
      const int fd = connect_broker(port);
      if (fd < 0) continue;
      if (!opening.empty()) (void)::send(fd, opening.data(), opening.size(), MSG_NOSIGNAL);
      fds_.push_back(fd);
    }
    // The pacer starts only after every descriptor is in fds_. The vector does not change while
    // the thread reads it.
    if (trickle) pacer_ = std::thread([this] { run(); });
  }
  // stop_ is set under the lock and the pacer notified, so its wait returns at once rather than
  // after up to 500 ms. The join comes before closing, so the pacer never sends on a closed
  // descriptor.
  ~HeldClients() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
    }
    wake_.notify_all();
    if (pacer_.joinable()) pacer_.join();
    for (int fd : fds_) ::close(fd);
  }
  std::size_t held() const { return fds_.size(); }

 private:
  void run() {
    std::unique_lock<std::mutex> guard(lock_);
    // wait_for with a predicate returns false on a time-out while stop_ is unset, so each 500 ms
    // round sends one byte per connection. MSG_DONTWAIT keeps a full send buffer from blocking the
    // pacer and delaying the stop.
    while (!wake_.wait_for(guard, 500ms, [this] { return stop_; }))
      for (int fd : fds_) (void)::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  }
  std::vector<int> fds_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread pacer_;
};

// Slow, idle and malformed clients held against the broker: while each kind
// is held, a token holder is answered within a second, again and again over
// the time the held connections would otherwise keep the workers.
TEST_F(Broker, ATokenHolderIsAnsweredWhileHostileConnectionsAreHeld) {
  // The header line is built from the real token, so some rows get past the token check before
  // they stall.
  const std::string token_line = std::string(kIntegrationTokenHeader) + ": " + kToken + "\r\n";
  struct Row {
    const char* name;
    int count;
    std::string opening;
    bool trickle;
  };
  // Each row's connections stay open for that row's whole polling loop. The HeldClients destructor
  // closes them before the next row starts. The last row's eleven fixed bytes are not an HTTP
  // request line.
  const Row rows[] = {
      {"64 idle connections", 64, "", false},
      {"8 connections trickling a header", 8, "GET /v1/info HTTP/1.1\r\nX-Slow: ", true},
      {"64 connections trickling a header", 64, "GET /v1/info HTTP/1.1\r\nX-Slow: ", true},
      {"400 connections trickling a header", 400, "GET /v1/info HTTP/1.1\r\nX-Slow: ", true},
      {"64 connections trickling a header after the token", 64,
       "GET /v1/info HTTP/1.1\r\n" + token_line + "X-Slow: ", true},
      {"64 half request lines", 64, "GET /v1/inf", false},
      {"64 open-document bodies that never come", 64,
       "POST /v1/open-document HTTP/1.1\r\n" + token_line + "Content-Length: 100\r\n\r\n{\"doc", false},
      {"64 bodies with a negative length", 64,
       "POST /v1/open-document HTTP/1.1\r\n" + token_line + "Content-Length: -1\r\n\r\n", false},
      {"64 garbage heads", 64, std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    HeldClients hostile(port_, row.count, row.opening, row.trickle);
    // The check is meaningful only if every hostile connection was actually made.
    ASSERT_EQ(hostile.held(), static_cast<std::size_t>(row.count));
    // Asked repeatedly for 2.5 s: past the read time-out of the first held
    // connections, while the trickling ones keep sending.
    const auto until = Clock::now() + 2500ms;
    // Counts requests so a failure message names which attempt in the row went wrong.
    int asked = 0;
    do {
      httplib::Client c("127.0.0.1", port_);
      c.set_keep_alive(false);
      // Two-second connect and read time-outs make a stalled server show up as a failed result
      // rather than a hang. The stricter one-second bound is checked below.
      c.set_connection_timeout(2);
      c.set_read_timeout(2);
      const auto started = Clock::now();
      auto result = c.Get("/v1/info", with_token());
      const auto took = Clock::now() - started;
      ASSERT_TRUE(result) << "request " << asked << ": " << httplib::to_string(result.error());
      EXPECT_EQ(result->status, 200);
      EXPECT_LT(took, 1s) << "request " << asked << " took "
                          << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
      ++asked;
    } while (Clock::now() < until);
  }
}

// A burst of token holders is answered in full: every request gets its 204.
TEST_F(Broker, AnswersEveryRequestOfAParallelBurst) {
  // Sends 300 open-document requests at once, each on its own thread and connection. A result of
  // -1 marks a transport failure.
  constexpr int kBurst = 300;
  std::vector<std::future<int>> answers;
  for (int i = 0; i < kBurst; ++i)
    answers.push_back(std::async(std::launch::async, [this, i] {
      httplib::Client c("127.0.0.1", port_);
      c.set_keep_alive(false);
      c.set_connection_timeout(10);
      c.set_read_timeout(10);
      auto result = c.Post("/v1/open-document", with_token(), "{\"document_id\":\"burst-" + std::to_string(i) + "\"}",
                           "application/json");
      return result ? result->status : -1;
    }));
  int answered = 0;
  // Only 204 answers count, so any other status or a -1 lowers the total.
  for (auto& answer : answers) answered += answer.get() == 204;
  EXPECT_EQ(answered, kBurst);
  // Every request reached the callback once; the count matches even though the threads finish in
  // any order.
  EXPECT_EQ(opened().size(), static_cast<std::size_t>(kBurst));
}

// A declared length that is no length gets a clear 400 and the connection
// is closed rather than kept waiting for a body.
TEST_F(Broker, AMalformedLengthIsRefusedWith400) {
  // Each malformed value must get a 400 at once. The head alone is sent, so a server waiting for a
  // body would only end the exchange at the receive time-out.
  for (const char* length : {"-1", "", "12abc", "+5", "0x10", " "}) {
    SCOPED_TRACE(std::string("Content-Length: ") + length);
    const std::string head = std::string("POST /v1/open-document HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                             kIntegrationTokenHeader + ": " + kToken + "\r\nContent-Length: " + length + "\r\n\r\n";
    const std::string answer = raw_exchange(head);
    // httplib refuses some forms itself before any handler runs; either way
    // the answer is a 400 and it comes at once.
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
  }
  // "-1" is repeated to check the broker's own JSON error text and that it announces the
  // connection will be closed.
  const std::string head = std::string("POST /v1/open-document HTTP/1.1\r\nHost: 127.0.0.1\r\n") +
                           kIntegrationTokenHeader + ": " + kToken + "\r\nContent-Length: -1\r\n\r\n";
  const std::string answer = raw_exchange(head);
  EXPECT_NE(answer.find(R"({"error":"invalid Content-Length"})"), std::string::npos) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
  // No malformed length reached the open-document callback.
  EXPECT_TRUE(opened().empty());
}

// Heads whose body framing or fields HTTP/1.1 does not allow get 400 (501
// for a coding before chunked, 415 for a coded body) from a token holder,
// before any body byte is read and without opening anything; the
// connection is closed after the answer.
TEST_F(Broker, RefusesHeadsThatHTTPForbids) {
  const std::string body = R"({"document_id":"doc-1"})";
  const std::string length = std::to_string(body.size());
  struct Case {
    const char* name;
    std::string fields;
    int status;
    const char* message;
    // The request's Host value, when not the loopback address.
    std::string host = "127.0.0.1";
  };
  // The request already carries a Host line, so any Host among these fields is a second one. The
  // last two cases replace the first Host value instead. Each case expects both a status and the
  // exact error message.
  const std::vector<Case> cases = {
      {"two differing lengths", "Content-Length: " + length + "\r\nContent-Length: 99\r\n", 400,
       "invalid Content-Length"},
      {"the same length twice", "Content-Length: " + length + "\r\nContent-Length: " + length + "\r\n", 400,
       "invalid Content-Length"},
      {"a list of lengths", "Content-Length: " + length + ", " + length + "\r\n", 400, "invalid Content-Length"},
      {"a signed length", "Content-Length: +" + length + "\r\n", 400, "invalid Content-Length"},
      {"chunked and a length", "Transfer-Encoding: chunked\r\nContent-Length: " + length + "\r\n", 400,
       "invalid Content-Length"},
      {"NUL in a field value", std::string("X-Note: a\0b\r\nContent-Length: ", 30) + length + "\r\n", 400,
       "invalid request head"},
      {"CR in a field value", "X-Note: a\rb\r\nContent-Length: " + length + "\r\n", 400, "invalid request head"},
      {"white space before the colon", "Content-Length : " + length + "\r\n", 400, "invalid request head"},
      {"a line ending in a bare line feed", "Content-Length: " + length + "\r\nA\n", 400, "invalid request head"},
      {"a coding other than chunked", "Transfer-Encoding: gzip\r\n", 400, "invalid Transfer-Encoding"},
      {"a coding before chunked", "Transfer-Encoding: gzip, chunked\r\n", 501, "unsupported Transfer-Encoding"},
      {"a compressed body", "Content-Encoding: gzip\r\nContent-Length: " + length + "\r\n", 415,
       "unsupported Content-Encoding"},
      // Forms the HTTP library changes or drops before the checks see its
      // fields: they are read on the raw lines.
      {"a length with an encoded digit", "Content-Length: 2%33\r\n", 400, "invalid Content-Length"},
      {"a coding with an encoded letter", "Transfer-Encoding: %63hunked\r\n", 400, "invalid Transfer-Encoding"},
      {"an empty length beside a length", "Content-Length:\r\nContent-Length: " + length + "\r\n", 400,
       "invalid Content-Length"},
      {"an empty coding beside a length", "Transfer-Encoding:\r\nContent-Length: " + length + "\r\n", 400,
       "invalid Transfer-Encoding"},
      {"a coding repeated in a second field", "Transfer-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n", 400,
       "invalid Transfer-Encoding"},
      {"a name with a space and an empty value", "A b:\r\nContent-Length: " + length + "\r\n", 400,
       "invalid request head"},
      {"a line of a lone carriage return", "X-Note: a\r\n\r\r\nContent-Length: " + length + "\r\n", 400,
       "invalid request head"},
      {"a lone carriage return before a field", "\rX-Note: a\r\nContent-Length: " + length + "\r\n", 400,
       "invalid request head"},
      {"the same Host twice", "Host: 127.0.0.1\r\nContent-Length: " + length + "\r\n", 400, "invalid Host"},
      {"a second Host naming another", "Host: example.org\r\nContent-Length: " + length + "\r\n", 400,
       "invalid Host"},
      {"a second Host in other letter case", "HOST: 127.0.0.1\r\nContent-Length: " + length + "\r\n", 400,
       "invalid Host"},
      {"a second, empty Host", "Host:\r\nContent-Length: " + length + "\r\n", 400, "invalid Host"},
      {"an encoded colon in the Host", "Content-Length: " + length + "\r\n", 400, "invalid Host",
       "127.0.0.1%3A" + std::to_string(port_)},
      {"a Host with a path", "Content-Length: " + length + "\r\n", 400, "invalid Host", "127.0.0.1/v1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The head is assembled as: request line, Host, token, the case's fields, the blank line, then
    // the 23-byte body.
    const std::string answer = raw_exchange("POST /v1/open-document HTTP/1.1\r\nHost: " + c.host + "\r\n" +
                                            kIntegrationTokenHeader + ": " + kToken + "\r\n" + c.fields + "\r\n" +
                                            body);
    EXPECT_TRUE(answer.starts_with("HTTP/1.1 " + std::to_string(c.status))) << answer;
    // json_error_body builds the same compact body the server sends, so the search finds the exact
    // message.
    EXPECT_NE(answer.find(json_error_body(c.message)), std::string::npos) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
  }
  // Without the token every one of them is refused for that first.
  const std::string answer = raw_exchange("POST /v1/open-document HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: +" +
                                          length + "\r\n\r\n" + body);
  // The signed length would be a 400 for a token holder, but without the token the 401 comes
  // first.
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 401")) << answer;
  EXPECT_TRUE(opened().empty());
}

// A chunked body in any framing but HTTP/1.1's (hexadecimal digits, an
// optional extension after ";", CR LF; each chunk's data followed by CR LF)
// is refused with 400 where the framing breaks, nothing is opened, and the
// connection is closed after the answer.
TEST_F(Broker, RefusesChunkedBodiesFramedOtherwiseThanHTTPAllows) {
  const std::string body = R"({"document_id":"doc-1"})";
  char size_text[16];
  // The size is the body length in hexadecimal, "17" for the 23-byte body.
  std::snprintf(size_text, sizeof size_text, "%zx", body.size());
  const std::string size = size_text;
  const std::string end = "0\r\n\r\n";
  struct Case {
    const char* name;
    std::string chunks;
    bool opens;
  };
  // Only the first two cases open. Leading zeros and extensions after ';' are allowed, even on the
  // closing zero chunk. Signs, prefixes, blanks, extra text, bare line feeds and a data length
  // other than the declared size are not.
  const std::vector<Case> cases = {
      {"one chunk", size + "\r\n" + body + "\r\n" + end, true},
      {"an extension and leading zeros", "00" + size + ";a=b\r\n" + body + "\r\n0;c\r\n\r\n", true},
      {"a sign", "+" + size + "\r\n" + body + "\r\n" + end, false},
      {"a 0x prefix", "0x" + size + "\r\n" + body + "\r\n" + end, false},
      {"a leading blank", " " + size + "\r\n" + body + "\r\n" + end, false},
      {"a leading tab", "\t" + size + "\r\n" + body + "\r\n" + end, false},
      {"text after the size", size + "zz\r\n" + body + "\r\n" + end, false},
      {"a size line ending in a bare line feed", size + "\n" + body + "\r\n" + end, false},
      {"a carriage return inside the size line", size + "\rX\r\n" + body + "\r\n" + end, false},
      {"data followed by a bare line feed", size + "\r\n" + body + "\n" + end, false},
      {"data longer than its size", size + "\r\n" + body + " \r\n" + end, false},
  };
  // Counts the cases expected to open so far. After each case the recorded opens must equal it, so
  // a refused body that opened anything is caught.
  std::size_t opened_before = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string answer =
        raw_exchange(std::string("POST /v1/open-document HTTP/1.1\r\nHost: 127.0.0.1\r\n") + kIntegrationTokenHeader +
                     ": " + kToken + "\r\nTransfer-Encoding: chunked\r\n\r\n" + c.chunks);
    if (c.opens) {
      EXPECT_TRUE(answer.starts_with("HTTP/1.1 204")) << answer;
      ++opened_before;
    } else {
      EXPECT_TRUE(answer.starts_with("HTTP/1.1 400")) << answer;
      EXPECT_NE(answer.find(json_error_body("unreadable request body")), std::string::npos) << answer;
      EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    }
    EXPECT_EQ(opened().size(), opened_before);
  }
}

TEST(BrokerProtocol, ReadsTheDeclaredLength) {
  using Kind = DeclaredLength::Kind;
  // kind says whether the header was absent, a length, or malformed. length is 0 unless kind is
  // Length.
  struct Case { std::optional<std::string_view> header; Kind kind; std::uint64_t length; };
  // Only plain decimal digits form a length; signs, blanks, an empty value and exponents are
  // Malformed. Digits past 64 bits saturate at UINT64_MAX rather than being Malformed, a value
  // beyond any body limit.
  const Case cases[] = {
      {std::nullopt, Kind::Absent, 0},     {"0", Kind::Length, 0},           {"65536", Kind::Length, 65536},
      {"-1", Kind::Malformed, 0},          {"", Kind::Malformed, 0},         {"+1", Kind::Malformed, 0},
      {"1 ", Kind::Malformed, 0},          {"1e3", Kind::Malformed, 0},
      {"99999999999999999999999", Kind::Length, UINT64_MAX},
  };
  for (const auto& c : cases) {
    const auto got = declared_body_length(c.header);
    EXPECT_EQ(got.kind, c.kind) << (c.header ? *c.header : "(absent)");
    EXPECT_EQ(got.length, c.length) << (c.header ? *c.header : "(absent)");
  }
}

}  // namespace
}  // namespace veskor
