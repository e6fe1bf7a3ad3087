/*
 * Exercises the HTTP guard of a live server through its client. The server is built from a fixed
 * token, a launch id and a temporary web root. Each test checks status codes, and
 * expect_error_record checks that every refusal has the same three-key JSON shape. The tests pin
 * down several rules: both credential headers must match exactly, and only /api/health is open.
 * Unknown /api paths answer JSON 404 for each method, the Host header must name this loopback
 * origin and is checked before anything else, and no Access-Control- headers are sent. Empty
 * configured credentials refuse everything protected, and the development switch admits only
 * header-free requests.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/auth.hpp"
#include "server/host_header.hpp"
#include "support/running_server.hpp"
#include "support/temp_dir.hpp"

namespace veskor::backend {
namespace {

using testing::RunningServer;
using testing::TempDir;

// The table below derives wrong variants from these two values by cutting a byte, appending one,
// swapping them or changing case, so the tests need them to differ from each other and from those
// variants.
constexpr const char* kToken = "6f1c0a4e-1d2b-4c3a-9e8f-0a1b2c3d4e5f";
constexpr const char* kLaunch = "0d9e8f7a-6b5c-4d3e-8f1a-2b3c4d5e6f70";

// Only token, launch id and web root are set; every other ServerConfig field keeps its default, so
// a test that wants the development switch must set it itself.
ServerConfig config_with(std::string token, std::string launch, const TempDir& root) {
  ServerConfig config;
  config.api_token = std::move(token);
  config.launch_id = std::move(launch);
  config.web_root = root.path();
  return config;
}

// The body must be an object with exactly three keys: a non-empty detail string, error_code equal
// to code, and an object context. The size check fails if any extra field appears. ASSERT_TRUE
// here returns only from this helper, not from the calling test.
void expect_error_record(const httplib::Result& res, int status, const std::string& code) {
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, status);
  EXPECT_EQ(res->get_header_value("Content-Type"), "application/json");
  const auto body = nlohmann::json::parse(res->body);
  ASSERT_TRUE(body.is_object());
  EXPECT_TRUE(body["detail"].is_string());
  EXPECT_FALSE(body["detail"].get<std::string>().empty());
  EXPECT_EQ(body["error_code"], code);
  EXPECT_TRUE(body["context"].is_object());
  EXPECT_EQ(body.size(), 3u);
}

class ApiGuard : public ::testing::Test {
 protected:
  // root_ is declared before server_, so it is built first and its path can go into the config.
  // Members are destroyed in reverse order, so the server stops before the directory goes away.
  TempDir root_;
  RunningServer server_{config_with(kToken, kLaunch, root_)};
};

// Together the rows show that comparison is exact on both headers. A prefix, an extra byte,
// swapped values, an upper-cased launch id and empty strings are all refused. Only the exact path
// /api/health is open, even with wrong headers, while /api and /api/health/x stay guarded.
TEST_F(ApiGuard, TokenAndLaunchIdTable) {
  struct Case {
    std::string name;
    std::string path;
    std::optional<std::string> token;
    std::optional<std::string> launch;
    int status;
  };
  const std::string token = kToken;
  const std::string launch = kLaunch;
  const std::vector<Case> cases = {
      {"both right", "/api/readiness", token, launch, 200},
      {"no headers", "/api/readiness", std::nullopt, std::nullopt, 401},
      {"token only", "/api/readiness", token, std::nullopt, 401},
      {"launch id only", "/api/readiness", std::nullopt, launch, 401},
      {"wrong token", "/api/readiness", "not-the-token", launch, 401},
      {"wrong launch id", "/api/readiness", token, "not-the-launch", 401},
      {"values swapped", "/api/readiness", launch, token, 401},
      {"token prefix", "/api/readiness", token.substr(0, token.size() - 1), launch, 401},
      {"token with extra byte", "/api/readiness", token + "0", launch, 401},
      {"launch id other case", "/api/readiness", token, "0D9E8F7A-6B5C-4D3E-8F1A-2B3C4D5E6F70",
       401},
      {"empty values", "/api/readiness", "", "", 401},
      {"health without headers", "/api/health", std::nullopt, std::nullopt, 200},
      {"health with wrong token", "/api/health", "wrong", "wrong", 200},
      {"unknown api path, no headers", "/api/documents/1", std::nullopt, std::nullopt, 401},
      {"api root, no headers", "/api", std::nullopt, std::nullopt, 401},
      {"health subpath is protected", "/api/health/x", std::nullopt, std::nullopt, 401},
  };
  auto client = server_.client();
  for (const auto& c : cases) {
    httplib::Headers headers;
    // std::nullopt leaves the header out entirely, whereas an empty string sends the header with
    // an empty value; the "empty values" row relies on that difference.
    if (c.token) headers.emplace(kTokenHeader, *c.token);
    if (c.launch) headers.emplace(kLaunchIdHeader, *c.launch);
    auto res = client.Get(c.path.c_str(), headers);
    ASSERT_TRUE(res) << c.name;
    EXPECT_EQ(res->status, c.status) << c.name;
    // Refusals must also carry the UNAUTHORIZED record, and successes a body whose status is "ok".
    if (c.status == 401) {
      expect_error_record(res, 401, "UNAUTHORIZED");
    } else {
      EXPECT_EQ(nlohmann::json::parse(res->body)["status"], "ok") << c.name;
    }
  }
}

TEST_F(ApiGuard, UnknownApiPathsAnswerJson404ForEveryMethod) {
  auto client = server_.client();
  const httplib::Headers auth = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
  root_.write("index.html", "<!doctype html>");  // must never answer an /api path
  expect_error_record(client.Get("/api/no-such-thing", auth), 404, "NOT_FOUND");
  expect_error_record(client.Get("/api/", auth), 404, "NOT_FOUND");
  expect_error_record(client.Post("/api/no-such-thing/paste", auth, "{}", "application/json"), 404,
                      "NOT_FOUND");
  // /api/health exists for GET, yet PUT on it still gets NOT_FOUND rather than a different status,
  // so the guard decides per method and path.
  expect_error_record(client.Put("/api/health", auth, "{}", "application/json"), 404, "NOT_FOUND");
  expect_error_record(client.Patch("/api/projects/p/documents", auth, "{}", "application/json"),
                      404, "NOT_FOUND");
  expect_error_record(client.Delete("/api/no-such-thing/1", auth), 404, "NOT_FOUND");
  auto res = client.Get("/api/no-such-thing", auth);
  // The error context echoes the request path exactly as it was sent.
  EXPECT_EQ(nlohmann::json::parse(res->body)["context"]["path"], "/api/no-such-thing");
}

TEST_F(ApiGuard, HostHeaderMustNameThisOrigin) {
  const std::string port = std::to_string(server_.port());
  // Wrapping to 1 when the server sits on 65535 keeps other_port a valid port that always differs
  // from port.
  const std::string other_port = std::to_string(server_.port() == 65535 ? 1 : server_.port() + 1);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"127.0.0.1:" + port, true},
      {"localhost:" + port, true},
      {"LocalHost:" + port, true},
      {"127.0.0.1:" + other_port, false},
      {"127.0.0.1", false},
      {"127.0.0.1:", false},
      {"evil.example:" + port, false},
      {"127.0.0.1.evil.example:" + port, false},
      {"localhost.evil.example:" + port, false},
      {"[::1]:" + port, false},
      {"", false},
  };
  auto client = server_.client();
  for (const auto& [host, allowed] : cases) {
    auto res = client.Get("/api/health", {{"Host", host}});
    ASSERT_TRUE(res) << host;
    if (allowed) {
      EXPECT_EQ(res->status, 200) << host;
    } else {
      expect_error_record(res, 421, "HOST_NOT_ALLOWED");
    }
  }
  // The check comes before everything else: also for the web interface and protected paths.
  expect_error_record(client.Get("/", {{"Host", "evil.example:" + port}}), 421, "HOST_NOT_ALLOWED");
  expect_error_record(client.Get("/api/readiness", {{"Host", "evil.example:" + port},
                                                    {kTokenHeader, kToken},
                                                    {kLaunchIdHeader, kLaunch}}),
                      421, "HOST_NOT_ALLOWED");
}

TEST_F(ApiGuard, NoCrossOriginHeaders) {
  auto client = server_.client();
  const httplib::Headers cross = {{"Origin", "http://evil.example"},
                                  {"Access-Control-Request-Method", "GET"},
                                  {kTokenHeader, kToken},
                                  {kLaunchIdHeader, kLaunch}};
  std::vector<httplib::Result> results;
  results.push_back(client.Get("/api/health", cross));
  results.push_back(client.Get("/api/readiness", cross));
  results.push_back(client.Options("/api/readiness", cross));
  for (const auto& res : results) {
    ASSERT_TRUE(res);
    for (const auto& [name, value] : res->headers) {
      // rfind(prefix, 0) returns 0 only when the name starts with the prefix. So no header of the
      // GET or the preflight-style OPTIONS answer may begin with "Access-Control-", even with a
      // cross-origin Origin and valid credentials.
      EXPECT_NE(name.rfind("Access-Control-", 0), 0u) << name << ": " << value;
    }
  }
}

// A fresh server is started for each config that has an empty token, an empty launch id, or both.
// Absent headers, empty headers and headers equal to the configured values are all refused, so an
// empty configured secret never admits anything, while /api/health still answers 200.
TEST(ApiGuardUnconfigured, MissingCredentialsRefuseEveryProtectedRequest) {
  TempDir root;
  const std::vector<std::pair<std::string, std::string>> configs = {
      {"", ""}, {"", kLaunch}, {kToken, ""}};
  for (const auto& [token, launch] : configs) {
    RunningServer server(config_with(token, launch, root));
    auto client = server.client();
    for (const httplib::Headers& headers :
         {httplib::Headers{}, httplib::Headers{{kTokenHeader, ""}, {kLaunchIdHeader, ""}},
          httplib::Headers{{kTokenHeader, token}, {kLaunchIdHeader, launch}}}) {
      expect_error_record(client.Get("/api/readiness", headers), 401, "UNAUTHORIZED");
    }
    auto health = client.Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
  }
}

// With the switch set, a request that carries neither header passes, and the correct pair also
// passes. Any request that sends even one header is checked as usual, so a wrong token or a lone
// header still gives 401.
TEST(ApiGuardDevelopmentSwitch, AdmitsOnlyRequestsWithoutAnyTokenHeader) {
  TempDir root;
  ServerConfig config = config_with(kToken, kLaunch, root);
  config.allow_requests_without_tokens = true;
  RunningServer server(config);
  auto client = server.client();
  const std::vector<std::pair<httplib::Headers, int>> cases = {
      {{}, 200},
      {{{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}}, 200},
      {{{kTokenHeader, "wrong"}, {kLaunchIdHeader, kLaunch}}, 401},
      {{{kTokenHeader, kToken}}, 401},
      {{{kLaunchIdHeader, kLaunch}}, 401},
  };
  for (const auto& [headers, status] : cases) {
    auto res = client.Get("/api/settings", headers);
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, status) << headers.size() << " headers";
  }
  // Without the switch the same tokenless request is refused.
  RunningServer strict(config_with(kToken, kLaunch, root));
  expect_error_record(strict.client().Get("/api/settings"), 401, "UNAUTHORIZED");
}

// The whole value counts: a shorter string, a trailing space and an embedded NUL all differ.
// std::string("a\0b", 3) keeps all three bytes, which a plain literal would cut at the NUL. Two
// empty strings compare equal here, unlike the server's treatment of empty configured credentials.
TEST(SecretsEqual, ComparesWholeValues) {
  EXPECT_TRUE(secrets_equal("abc", "abc"));
  EXPECT_TRUE(secrets_equal("", ""));
  EXPECT_FALSE(secrets_equal("abc", "abd"));
  EXPECT_FALSE(secrets_equal("abc", "ab"));
  EXPECT_FALSE(secrets_equal("abc", "abc "));
  EXPECT_FALSE(secrets_equal(std::string("a\0b", 3), "a"));
}

TEST(HostHeaderPolicy, IPv6AndDefaultPort) {
  HostHeaderPolicy v6("::1", 8123);
  EXPECT_TRUE(v6.allows("[::1]:8123"));
  EXPECT_TRUE(v6.allows("localhost:8123"));
  EXPECT_FALSE(v6.allows("[::1]"));
  EXPECT_FALSE(v6.allows("::1:8123"));
  EXPECT_FALSE(v6.allows("[::1]8123"));
  EXPECT_FALSE(v6.allows("127.0.0.1:8123"));

  HostHeaderPolicy port80("127.0.0.1", 80);
  EXPECT_TRUE(port80.allows("127.0.0.1"));
  EXPECT_TRUE(port80.allows("127.0.0.1:80"));
  EXPECT_FALSE(port80.allows("127.0.0.1:8080"));
}

}  // namespace
}  // namespace veskor::backend
