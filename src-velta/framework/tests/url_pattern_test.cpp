#include "velta/url_pattern.hpp"

#include <gtest/gtest.h>

namespace {

using velta::Url;
using velta::UrlPattern;
using velta::UrlPatternError;
using velta::UrlPatternInit;

Url url(const char* text) {
  auto parsed = Url::parse(text);
  EXPECT_TRUE(parsed.has_value()) << text;
  return parsed.value_or(*Url::parse("about:blank"));
}

TEST(RemoteUrlPatternTest, KeepsItsOwnCopyOfTheFixedText) {
  const auto remote = velta::parse_remote_url_pattern();
  ASSERT_TRUE(remote) << remote.error;
  EXPECT_EQ(remote.text, "http://127.0.0.1:*/*");
  EXPECT_EQ(remote.text.size(), 20u);
  EXPECT_TRUE(remote.error.empty());
  const auto again = velta::parse_remote_url_pattern();
  EXPECT_NE(remote.pattern, again.pattern);  // every call compiles anew
}

// http on 127.0.0.1, whatever the port, path, query, fragment or user info.
TEST(RemoteUrlPatternTest, AdmitsOnlyHttpOn127001) {
  const struct {
    const char* page;
    bool admitted;
  } cases[] = {
      {"http://127.0.0.1:8123/", true},
      {"http://127.0.0.1:51234/index.html?x=1#top", true},
      {"http://127.0.0.1/", true},
      {"http://127.0.0.1:80/", true},
      {"http://127.0.0.1:8123", true},
      {"http://user:secret@127.0.0.1:9/", true},
      {"http://127.1:8123/", true},
      {"http://0x7f000001:8123/a/b", true},
      {"https://127.0.0.1:8123/", false},
      {"ws://127.0.0.1:8123/", false},
      {"http://localhost:8123/", false},
      {"http://[::1]:8123/", false},
      {"http://127.0.0.2:8123/", false},
      {"http://127.0.0.1.example.com/", false},
      {"velta://localhost/index.html", false},
      {"http://velta.localhost/", false},
  };
  const auto remote = velta::parse_remote_url_pattern();
  ASSERT_TRUE(remote) << remote.error;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(remote.pattern->matches(url(c.page)), c.admitted);
  }
}

TEST(UrlPatternTest, SplitsConstructorStringsIntoComponents) {
  const struct {
    const char* input;
    UrlPatternInit expected;
  } cases[] = {
      {"http://127.0.0.1:*/*", {"http", {}, {}, "127.0.0.1", "*", "/*", {}, {}}},
      {"https://example.com", {"https", {}, {}, "example.com", "", {}, {}, {}}},
      {"https://u\\:p@example.com:8443/a?b#c", {"https", "u", "p", "example.com", "8443", "/a", "b", "c"}},
      {"https://u:p@example.com/", {"https", "u:p", {}, "example.com", "", "/", {}, {}}},  // ":p" is a name
      {"https://example.com#top", {"https", {}, {}, "example.com", "", "/", "", "top"}},
      {"https://[\\:\\:1]:*/x", {"https", {}, {}, "[\\:\\:1]", "*", "/x", {}, {}}},
      {"velta://localhost/*", {"velta", {}, {}, "localhost", "", "/*", {}, {}}},
      {"mailto:*", {"mailto", {}, {}, "", "", "*", {}, {}}},
      {"/just/a/path", {{}, {}, {}, {}, {}, "/just/a/path", {}, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto init = velta::parse_url_pattern_constructor_string(c.input);
    const auto& e = c.expected;
    EXPECT_EQ(init.protocol, e.protocol);
    EXPECT_EQ(init.username, e.username);
    EXPECT_EQ(init.password, e.password);
    EXPECT_EQ(init.hostname, e.hostname);
    EXPECT_EQ(init.port, e.port);
    EXPECT_EQ(init.pathname, e.pathname);
    EXPECT_EQ(init.search, e.search);
    EXPECT_EQ(init.hash, e.hash);
  }
}

TEST(UrlPatternTest, MatchesLiteralTextAndWildcards) {
  const struct {
    const char* pattern;
    const char* page;
    bool matches;
  } cases[] = {
      {"https://example.com/*", "https://example.com/x", true},
      {"https://example.com/*", "https://example.com:443/x", true},
      {"https://example.com/*", "https://example.com:8443/x", false},
      {"https://example.com:443/*", "https://example.com/", true},
      {"https://example.com/foo", "https://example.com/foo?x#y", true},
      {"https://example.com/foo", "https://example.com/foo/", false},
      {"https://example.com/foo?bar", "https://example.com/foo?bar#x", true},
      {"https://example.com/foo?bar", "https://example.com/foo?baz", false},
      {"https://example.com/foo#top", "https://example.com/foo#top", true},
      {"https://example.com/foo#top", "https://example.com/foo?q#top", false},
      {"HTTPS://EXAMPLE.COM/*", "https://example.com/a", true},
      {"http://*.example.com/*", "http://a.b.example.com/", true},
      {"http://*.example.com/*", "http://example.com/", false},
      {"http://h/a*b*c", "http://h/aXXbYYc", true},
      {"http://h/a*b*c", "http://h/aXXcYYb", false},
      {"http://h/a*b*c", "http://h/aXbXcX", false},
      {"http://h/a*b*c", "http://h/abc", true},
      {"http://h/a\\*b", "http://h/a*b", true},
      {"http://h/a\\*b", "http://h/aXb", false},
      {"http://h/{x}", "http://h/x", true},
      {"http://h/a b", "http://h/a%20b", true},
      {"http://h/a/../b", "http://h/b", true},
      {"http://[\\:\\:1]:*/*", "http://[::1]:8123/", true},
      {"http://[\\:\\:1]:*/*", "http://[::2]:8123/", false},
      {"http://*:*@h/*", "http://u:p@h/", true},
      {"velta://localhost/*", "velta://localhost/index.html", true},
      {"velta://localhost/*", "velta://other/index.html", false},
      {"mailto:*", "mailto:help@example.com", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.page);
    EXPECT_EQ(UrlPattern::parse(c.pattern).matches(url(c.page)), c.matches);
  }
}

TEST(UrlPatternTest, RefusesSyntaxItDoesNotSupportOrThatIsInvalid) {
  for (const char* pattern : {
           "http://h/:id",      // named group
           "http://u:p@h/",     // ":p" reads as a named group
           "http://[::1]/",     // ":" must be escaped in an IPv6 host
           "http://h/(\\d+)",   // regular-expression group
           "http://h/*?",       // modifier on a wildcard
           "http://{www.}?h/",  // modifier on a group
           "http://h/**",       // repeated wildcard
           "http://h/{a",       // unclosed group
           "http://h/a\\",      // dangling escape
           "http://h:abc/",     // port that is no number
           "http://h:65536/",   // port out of range
           "http://a b/",       // forbidden host code point
           "/*",                // no protocol and no base URL
           "https://h/*x/..",   // literal text whose ".." climbs above its start
           "https://h/*x/../y",
           "https://h/*x/%2e%2e",
           "https://h/*x/./../..",
       }) {
    SCOPED_TRACE(pattern);
    EXPECT_THROW(UrlPattern::parse(pattern), UrlPatternError);
  }
}

}  // namespace
