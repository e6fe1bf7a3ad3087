/*
 * Checks velta::Url against the shared web-platform-tests URL table and against focused cases. The
 * table is read from the shared data folder, and its lone surrogate escapes are replaced before
 * the JSON is parsed. Each case is then parsed with its optional base and compared component by
 * component, while cases refused only for IDNA hosts are counted and left out. The remaining tests
 * pin down the page URLs that origin checks compare, mailto query and fragment presence, file URL
 * normalisation, inputs refused as invalid, hosts declined for IDNA, and the single-component
 * canonicalisers in velta::url_component.
 */
#include "velta/url.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

using velta::Url;
using velta::UrlError;

// The conformance data holds a few lone UTF-16 surrogates (\uD800), which a
// JSON reader for UTF-8 rejects. A browser turns them into U+FFFD before the
// URL parser sees them, so the loader does the same.
std::string replace_lone_surrogates(const std::string& json) {
  const auto unit_at = [&](std::size_t i) -> long {
    if (i + 6 > json.size() || json[i] != '\\' || json[i + 1] != 'u') return -1;
    return std::stol(json.substr(i + 2, 4), nullptr, 16);
  };
  const auto is_high = [](long u) { return u >= 0xD800 && u <= 0xDBFF; };
  const auto is_low = [](long u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string out;
  for (std::size_t i = 0; i < json.size(); ++i) {
    // Ordinary characters, and a backslash in the last position, are copied unchanged.
    if (json[i] != '\\' || i + 1 >= json.size()) {
      out += json[i];
      continue;
    }
    const long unit = unit_at(i);
    if (unit < 0) {  // some other escape: copy it whole
      out += json.substr(i, 2);
      // Skipping the escaped character as well keeps an escaped backslash followed by uD800 from
      // being read as a surrogate escape.
      ++i;
    } else if (is_high(unit) && is_low(unit_at(i + 6))) {
      out += json.substr(i, 12);
      i += 11;
    } else {
      out += (is_high(unit) || is_low(unit)) ? "\\uFFFD" : json.substr(i, 6);
      i += 5;
    }
  }
  return out;
}

// The shared test data lies beside the checkout: VESKOR_SHARED_DIR when set,
// else ../shared from the source root, else /work/shared.
std::filesystem::path shared_dir() {
  // An empty VESKOR_SHARED_DIR counts as unset and falls through to the folder beside the source
  // root.
  if (const char* env = std::getenv("VESKOR_SHARED_DIR"); env && *env) return env;
  const auto beside = std::filesystem::path(VESKOR_SOURCE_DIR) / ".." / "shared";
  std::error_code ec;
  // With the error_code overload, a missing or unreadable folder counts as absent instead of
  // throwing.
  if (std::filesystem::is_directory(beside, ec)) return beside;
  return "/work/shared";
}

nlohmann::json load_url_test_data() {
  const auto path = shared_dir() / "testdata" / "url" / "urltestdata.json";
  std::ifstream file(path);
  // Throwing with the path makes a missing data file fail the test loudly instead of running zero
  // cases.
  if (!file) throw std::runtime_error("the URL conformance data is missing: " + path.string());
  std::stringstream text;
  text << file.rdbuf();
  // Surrogates are replaced first because the parser would otherwise reject the whole file.
  return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

// Text whose host handling needs IDNA: a non-ASCII character, a
// percent-encoded byte above 0x7F, or the ACE prefix "xn--".
bool has_idna_text(const std::string& s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) return true;
    // A percent sign followed by a first hex digit from 8 to f and any second hex digit encodes a
    // byte of 0x80 or more: %C3 matches, %41 does not.
    if (c == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::string_view("89abcdefABCDEF").find(s[i + 1]) != std::string_view::npos) {
      return true;
    }
    // Matches xn-- anywhere in the text, with x and n in either case; i + 4 <= size keeps the
    // two-character compare in range.
    if (i + 4 <= s.size() && (s[i] == 'x' || s[i] == 'X') && (s[i + 1] == 'n' || s[i + 1] == 'N') &&
        s.compare(i + 2, 2, "--") == 0) {
      return true;
    }
  }
  return false;
}

// The table writes an absent port as an empty string, so no port gives "" and a present one its
// decimal text.
std::string port_text(const Url& url) { return url.port() ? std::to_string(*url.port()) : ""; }

