// The integration token hand-over and the route by which outside tools that
// present the current token add documents.
#include <gtest/gtest.h>

#include "api/integration.hpp"
#include "integration/integration_token.hpp"
#include "support/documents_api.hpp"

namespace veskor::backend {
namespace {

using integration::kIntegrationTokenHeader;

// Adds two helpers to DocumentsApi: one hands over a token and one adds a text document through
// the integration route.
class IntegrationTokenApi : public testing::DocumentsApi {
 protected:
  httplib::Result set_token(const Json& token) { return post("/api/integration/token", {{"token", token}}); }

  // Sends the header only when token holds a value, so nullopt tests a missing header while ""
  // sends an empty header value.
  httplib::Result add_text(const std::optional<std::string>& token, const std::string& text) {
    httplib::Headers headers;
    if (token) headers.emplace(kIntegrationTokenHeader, *token);
    return client_.Post(api::kIntegrationDocumentsPath, headers, Json{{"text", text}}.dump(), "application/json");
  }
};

// Runs through the token's whole life. Before any hand-over every call is refused. After a
// hand-over the token adds documents, and the stored text reads back. Replacing the token revokes
// the old one, and handing over null withdraws all.
TEST_F(IntegrationTokenApi, OnlyTheCurrentTokenAddsDocuments) {
  const std::string first = "11111111-2222-4333-8444-555555555555";
  const std::string second = "66666666-7777-4888-9999-aaaaaaaaaaaa";
  EXPECT_EQ(add_text(first, "Anna")->status, 401) << "no token handed over yet";

  EXPECT_EQ(body_of(set_token(first), 200), (Json{{"token_set", true}}));
  const Json added = body_of(add_text(first, "Anna Becker"), 201);
  ASSERT_TRUE(added["id"].is_string());
  EXPECT_EQ(body_of(get("/api/documents/" + added["id"].get<std::string>()), 200)["text"], "Anna Becker");

  struct Case {
    const char* what;
    std::optional<std::string> token;
  };
  // "longer" appends one character to the valid token, so a token that merely starts with the
  // current one is refused.
  const std::vector<Case> refused = {
      {"missing", std::nullopt}, {"wrong", second}, {"longer", first + "0"}, {"empty", ""}};
  for (const auto& c : refused) EXPECT_EQ(add_text(c.token, "x")->status, 401) << c.what;

  body_of(set_token(second), 200);
  EXPECT_EQ(add_text(first, "x")->status, 401) << "replaced token";
  EXPECT_EQ(add_text(second, "x")->status, 201);

  // A null token clears the current one, and the reply reports token_set false.
  EXPECT_EQ(body_of(set_token(nullptr), 200), (Json{{"token_set", false}}));
  EXPECT_EQ(add_text(second, "x")->status, 401) << "withdrawn token";
}

// The route also accepts a multipart file part. The filename and the file's text are what get
// stored.
TEST_F(IntegrationTokenApi, AddsAnUploadedFile) {
  body_of(set_token("tok"), 200);
  httplib::MultipartFormDataItems items = {{"file", "Brief an Anna Becker", "brief.txt", "text/plain"}};
  auto res = client_.Post(api::kIntegrationDocumentsPath, {{kIntegrationTokenHeader, "tok"}}, items);
  const Json added = body_of(res, 201);
  const Json stored = body_of(get("/api/documents/" + added["id"].get<std::string>()), 200);
  EXPECT_EQ(stored["filename"], "brief.txt");
  EXPECT_EQ(stored["text"], "Brief an Anna Becker");
}

// A bare client_.Post without the fixture's post helper gets 401, and "t" is refused afterwards,
// so a failed hand-over sets nothing. An object without token, or with a non-string token, gives
// 400.
TEST_F(IntegrationTokenApi, TheHandOverNeedsTheApiCredentialsAndATokenOrNull) {
  auto res = client_.Post("/api/integration/token", Json{{"token", "t"}}.dump(), "application/json");
  EXPECT_EQ(res->status, 401);
  EXPECT_EQ(add_text("t", "x")->status, 401);
  for (const Json& body : {Json::object(), Json{{"token", 5}}}) {
    EXPECT_EQ(post("/api/integration/token", body)->status, 400) << body.dump();
  }
}

// An empty string counts as no token, so it admits nothing, not even an empty string. A nullopt
// token admits nothing.
TEST(IntegrationToken, TakesTheStartTokenAndTreatsEmptyAsNone) {
  EXPECT_TRUE(integration::IntegrationToken(std::string("a")).admits(std::string("a")));
  EXPECT_FALSE(integration::IntegrationToken(std::string("")).admits(std::string("")));
  EXPECT_FALSE(integration::IntegrationToken(std::nullopt).admits(std::nullopt));
}

}  // namespace
}  // namespace veskor::backend
