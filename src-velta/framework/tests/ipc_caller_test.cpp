/*
 * Tests the checks made on an IPC call. origin_tuple reduces a URL to a lowercase scheme, the host
 * and any non-default port, or refuses the URL. refuse_caller admits a POST that carries the
 * invoke header and comes from a known window, but only when its Origin, or failing that its
 * Referer, matches the page's origin. command_from_path decodes one percent-encoded path segment,
 * and SemVer::parse reads a release version.
 */
#include "velta/ipc_caller.hpp"

#include <gtest/gtest.h>

#include "velta/context.hpp"

namespace {

using velta::CallerCheck;

// Builds a POST from a known window with the invoke header set, leaving page, Origin and Referer
// to the caller. Each case then changes one thing from an admitted request.
CallerCheck from_page(std::string page, std::optional<std::string> origin, std::optional<std::string> referer = {}) {
  CallerCheck c;
  c.method = "POST";
  c.known_window = true;
  c.invoke_header = true;
  c.page_url = std::move(page);
  c.origin = std::move(origin);
  c.referer = std::move(referer);
  return c;
}

TEST(OriginTuple, NormalisesSchemeHostAndDefaultPort) {
  struct Case { const char* url; std::optional<std::string> want; };
  const Case cases[] = {
      {"velta://localhost/index.html", "velta://localhost"},
      {"velta://localhost", "velta://localhost"},
      {"HTTP://127.0.0.1:8123/x?y#z", "http://127.0.0.1:8123"},
      {"http://127.0.0.1:80/", "http://127.0.0.1"},
      {"https://example.org:443", "https://example.org"},
      {"http://[::1]:9000/", "http://[::1]:9000"},
      {"http://user@127.0.0.1:8123/", std::nullopt},
      {"http://127.0.0.1:99999/", std::nullopt},
      {"null", std::nullopt},
      {"about:blank", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(velta::origin_tuple(c.url), c.want) << c.url;
}

TEST(RefuseCaller, AdmitsOnlyThePageOfItsOwnWindow) {
  struct Case { const char* name; CallerCheck check; bool refused; };
  auto no_header = from_page("velta://localhost/index.html", "velta://localhost");
  no_header.invoke_header = false;
  auto unknown = from_page("velta://localhost/index.html", "velta://localhost");
  unknown.known_window = false;
  auto get = from_page("velta://localhost/index.html", "velta://localhost");
  get.method = "GET";
  auto no_url = from_page("velta://localhost/", "velta://localhost");
  no_url.page_url.reset();
  // Refusal is expected for a different scheme, host or port, and for an opaque 'null' origin. It
  // is also expected when neither Origin nor Referer is present, and when any of method, header,
  // known window or page address is missing.
  const Case cases[] = {
      {"embedded page", from_page("velta://localhost/index.html", "velta://localhost"), false},
      {"managed page", from_page("http://127.0.0.1:8123/", "http://127.0.0.1:8123"), false},
      {"same-origin request with only a referer", from_page("http://127.0.0.1:8123/", std::nullopt, "http://127.0.0.1:8123/app"), false},
      {"foreign subframe", from_page("http://127.0.0.1:8123/", "https://evil.example"), true},
      {"other port", from_page("http://127.0.0.1:8123/", "http://127.0.0.1:8124"), true},
      {"opaque origin", from_page("http://127.0.0.1:8123/", "null"), true},
      {"no origin and no referer", from_page("http://127.0.0.1:8123/", std::nullopt), true},
      {"missing channel header", no_header, true},
      {"unknown web view", unknown, true},
      {"not a POST", get, true},
      {"page without an address", no_url, true},
  };
  // refuse_caller returns a reason only when it refuses, so has_value() is true exactly for
  // refused calls.
  for (const auto& c : cases) EXPECT_EQ(velta::refuse_caller(c.check).has_value(), c.refused) << c.name;
}

// The command is the single segment after the leading slash. '/' and '' give nothing, and a
// further slash, a truncated or non-hex escape or an escaped NUL is refused. '%41' decodes to 'A'.
TEST(CommandFromPath, DecodesOnePercentEncodedSegment) {
  struct Case { const char* path; std::optional<std::string> want; };
  const Case cases[] = {
      {"/plugin%3Aapp%7Cversion", "plugin:app|version"},
      {"/get_api_token", "get_api_token"},
      {"/", std::nullopt},
      {"", std::nullopt},
      {"/a/b", std::nullopt},
      {"/bad%4", std::nullopt},
      {"/bad%zz", std::nullopt},
      {"/nul%00", std::nullopt},
      {"/%41", "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(velta::command_from_path(c.path), c.want) << c.path;
}

// parse needs three dot-separated numbers without leading zeros. An optional pre-release follows
// '-' and an optional build follows '+', and each must be non-empty when its sign is present.
TEST(SemVer, ParsesReleaseAndRejectsMalformed) {
  auto v = velta::SemVer::parse("1.0.10");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->major, 1u);
  EXPECT_EQ(v->minor, 0u);
  EXPECT_EQ(v->patch, 10u);
  EXPECT_TRUE(v->pre.empty());
  auto pre = velta::SemVer::parse("2.1.0-beta.1+build.5");
  ASSERT_TRUE(pre);
  EXPECT_EQ(pre->pre, "beta.1");
  EXPECT_EQ(pre->build, "build.5");
  for (const char* bad : {"1.0", "1.0.x", "01.0.0", "1..0", "", "1.0.0-", "1.0.0+"})
    EXPECT_FALSE(velta::SemVer::parse(bad)) << bad;
}

}  // namespace