// Every case of the web-platform-tests table runs. A case is left out only
// when it expects a parsed URL, this parser declined its host as needing
// IDNA, and the input or base really holds such text (see has_idna_text).
// Everything else must agree exactly: failure, or every component.
TEST(UrlTest, AgreesWithWebPlatformTestData) {
  const auto data = load_url_test_data();
  int checked = 0, skipped = 0;
  for (const auto& test : data) {
    // Non-object entries are skipped without being counted.
    if (!test.is_object()) continue;  // comment lines
    const std::string input = test["input"];
    // A base may be absent or null; either way the input is parsed alone.
    const bool has_base = test.contains("base") && test["base"].is_string();
    const std::string base_text = has_base ? test["base"].get<std::string>() : "";
    const bool expect_failure = test.value("failure", false);
    SCOPED_TRACE("input: " + input + "  base: " + base_text);

    UrlError error = UrlError::invalid;
    std::optional<Url> base;
    if (has_base) base = Url::parse(base_text, nullptr, &error);
    std::optional<Url> url;
    // When the base itself fails to parse, the input is never parsed and url stays empty, which is
    // what a failure case expects.
    if (!has_base || base) url = Url::parse(input, base ? &*base : nullptr, &error);

    // Only an expected success refused for IDNA, with IDNA-looking text in the input or base, is
    // skipped; an IDNA refusal of plain ASCII text still counts as a mismatch.
    if (!expect_failure && !url && error == UrlError::unsupported_idna &&
        (has_idna_text(input) || has_idna_text(base_text))) {
      ++skipped;
      continue;
    }
    ++checked;
    if (expect_failure) {
      // The streamed href is evaluated only when the expectation fails, that is when url holds a
      // value.
      EXPECT_FALSE(url.has_value()) << "parsed as " << url->href();
      continue;
    }
    // ASSERT_TRUE returns from the whole test, so the first expected success that fails to parse
    // ends all remaining cases.
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), test["href"].get<std::string>());
    EXPECT_EQ(url->protocol(), test["protocol"].get<std::string>());
    EXPECT_EQ(url->username(), test["username"].get<std::string>());
    EXPECT_EQ(url->password(), test["password"].get<std::string>());
    EXPECT_EQ(url->host(), test["host"].get<std::string>());
    EXPECT_EQ(url->hostname(), test["hostname"].get<std::string>());
    EXPECT_EQ(port_text(*url), test["port"].get<std::string>());
    EXPECT_EQ(url->pathname(), test["pathname"].get<std::string>());
    EXPECT_EQ(url->search(), test["search"].get<std::string>());
    EXPECT_EQ(url->hash(), test["hash"].get<std::string>());
    // Only some table entries carry an origin, so it is compared only when present.
    if (test.contains("origin")) {
      EXPECT_EQ(url->origin(), test["origin"].get<std::string>());
    }
  }
  std::cout << "[ wpt url ] " << checked << " cases checked, " << skipped << " left out as needing IDNA\n";
  RecordProperty("checked", checked);
  RecordProperty("skipped_idna", skipped);
  // Catches a table that loads but yields no checked case, for example when every entry was
  // skipped.
  EXPECT_GT(checked, 0);
}

// An empty port means the URL names none or names its scheme's default, which the parser drops.
struct PageUrlCase {
  const char* input;
  const char* href;
  const char* scheme;
  const char* hostname;
  std::optional<std::uint16_t> port;
  const char* origin;
};

