// Requests on the embedded origin: path resolution with its fallbacks,
// content types and the policy header of HTML answers.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "velta/asset_table_builder.hpp"
#include "velta/page_protocol.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies each char of the text into one byte.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Makes a table entry whose Brotli-compressed content is 'content of ' plus its path, so a
// response body tells which entry was served.
velta::AssetSource file(std::string path) {
  const std::string content = "content of " + path;
  return {std::move(path), velta::brotli_compress(bytes_of(content), velta::kBrotliTextQuality)};
}

// These raw bytes are not Brotli, so the cases can check that an entry that fails to decompress is
// treated like a missing one.
velta::AssetSource corrupt(std::string path) { return {std::move(path), bytes_of("\xff\xff not brotli")}; }

std::string body_text(const velta::PageResponse& response) {
  return std::string(response.body.begin(), response.body.end());
}

// The base policy. The tests expect HTML answers to get the table's script hashes appended to its
// script-src.
constexpr std::string_view kPolicy = "default-src 'self'; script-src 'self'";

TEST(PageProtocol, ResolvesRequestPathsToTableEntries) {
  // Both trailing lists are empty, so this table carries no shared and no per-page script hashes.
  const velta::OwnedAssetTable table(
      {file("/index.html"), file("/assets/index-DytKnZad.js"), file("/docs.html"), file("/guide/index.html"),
       file("/a b.txt"), corrupt("/assets/broken.js")},
      {}, {});
  const velta::EmbeddedAssetProvider provider(table.data());

  struct Case {
    std::string_view request;
    std::string_view served;
  };
  // Query and fragment are stripped, the leading slash is optional, and escapes are decoded before
  // lookup, %2F and %2e included. A path without an extension also tries '.html' and
  // '/index.html'. Anything unmatched, malformed, corrupt or climbing with '..' falls back to
  // /index.html, still with status 200.
  const Case cases[] = {
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index.html", "/index.html"},
      {"/assets/index-DytKnZad.js", "/assets/index-DytKnZad.js"},
      {"assets/index-DytKnZad.js", "/assets/index-DytKnZad.js"},
      {"/assets/index-DytKnZad.js?v=3#top", "/assets/index-DytKnZad.js"},
      {"/?lang=de", "/index.html"},
      {"/#/settings", "/index.html"},
      {"/api/health", "/index.html"},
      {"/api/", "/index.html"},
      {"/assets/", "/index.html"},
      {"/docs", "/docs.html"},
      {"/guide", "/guide/index.html"},
      {"/guide/", "/guide/index.html"},
      {"/a%20b.txt", "/a b.txt"},
      {"/assets%2Findex-DytKnZad.js", "/assets/index-DytKnZad.js"},
      {"/index%2ehtml", "/index.html"},
      {"/assets/broken.js", "/index.html"},
      {"/%zz", "/index.html"},
      {"/%4", "/index.html"},
      {"/%", "/index.html"},
      {"/%00", "/index.html"},
      {"/../../etc/passwd", "/index.html"},
      {"/assets/../index.html?x", "/index.html"},
  };
  for (const Case& c : cases) {
    const auto response = velta::resolve_page_request(provider, c.request, kPolicy);
    ASSERT_TRUE(response.has_value()) << c.request;
    EXPECT_EQ(response->status, 200) << c.request;
    EXPECT_EQ(body_text(*response), "content of " + std::string(c.served)) << c.request;
  }
}

// For '/foo' the exact entry wins over '/foo.html', which wins over '/foo/index.html', and
// /index.html comes last. The last case shows no start page is needed when a candidate matches.
TEST(PageProtocol, FallbacksAreTriedInOrder) {
  struct Case {
    std::vector<std::string> files;
    std::string_view served;
  };
  const Case cases[] = {
      {{"/index.html", "/foo", "/foo.html", "/foo/index.html"}, "/foo"},
      {{"/index.html", "/foo.html", "/foo/index.html"}, "/foo.html"},
      {{"/index.html", "/foo/index.html"}, "/foo/index.html"},
      {{"/index.html"}, "/index.html"},
      {{"/foo.html"}, "/foo.html"},
  };
  for (const Case& c : cases) {
    std::vector<velta::AssetSource> sources;
    for (const std::string& f : c.files) sources.push_back(file(f));
    const velta::OwnedAssetTable table(std::move(sources), {}, {});
    const auto response = velta::resolve_page_request(velta::EmbeddedAssetProvider(table.data()), "/foo", kPolicy);
    ASSERT_TRUE(response.has_value()) << c.served;
    EXPECT_EQ(body_text(*response), "content of " + std::string(c.served));
  }
}

