/*
 * Tests serving the built web interface from a web root. Files get a content type by extension,
 * HTML responses get a Content-Security-Policy, and paths that name no file fall back to
 * index.html. Paths that climb out of the root, raw or percent-encoded, are refused with 400, and
 * symlinks that lead outside are refused with 403, both with a JSON INVALID_PATH error. A missing
 * index gives WEB_INTERFACE_MISSING. The index is also marked with the current theme choice, which
 * is read through a callback at each request.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/static_files.hpp"
#include "support/running_server.hpp"
#include "support/temp_dir.hpp"

namespace veskor::backend {
namespace {

using testing::RunningServer;
using testing::TempDir;
namespace fs = std::filesystem;

constexpr const char* kIndex = "<!doctype html><div id=\"root\"></div>";
constexpr const char* kSecret = "secret outside the web root";

// A web root with the shape of the built interface, and a private file next to it.
class StaticFilesTest : public ::testing::Test {
 protected:
  // Three links are made: leak.txt and outside lead out of the web root and must be refused, while
  // alias.svg stays inside and must be served.
  StaticFilesTest() {
    outside_.write("secret.txt", kSecret);
    web_.write("index.html", kIndex);
    web_.write("assets/index-abc123.js", "export const x = 1;");
    web_.write("assets/index-abc123.css", "body{}");
    web_.write("favicon.svg", "<svg/>");
    web_.write("assets/en-original.png", std::string("\x89PNG\r\n", 6));
    web_.write("docs/about.html", "<p>about</p>");
    fs::create_symlink(outside_.path() / "secret.txt", web_.path() / "leak.txt");
    fs::create_symlink(outside_.path(), web_.path() / "outside");
    fs::create_symlink(web_.path() / "favicon.svg", web_.path() / "alias.svg");
  }

  // The api_token and launch_id values are arbitrary here; only web_root decides what is served.
  ServerConfig config() const {
    ServerConfig c;
    c.api_token = "t";
    c.launch_id = "l";
    c.web_root = web_.path();
    return c;
  }

  TempDir outside_;
  TempDir web_;
};

TEST_F(StaticFilesTest, FilesAreServedWithTheirTypeAndPolicyOnHtmlOnly) {
  RunningServer server(config());
  auto client = server.client();
  struct Case {
    std::string path;
    std::string content_type;
    bool html;
  };
  const std::vector<Case> cases = {
      {"/", "text/html; charset=utf-8", true},
      {"/index.html", "text/html; charset=utf-8", true},
      {"/docs/about.html", "text/html; charset=utf-8", true},
      {"/assets/index-abc123.js", "text/javascript; charset=utf-8", false},
      {"/assets/index-abc123.css", "text/css; charset=utf-8", false},
      {"/favicon.svg", "image/svg+xml", false},
      {"/alias.svg", "image/svg+xml", false},
      {"/assets/en-original.png", "image/png", false},
  };
  for (const auto& c : cases) {
    auto res = client.Get(c.path.c_str());
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    EXPECT_EQ(res->get_header_value("Content-Type"), c.content_type) << c.path;
    // The policy header appears exactly on HTML responses; scripts, styles and images get none.
    EXPECT_EQ(res->has_header("Content-Security-Policy"), c.html) << c.path;
    if (c.html) {
      const std::string csp = res->get_header_value("Content-Security-Policy");
      for (const char* directive :
           {"script-src 'self';", "style-src 'self' 'unsafe-inline';",
            "img-src 'self' data: blob:;", "connect-src 'self' ipc:;"}) {
        EXPECT_NE(csp.find(directive), std::string::npos) << directive;
      }
      // Only ipc: reaches the host; http://ipc.localhost would reach whatever
      // listens on port 80 of this machine.
      EXPECT_EQ(csp.find("ipc.localhost"), std::string::npos);
    }
  }
  auto js = client.Get("/assets/index-abc123.js");
  // The file's bytes are sent unchanged.
  EXPECT_EQ(js->body, "export const x = 1;");
}

TEST_F(StaticFilesTest, PathsThatNameNoFileAnswerTheIndex) {
  RunningServer server(config());
  auto client = server.client();
  // Missing files, directories and client-side routes all answer the index with its policy, so the
  // interface can handle those routes itself.
  for (const char* path :
       {"/projects/default", "/settings", "/assets/missing.js", "/assets", "/assets/", "/docs"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, 200) << path;
    EXPECT_EQ(res->body, kIndex) << path;
    EXPECT_TRUE(res->has_header("Content-Security-Policy")) << path;
  }
}

TEST_F(StaticFilesTest, TraversalAndSymlinkEscapesAreRefused) {
  RunningServer server(config());
  auto client = server.client();
  // Paths are built from the name of the outside directory, so simply joining them to the web root
  // would reach secret.txt.
  const std::string relative_secret = "/../" + outside_.path().filename().string() + "/secret.txt";
  // Escapes written in the path text answer 400, and escapes through a symlink answer 403.
  const std::vector<std::pair<std::string, int>> cases = {
      {relative_secret, 400},
      {"/assets/../../" + outside_.path().filename().string() + "/secret.txt", 400},
      {"/%2e%2e/" + outside_.path().filename().string() + "/secret.txt", 400},
      {"/assets%2f..%2f..%2fetc%2fpasswd", 400},
      {"/..", 400},
      {"/index.html%00.png", 400},
      {"/leak.txt", 403},
      {"/outside/secret.txt", 403},
  };
  for (const auto& [path, status] : cases) {
    auto res = client.Get(path.c_str());
    ASSERT_TRUE(res) << path;
    EXPECT_EQ(res->status, status) << path;
    // Whatever the status, the secret never appears and the body is a JSON error.
    EXPECT_EQ(res->body.find(kSecret), std::string::npos) << path;
    const auto body = nlohmann::json::parse(res->body);
    EXPECT_EQ(body["error_code"], "INVALID_PATH") << path;
  }
}

TEST(StaticFilesMissing, NoIndexGivesAJsonError) {
  TempDir empty;
  ServerConfig c;
  // The web root directory does not exist at all.
  c.web_root = empty.path() / "not-built";
  RunningServer server(c);
  auto res = server.client().Get("/anything");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);
  EXPECT_EQ(nlohmann::json::parse(res->body)["error_code"], "WEB_INTERFACE_MISSING");
}

TEST(StaticFilesResolve, WebRootItselfIsASymlink) {
  TempDir real;
  real.write("index.html", kIndex);
  TempDir holder;
  fs::create_symlink(real.path(), holder.path() / "dist");
  // The root is resolved first, so a root that is itself a symlink is not taken for an escape.
  StaticFiles files(holder.path() / "dist");
  const auto index = files.resolve("/index.html");
  EXPECT_EQ(index.kind, WebPathResolution::Kind::File);
  EXPECT_EQ(files.resolve("/nothing").kind, WebPathResolution::Kind::Fallback);
}

TEST(ThemeChoiceMark, OnlyKnownChoicesMarkTheRootElement) {
  struct Case {
    std::string page;
    std::string choice;
    std::string expected;
  };
  // The attribute goes right after the tag name of the html element, whatever its case, and
  // <htmlx> is not taken for it. A choice other than dark, light or system, including one that
  // carries a quote or is empty, leaves the page unchanged, and so does a page with no html
  // element.
  const std::vector<Case> cases = {
      {"<!doctype html><html lang=\"en\"><head>", "dark",
       "<!doctype html><html data-theme-choice=\"dark\" lang=\"en\"><head>"},
      {"<HTML><body>", "light", "<HTML data-theme-choice=\"light\"><body>"},
      {"<!-- <htmlx> --><html>", "system", "<!-- <htmlx> --><html data-theme-choice=\"system\">"},
      {"<html lang=\"en\">", "dark\" onload=\"x", "<html lang=\"en\">"},
      {"<html lang=\"en\">", "", "<html lang=\"en\">"},
      {"<div id=\"root\"></div>", "dark", "<div id=\"root\"></div>"},
  };
  for (const auto& c : cases) EXPECT_EQ(mark_theme_choice(c.page, c.choice), c.expected) << c.page;
}

TEST(ThemeChoiceMark, TheIndexCarriesTheChoiceReadAtEachRequest) {
  TempDir web;
  web.write("index.html", "<!doctype html><html lang=\"en\"><div id=\"root\"></div></html>");
  web.write("docs/about.html", "<html><p>about</p></html>");
  std::string choice = "dark";
  ServerConfig c;
  c.api_token = "t";
  c.launch_id = "l";
  c.web_root = web.path();
  // The callback is read at each request, so the page follows a changed choice without a restart.
  c.theme_choice = [&choice] { return choice; };
  RunningServer server(c);
  auto client = server.client();
  // The index, / and a fallback route all carry the mark; other HTML such as docs/about.html does
  // not.
  for (const char* path : {"/", "/index.html", "/settings"}) {
    auto res = client.Get(path);
    ASSERT_TRUE(res) << path;
    EXPECT_NE(res->body.find("<html data-theme-choice=\"dark\" lang=\"en\">"), std::string::npos) << path;
  }
  auto other = client.Get("/docs/about.html");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->body, "<html><p>about</p></html>");
  choice = "light";
  auto again = client.Get("/");
  ASSERT_TRUE(again);
  EXPECT_NE(again->body.find("data-theme-choice=\"light\""), std::string::npos);
}

TEST(ContentTypes, ByExtensionCaseInsensitive) {
  // Extensions match without regard to case; an unknown or absent extension gives
  // application/octet-stream.
  EXPECT_EQ(content_type_for("a/INDEX.HTML"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("x.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("x.unknown"), "application/octet-stream");
  EXPECT_EQ(content_type_for("Makefile"), "application/octet-stream");
}

}  // namespace
}  // namespace veskor::backend