// The page URLs that the origin rules and the navigation guard compare.
TEST(UrlTest, SerialisesThePageUrlsTheOriginRulesSee) {
  const PageUrlCase cases[] = {
      {"velta://localhost/index.html", "velta://localhost/index.html", "velta", "localhost", {}, "null"},
      {"http://velta.localhost/", "http://velta.localhost/", "http", "velta.localhost", {}, "http://velta.localhost"},
      {"http://127.0.0.1:8123/x", "http://127.0.0.1:8123/x", "http", "127.0.0.1", 8123, "http://127.0.0.1:8123"},
      {"http://0x7f.1:8123/", "http://127.0.0.1:8123/", "http", "127.0.0.1", 8123, "http://127.0.0.1:8123"},
      {"http://2130706433:8123", "http://127.0.0.1:8123/", "http", "127.0.0.1", 8123, "http://127.0.0.1:8123"},
      {"http://127.1:80/", "http://127.0.0.1/", "http", "127.0.0.1", {}, "http://127.0.0.1"},
      {"HTTP://LocalHost:8123/", "http://localhost:8123/", "http", "localhost", 8123, "http://localhost:8123"},
      {"http://[::1]:8123/", "http://[::1]:8123/", "http", "[::1]", 8123, "http://[::1]:8123"},
      {"https://127.0.0.1:8123/", "https://127.0.0.1:8123/", "https", "127.0.0.1", 8123, "https://127.0.0.1:8123"},
      {"https://127.0.0.1:443/", "https://127.0.0.1/", "https", "127.0.0.1", {}, "https://127.0.0.1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), c.href);
    EXPECT_EQ(url->scheme(), c.scheme);
    EXPECT_EQ(url->hostname(), c.hostname);
    EXPECT_EQ(url->port(), c.port);
    // The velta scheme gets an opaque origin that serialises as null; http and https origins are
    // scheme, host and any non-default port.
    EXPECT_EQ(url->origin(), c.origin);
  }
}

// External links are approved on the parsed scheme, host, mailto path and
// whether a query is present at all.
TEST(UrlTest, KeepsAnEmptyQueryApartFromNoQuery) {
  // query and fragment are optional so that a bare trailing ?, which yields an empty query, stays
  // apart from no ? at all.
  struct Case {
    const char* input;
    const char* pathname;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
  };
  // The scheme is lowercased but the opaque path keeps its case, as the last case shows.
  const Case cases[] = {
      {"mailto:help@example.com", "help@example.com", {}, {}},
      {"mailto:help@example.com?", "help@example.com", "", {}},
      {"mailto:help@example.com?subject=x", "help@example.com", "subject=x", {}},
      {"mailto:help@example.com#top", "help@example.com", {}, "top"},
      {"MAILTO:Help@Example.com", "Help@Example.com", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const auto url = Url::parse(c.input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->scheme(), "mailto");
    EXPECT_TRUE(url->has_opaque_path());
    EXPECT_EQ(url->pathname(), c.pathname);
    EXPECT_EQ(url->query(), c.query);
    EXPECT_EQ(url->fragment(), c.fragment);
  }
}

TEST(UrlTest, NormalisesFileUrls) {
  // localhost as a file host becomes an empty host; C| becomes the drive C: and the following ..
  // removes x; %2e%2E counts as .., so /a/./b/%2e%2E/c reduces to /a/c.
  const std::pair<const char*, const char*> cases[] = {
      {"file://localhost/etc/hosts", "file:///etc/hosts"},
      {"FILE://LOCALHOST/", "file:///"},
      {"file:///C|/x/../y", "file:///C:/y"},
      {"file:/a/./b/%2e%2E/c", "file:///a/c"},
  };
  for (const auto& [input, href] : cases) {
    SCOPED_TRACE(input);
    const auto url = Url::parse(input);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(url->href(), href);
    EXPECT_EQ(url->hostname(), "");
  }
}

TEST(UrlTest, RefusesTextThatIsNoAbsoluteUrl) {
  // Each must fail without a base: relative text, a scheme-relative //, an empty host, port 65536
  // beyond 16 bits, an unclosed IPv6 bracket, a space in the host and the IPv4 part 256.
  for (const char* input : {"", "index.html", "/x", "//127.0.0.1:8123/", "http://", "http://127.0.0.1:65536/",
                            "http://[::1/", "http://a b/", "http://256.0.0.1/"}) {
    SCOPED_TRACE(input);
    // Starting from unsupported_idna proves that parse itself wrote invalid.
    UrlError error = UrlError::unsupported_idna;
    EXPECT_FALSE(Url::parse(input, nullptr, &error).has_value());
    EXPECT_EQ(error, UrlError::invalid);
  }
}

TEST(UrlTest, DeclinesHostsThatNeedIdna) {
  // The literal is split so the hex escape ends before the following c, which as a hex digit would
  // otherwise join the escape.
  for (const char* input : {"https://b\xC3\xBC"
                            "cher.example/",
                            "https://xn--bcher-kva.example/", "https://b%C3%BCcher.example/"}) {
    SCOPED_TRACE(input);
    // Starting from invalid proves that raw non-ASCII, an xn-- label and a percent-encoded
    // non-ASCII host are each reported as unsupported_idna.
    UrlError error = UrlError::invalid;
    EXPECT_FALSE(Url::parse(input, nullptr, &error).has_value());
    EXPECT_EQ(error, UrlError::unsupported_idna);
  }
  // Non-ASCII text outside the host is percent-encoded as usual.
  const auto url = Url::parse(
      "https://example.com/b\xC3\xBC"
      "cher?q=\xC3\xBC#\xC3\xBC");
  ASSERT_TRUE(url.has_value());
  EXPECT_EQ(url->href(), "https://example.com/b%C3%BCcher?q=%C3%BC#%C3%BC");
}

TEST(UrlTest, CanonicalisesSingleComponents) {
  namespace component = velta::url_component;
  EXPECT_EQ(component::scheme("HTTP"), "http");
  EXPECT_EQ(component::scheme("ht tp"), std::nullopt);
  EXPECT_EQ(component::hostname("EXAMPLE.com"), "example.com");
  EXPECT_EQ(component::hostname("0x7f.1"), "127.0.0.1");
  EXPECT_EQ(component::hostname("a:b"), std::nullopt);
  // Leading zeros are dropped, so 0080 gives 80; values over 65535 and non-digits give nullopt.
  EXPECT_EQ(component::port("0080"), "80");
  EXPECT_EQ(component::port("443"), "443");
  EXPECT_EQ(component::port("65536"), std::nullopt);
  EXPECT_EQ(component::port("x"), std::nullopt);
  // Dot segments are resolved before encoding: ./ and b/.. vanish, and the space becomes %20.
  EXPECT_EQ(component::path("/a/./b/../c d"), "/a/c%20d");
  EXPECT_EQ(component::opaque_path("a b"), "a b");
  // The query encodes the apostrophe and #, while the fragment keeps # and encodes only the space.
  EXPECT_EQ(component::query("a b'#"), "a%20b%27%23");
  EXPECT_EQ(component::fragment("a b#"), "a%20b#");
  // userinfo encodes : and @ so neither can be read as a separator.
  EXPECT_EQ(component::userinfo("a:b@c"), "a%3Ab%40c");
}

}  // namespace