// resolve_page_request answers nothing only when neither the request nor the start page yields
// content. A corrupt /index.html counts as missing.
TEST(PageProtocol, FailsOnlyWhenTheStartPageIsMissingToo) {
  struct Case {
    std::string_view name;
    std::vector<velta::AssetSource> files;
    std::string_view request;
    bool answered;
  };
  std::vector<Case> cases;
  cases.push_back({"empty table", {}, "/", false});
  cases.push_back({"no start page", {file("/assets/x.js")}, "/api/health", false});
  cases.push_back({"no start page, asset hit", {file("/assets/x.js")}, "/assets/x.js", true});
  cases.push_back({"corrupt start page", {corrupt("/index.html")}, "/", false});
  // Case is taken by non-const reference so its files can be moved into the table.
  for (Case& c : cases) {
    const velta::OwnedAssetTable table(std::move(c.files), {}, {});
    const auto response = velta::resolve_page_request(velta::EmbeddedAssetProvider(table.data()), c.request, kPolicy);
    EXPECT_EQ(response.has_value(), c.answered) << c.name;
  }
}

TEST(PageProtocol, OnlyHtmlAnswersCarryThePolicyWithThePageHashes) {
  // The second argument lists hashes added to every HTML page, and the third adds hashes per page.
  // So /docs.html gets 'sha256-docs' after the shared two, while /index.html gets only those two.
  const velta::OwnedAssetTable table({file("/index.html"), file("/assets/app.js"), file("/assets/app.css"),
                                      file("/favicon.svg"), file("/docs.html")},
                                     {"'sha256-one'", "'sha256-two'"}, {{"/index.html", {}}, {"/docs.html", {"'sha256-docs'"}}});
  const velta::EmbeddedAssetProvider provider(table.data());

  struct Case {
    std::string_view request;
    std::optional<std::string_view> policy;
  };
  // '/api/health' falls back to /index.html and so carries the HTML policy. Scripts, styles and
  // images carry no policy at all.
  const Case cases[] = {
      {"/", "default-src 'self'; script-src 'self' 'sha256-one' 'sha256-two'"},
      {"/api/health", "default-src 'self'; script-src 'self' 'sha256-one' 'sha256-two'"},
      {"/docs", "default-src 'self'; script-src 'self' 'sha256-one' 'sha256-two' 'sha256-docs'"},
      {"/assets/app.js", std::nullopt},
      {"/assets/app.css", std::nullopt},
      {"/favicon.svg", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto response = velta::resolve_page_request(provider, c.request, kPolicy);
    ASSERT_TRUE(response.has_value()) << c.request;
    EXPECT_EQ(response->content_security_policy, c.policy) << c.request;
  }

  // With an empty base policy no header is set, even on an HTML page with hashes.
  const auto without_policy = velta::resolve_page_request(provider, "/", "");
  ASSERT_TRUE(without_policy.has_value());
  EXPECT_FALSE(without_policy->content_security_policy.has_value());
}

TEST(PageProtocol, ContentTypeFollowsTheExtension) {
  struct Case {
    std::string_view path;
    std::string_view type;
  };
  // Only the text after the last dot of the name counts, compared without regard to case. '.JS' is
  // JavaScript and '.json.gz' is unknown, and a name without a dot gives application/octet-stream.
  const Case cases[] = {
      {"/index.html", "text/html; charset=utf-8"},
      {"/assets/index-DytKnZad.js", "text/javascript"},
      {"/assets/worker.mjs", "text/javascript"},
      {"/assets/index-p0c_3pUO.css", "text/css"},
      {"/favicon.svg", "image/svg+xml"},
      {"/assets/en-original-CD9ITRc8.png", "image/png"},
      {"/manifest.json", "application/json"},
      {"/fonts/a.woff", "font/woff"},
      {"/fonts/a.woff2", "font/woff2"},
      {"/fonts/a.ttf", "font/ttf"},
      {"/fonts/a.otf", "font/otf"},
      {"/UPPER.JS", "text/javascript"},
      {"/archive.json.gz", "application/octet-stream"},
      {"/README", "application/octet-stream"},
      {"/assets/js", "application/octet-stream"},
  };
  for (const Case& c : cases) EXPECT_EQ(velta::content_type_for(c.path), c.type) << c.path;

  // The answer's type is that of the file served, not of the path asked for.
  const velta::OwnedAssetTable table({file("/index.html"), file("/assets/app.js")}, {}, {});
  const velta::EmbeddedAssetProvider provider(table.data());
  // A missing asset is answered with the start page, so the type is HTML despite the '.js'
  // request.
  EXPECT_EQ(velta::resolve_page_request(provider, "/assets/missing.js", kPolicy)->content_type,
            "text/html; charset=utf-8");
  EXPECT_EQ(velta::resolve_page_request(provider, "/assets/app.js", kPolicy)->content_type, "text/javascript");
}

}  // namespace
