/*
 * A gtest fixture that runs a server on its own TestServices and wraps each HTTP verb so a request
 * carries the token headers, its status is checked, and its body comes back as JSON. Members are
 * built in declaration order: services_, then server_ from their config, then client_ from
 * server_, and auth_ last, so that order must stay. mark_and_anonymize posts one detection per
 * occurrence and then anonymizes, and placeholder_of reads a surface's placeholder from the result
 * that call answers.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "server/auth.hpp"
#include "running_server.hpp"
#include "test_services.hpp"
#include "util/utf16.hpp"

namespace veskor::backend::testing {

// A running server with an authenticated client, for tests that anonymize
// documents and restore what comes back.
class RestoreApi : public ::testing::Test {
 protected:
  using Json = nlohmann::json;
  // These two values are both the identity the server is configured with and the headers auth_
  // sends, so the requests match it.
  static constexpr const char* kToken = "restore-token";
  static constexpr const char* kLaunch = "restore-launch";

  // Answers null when no response came. Otherwise it checks the status and parses the body, and a
  // body that is not JSON is returned as a JSON string so error texts stay readable. Every check
  // is a non-fatal EXPECT, so the test goes on after a mismatch.
  Json body_of(const httplib::Result& res, int status) {
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, status) << res->body;
    Json body = Json::parse(res->body, nullptr, false);
    return body.is_discarded() ? Json(res->body) : body;
  }
  Json post(const std::string& path, const Json& body, int status) {
    return body_of(client_.Post(path.c_str(), auth_, body.dump(), "application/json"), status);
  }
  Json put(const std::string& path, const Json& body, int status) {
    return body_of(client_.Put(path.c_str(), auth_, body.dump(), "application/json"), status);
  }
  Json patch(const std::string& path, const Json& body, int status) {
    return body_of(client_.Patch(path.c_str(), auth_, body.dump(), "application/json"), status);
  }
  Json get(const std::string& path, int status) { return body_of(client_.Get(path.c_str(), auth_), status); }
  Json del(const std::string& path, int status) { return body_of(client_.Delete(path.c_str(), auth_), status); }

  Json upload(const std::string& filename, const std::string& bytes, int status = 201,
              const std::string& batch_item_id = "", const std::string& project_id = "default") {
    // The file part is always sent as application/octet-stream; only its name and bytes vary.
    httplib::MultipartFormDataItems items = {{"file", bytes, filename, "application/octet-stream"},
                                             {"project_id", project_id, "", ""}};
    // batch_item_id is sent only when it is non-empty.
    if (!batch_item_id.empty()) items.push_back({"batch_item_id", batch_item_id, "", ""});
    return body_of(client_.Post("/api/documents/upload", auth_, items), status);
  }

  Json restore_text(const std::string& text, int status = 200, const std::string& project_id = "default") {
    return post("/api/anonymization/deanonymize", {{"project_id", project_id}, {"text", text}}, status);
  }

  Json restore_file(const std::string& filename, const std::string& bytes, int status = 200,
                    const std::string& allow_bracketless = "false") {
    // Restoring a file always targets the "default" project; allow_bracketless goes as the given
    // text, "false" unless a test passes another.
    httplib::MultipartFormDataItems items = {{"file", bytes, filename, "application/octet-stream"},
                                             {"project_id", "default", "", ""},
                                             {"allow_bracketless", allow_bracketless, "", ""}};
    return body_of(client_.Post("/api/anonymization/deanonymize-file", auth_, items), status);
  }

  // Marks every occurrence of each surface in the document's text as a
  // detection of its type, then anonymizes; answers the AnonymizationResult.
  Json mark_and_anonymize(const Json& document, const std::vector<std::pair<std::string, std::string>>& surfaces) {
    const std::string id = document["id"];
    const std::string text = document["text"];
    for (const auto& [surface, type] : surfaces) {
      // The search resumes one byte after each hit, so overlapping occurrences are each posted as
      // a detection.
      for (std::size_t at = text.find(surface); at != std::string::npos; at = text.find(surface, at + 1)) {
        // find gives byte offsets, but detections take UTF-16 units. In "Ä Anna", "Anna" starts at
        // byte 3 but at unit 2, because the two-byte "Ä" counts as one unit.
        util::Utf16Offsets units(text);
        const std::size_t start = units.at(at);
        const std::size_t end = units.at(at + surface.size());
        post("/api/documents/" + id + "/detections",
             {{"start", start}, {"end", end}, {"text", surface}, {"pii_type", type}}, 201);
      }
    }
    return post("/api/documents/" + id + "/anonymize", Json::object(), 200);
  }

  // The placeholder the anonymization gave a surface.
  static std::string placeholder_of(const Json& result, const std::string& surface) {
    for (const Json& entry : result["mapping"]) {
      // Entries that carry superseded_by are passed over, so only an entry not superseded answers.
      if (entry["original_text"] == surface && !entry.contains("superseded_by")) return entry["placeholder"];
    }
    // With no match it adds a non-fatal failure and answers an empty string.
    ADD_FAILURE() << "no placeholder for " << surface;
    return {};
  }

  TestServices services_;
  RunningServer server_{services_.server_config(kToken, kLaunch), services_.services()};
  httplib::Client client_ = server_.client();
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

}  // namespace veskor::backend::testing
