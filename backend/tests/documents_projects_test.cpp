/*
 * Tests how documents belong to projects: per-project lists ordered newest first, the
 * document_count reported by the project endpoints, and deleting a project, which removes its
 * documents together with their detections. The fixture helpers create projects, paste into a
 * chosen project, and read back counts and listed ids.
 */
#include <gtest/gtest.h>

#include <regex>

#include "detection/detection.hpp"
#include "support/documents_api.hpp"

namespace veskor::backend::documents {
namespace {

using Json = nlohmann::json;

class ProjectDocuments : public testing::DocumentsApi {
 protected:
  std::string create_project(const std::string& name) {
    return body_of(post("/api/projects", {{"name", name}}), 201)["id"];
  }
  std::string paste_into(const std::string& project_id, const std::string& text) {
    return body_of(post("/api/documents/paste", {{"text", text}, {"project_id", project_id}}),
                   201)["id"];
  }
  std::int64_t count_of(const std::string& project_id) {
    // Reads document_count from the project endpoint, not by counting list entries, so the count
    // and the list are checked separately.
    return body_of(get("/api/projects/" + project_id), 200)["document_count"];
  }
  std::vector<std::string> listed(const std::string& project_id) {
    std::vector<std::string> ids;
    for (const Json& s : body_of(get("/api/projects/" + project_id + "/documents"), 200)) {
      ids.push_back(s["id"]);
    }
    return ids;
  }
};

// The sample letter is stored after the first paste, so it heads the list. List entries are
// summaries without the text, and default's count of 1 shows that the paste into default is not
// counted for the new project.
TEST_F(ProjectDocuments, ListsSummariesNewestFirstAndCountsThem) {
  const std::string akte = create_project("Akte Becker");
  const std::string first = paste_into(akte, "Erster Brief");
  const std::string second =
      body_of(post("/api/documents/sample", {{"lang", "de"}, {"project_id", akte}}), 201)["id"];
  const std::string elsewhere = paste_into("default", "Anderswo");

  const Json list = body_of(get("/api/projects/" + akte + "/documents"), 200);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], second);
  EXPECT_EQ(list[1]["id"], first);
  const Json summary = list[1];
  EXPECT_EQ(summary["filename"], "pasted-text.txt");
  EXPECT_EQ(summary["mime_type"], "text/plain");
  EXPECT_EQ(summary["status"], "uploaded");
  // ISO 8601 in UTC, such as 2026-12-14T18:30:00Z.
  EXPECT_TRUE(std::regex_match(summary["created_at"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")))
      << summary["created_at"];
  EXPECT_FALSE(summary.contains("text"));

  EXPECT_EQ(count_of(akte), 2);
  EXPECT_EQ(count_of("default"), 1);
  const Json projects = body_of(get("/api/projects"), 200);
  // Here /api/projects lists default first and the new project second.
  EXPECT_EQ(projects[0]["document_count"], 1);
  EXPECT_EQ(projects[1]["document_count"], 2);
  EXPECT_EQ(listed("default"), std::vector<std::string>{elsewhere});

  // Deleting one document lowers the project's count and removes it from the list at once.
  body_of(del("/api/documents/" + first), 200);
  EXPECT_EQ(count_of(akte), 1);
  EXPECT_EQ(listed(akte), std::vector<std::string>{second});
  EXPECT_EQ(body_of(get("/api/projects/nope/documents"), 404)["error_code"], "PROJECT_NOT_FOUND");
}

TEST_F(ProjectDocuments, DeletingAProjectDeletesItsDocumentsAndDetections) {
  const std::string akte = create_project("Akte Weber");
  const Json uploaded = body_of(upload("weber.txt", "text/plain", "Jonas Weber", akte), 201);
  EXPECT_EQ(uploaded["project_id"], akte);
  const std::string doc = uploaded["id"];
  const std::string kept = paste_into("default", "Jonas Weber");
  // The detection covers all 11 characters of "Jonas Weber" and is written straight through the
  // service, so both documents carry one detection without the API.
  detection::Detection d;
  d.end = d.original_end = 11;
  d.text = "Jonas Weber";
  d.pii_type = "PERSON";
  d.source = "pattern";
  ASSERT_TRUE(services_.services().detections().replace_all(doc, {d}));
  ASSERT_TRUE(services_.services().detections().replace_all(kept, {d}));

  // Only the deleted project's document and detections disappear; the default project's document
  // and its single detection remain.
  body_of(del("/api/projects/" + akte), 200);
  EXPECT_EQ(body_of(get("/api/documents/" + doc), 404)["error_code"], "DOCUMENT_NOT_FOUND");
  EXPECT_TRUE(services_.services().detections().list(doc).empty());
  EXPECT_EQ(services_.services().detections().list(kept).size(), 1u);
  EXPECT_EQ(listed("default"), std::vector<std::string>{kept});
}

}  // namespace
}  // namespace veskor::backend::documents
