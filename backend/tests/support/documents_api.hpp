#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>

#include "server/auth.hpp"
#include "running_server.hpp"
#include "test_services.hpp"

namespace veskor::backend::testing {

// A running server over fresh services with an authenticated client, for
// tests of the document and detection endpoints.
class DocumentsApi : public ::testing::Test {
 protected:
  using Json = nlohmann::json;
  static constexpr const char* kToken = "documents-token";
  static constexpr const char* kLaunch = "documents-launch";

  // The answer's JSON body; records a failure when the status differs.
  Json body_of(const httplib::Result& res, int status) {
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, status) << res->body;
    Json body = Json::parse(res->body, nullptr, false);
    return body.is_discarded() ? Json(res->body) : body;
  }

  httplib::Result post(const std::string& path, const Json& body) {
    return client_.Post(path.c_str(), auth_, body.dump(), "application/json");
  }
  httplib::Result patch(const std::string& path, const Json& body) {
    return client_.Patch(path.c_str(), auth_, body.dump(), "application/json");
  }
  httplib::Result get(const std::string& path) { return client_.Get(path.c_str(), auth_); }
  httplib::Result del(const std::string& path) { return client_.Delete(path.c_str(), auth_); }

  httplib::Result upload(const std::string& filename, const std::string& mime,
                         const std::string& bytes, const std::string& project_id = "") {
    httplib::MultipartFormDataItems items = {{"file", bytes, filename, mime}};
    if (!project_id.empty()) items.push_back({"project_id", project_id, "", ""});
    return client_.Post("/api/documents/upload", auth_, items);
  }

  // Pastes `text` into the default project; answers the Document record.
  Json paste(const std::string& text) {
    return body_of(post("/api/documents/paste", {{"text", text}}), 201);
  }

  TestServices services_;
  RunningServer server_{services_.server_config(kToken, kLaunch), services_.services()};
  httplib::Client client_ = server_.client();
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

}  // namespace veskor::backend::testing
