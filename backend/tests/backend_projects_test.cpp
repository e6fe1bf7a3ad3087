/*
 * Tests project names, the project store and the HTTP project API at three levels.
 * check_project_name is called directly on JSON values; ProjectStore is exercised over a
 * TestServices instance, including a second Services opened on the same data directory; and the
 * ProjectsApi fixture runs a server whose requests carry a token and a launch id header. The API
 * tests check status codes, response bodies and error_code values, and that refused requests leave
 * the list at the default project only.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "projects/project_store.hpp"
#include "security/secret_box.hpp"
#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

namespace veskor::backend::projects {
namespace {

using Json = nlohmann::json;

// Keeps list order, so the comparisons below check order as well as membership.
std::vector<std::string> ids_of(const std::vector<Project>& list) {
  std::vector<std::string> ids;
  for (const auto& p : list) ids.push_back(p.id);
  return ids;
}

TEST(ProjectNames, TrimmedNonEmptyAndBounded) {
  // Each case pairs a JSON input with the expected trimmed name, or nullopt for a refusal: ASCII
  // blanks, the ideographic space and the no-break space are trimmed, 200 characters pass, 201 do
  // not, and empty, blank, null and numeric values are refused.
  const std::vector<std::pair<Json, std::optional<std::string>>> cases = {
      {"Akte M\u00fcller", "Akte M\u00fcller"},
      {"  Case 12 \n", "Case 12"},
      {"\u3000x\u00a0", "x"},
      {std::string(200, 'a'), std::string(200, 'a')},
      {std::string(201, 'a'), std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {nullptr, std::nullopt},
      {42, std::nullopt},
  };
  for (const auto& [value, expected] : cases) {
    const NameCheck check = check_project_name(value);
    EXPECT_EQ(check.name, expected) << value.dump();
    // An error text is present exactly when no name is returned.
    EXPECT_EQ(check.error.empty(), expected.has_value()) << value.dump();
  }
  // 200 characters of two bytes each are still 200 characters.
  std::string umlauts;
  // 200 copies of a two-byte character make 400 bytes, which must still pass, so the limit counts
  // characters and not bytes.
  for (int i = 0; i < 200; ++i) umlauts += "\u00fc";
  EXPECT_TRUE(check_project_name(umlauts).name);
  EXPECT_FALSE(check_project_name(umlauts + "\u00fc").name);
}

class ProjectStoreTest : public ::testing::Test {
 protected:
  testing::TestServices services_;
  // Initialised from services_, which is declared first and so is built first; swapping the two
  // members would bind to an unbuilt object.
  ProjectStore& store_ = services_.services().projects();
};

TEST_F(ProjectStoreTest, DefaultExistsFirstAndCannotBeDeleted) {
  const auto list = store_.list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].id, kDefaultProjectId);
  EXPECT_EQ(list[0].name, kDefaultProjectName);
  // The default project is refused with Protected and stays in the list.
  EXPECT_EQ(store_.remove(kDefaultProjectId), ProjectStore::Removal::Protected);
  EXPECT_EQ(ids_of(store_.list()), std::vector<std::string>{kDefaultProjectId});
}

TEST_F(ProjectStoreTest, CreateRenameDeleteKeepCreationOrder) {
  const Project a = store_.create("Alpha");
  const Project b = store_.create("Beta");
  const Project c = store_.create("Alpha");  // names need not be unique
  EXPECT_NE(a.id, b.id);
  EXPECT_NE(a.id, c.id);
  // New ids are 36 characters long.
  EXPECT_EQ(a.id.size(), 36u);
  // The default comes first, the rest follow in creation order, and duplicate names get distinct
  // ids.
  EXPECT_EQ(ids_of(store_.list()), (std::vector<std::string>{kDefaultProjectId, a.id, b.id, c.id}));

  auto renamed = store_.rename(b.id, "Beta 2");
  ASSERT_TRUE(renamed);
  EXPECT_EQ(renamed->name, "Beta 2");
  EXPECT_EQ(store_.get(b.id)->name, "Beta 2");
  ASSERT_TRUE(store_.rename(kDefaultProjectId, "Allgemein"));
  EXPECT_EQ(store_.get(kDefaultProjectId)->name, "Allgemein");
  // Renaming an unknown id returns an empty result.
  EXPECT_FALSE(store_.rename("no-such-id", "x"));

  EXPECT_EQ(store_.remove(a.id), ProjectStore::Removal::Removed);
  // A second removal of the same id reports NotFound.
  EXPECT_EQ(store_.remove(a.id), ProjectStore::Removal::NotFound);
  EXPECT_FALSE(store_.get(a.id));
  EXPECT_EQ(ids_of(store_.list()), (std::vector<std::string>{kDefaultProjectId, b.id, c.id}));
}

TEST_F(ProjectStoreTest, DefaultIsPutBackWhenItWentMissing) {
  {
    auto session = services_.services().database().session();
    // The default row is deleted by raw SQL; the session's scope ends before the store is read.
    session.connection().execute_fixed("DELETE FROM projects WHERE id = 'default'");
  }
  // The running store does not put the default back; that happens only when services start.
  EXPECT_TRUE(store_.list().empty());
  // A second Services over the same data directory with a fresh MemoryKeyStore stands for the next
  // start.
  Services reopened(ServiceOptions{services_.data_dir(),
                                   std::make_unique<testing::MemoryKeyStore>(),
                                   testing::test_machine_facts()});
  EXPECT_EQ(ids_of(reopened.projects().list()), std::vector<std::string>{kDefaultProjectId});
}

constexpr const char* kToken = "projects-token";
constexpr const char* kLaunch = "projects-launch";

class ProjectsApi : public ::testing::Test {
 protected:
  ServerConfig config() const { return services_.server_config(kToken, kLaunch); }
  // Checks the status and parses the body; with no response it returns JSON null, so later lookups
  // on it fail the test instead of crashing.
  Json body_of(const httplib::Result& res, int status) {
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, status) << res->body;
    return Json::parse(res->body);
  }

  testing::TestServices services_;
  // Members are built in declaration order: services_ first, then the server over them, then a
  // client for that server.
  testing::RunningServer server_{config(), services_.services()};
  httplib::Client client_ = server_.client();
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

TEST_F(ProjectsApi, ListCreateGetRenameDelete) {
  const Json initial = body_of(client_.Get("/api/projects", auth_), 200);
  ASSERT_EQ(initial.size(), 1u);
  // The default project in its full JSON form, with no documents and no mapping.
  EXPECT_EQ(initial[0], (Json{{"id", "default"},
                              {"name", "Default Project"},
                              {"document_count", 0},
                              {"has_mapping", false},
                              {"mapping_destroyed_at", nullptr}}));

  // The name is trimmed on creation and the response is 201.
  const Json created = body_of(
      client_.Post("/api/projects", auth_, R"({"name":"  Akte Weber "})", "application/json"), 201);
  EXPECT_EQ(created["name"], "Akte Weber");
  EXPECT_EQ(created["document_count"], 0);
  const std::string id = created["id"];
  // Fetching by id returns the same object that creation returned.
  EXPECT_EQ(body_of(client_.Get(("/api/projects/" + id).c_str(), auth_), 200), created);

  const Json renamed = body_of(client_.Patch(("/api/projects/" + id).c_str(), auth_,
                                             R"({"name":"Akte Weber II"})", "application/json"),
                               200);
  EXPECT_EQ(renamed["name"], "Akte Weber II");
  EXPECT_EQ(renamed["id"], id);

  const Json list = body_of(client_.Get("/api/projects", auth_), 200);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["id"], "default");
  EXPECT_EQ(list[1], renamed);

  // A new project lists its documents as an empty array.
  EXPECT_EQ(body_of(client_.Get(("/api/projects/" + id + "/documents").c_str(), auth_), 200),
            Json::array());

  const Json deleted = body_of(client_.Delete(("/api/projects/" + id).c_str(), auth_), 200);
  EXPECT_TRUE(deleted.is_object());
  EXPECT_EQ(body_of(client_.Get(("/api/projects/" + id).c_str(), auth_), 404)["error_code"],
            "PROJECT_NOT_FOUND");
  EXPECT_EQ(body_of(client_.Get("/api/projects", auth_), 200).size(), 1u);
}

TEST_F(ProjectsApi, RefusalsCarryTheirCodes) {
  struct Case {
    std::string method, path, body;
    int status;
    std::string code;
  };
  const std::vector<Case> cases = {
      {"DELETE", "/api/projects/default", "", 409, "PROJECT_PROTECTED"},
      {"DELETE", "/api/projects/nope", "", 404, "PROJECT_NOT_FOUND"},
      {"GET", "/api/projects/nope", "", 404, "PROJECT_NOT_FOUND"},
      {"GET", "/api/projects/nope/documents", "", 404, "PROJECT_NOT_FOUND"},
      {"PATCH", "/api/projects/nope", R"({"name":"x"})", 404, "PROJECT_NOT_FOUND"},
      {"PATCH", "/api/projects/default", R"({"name":"   "})", 400, "INVALID_PROJECT_NAME"},
      {"POST", "/api/projects", R"({"name":""})", 400, "INVALID_PROJECT_NAME"},
      {"POST", "/api/projects", R"({"title":"x"})", 400, "INVALID_PROJECT_NAME"},
      {"POST", "/api/projects", R"({"name":7})", 400, "INVALID_PROJECT_NAME"},
      {"POST", "/api/projects", "[]", 400, "INVALID_REQUEST_BODY"},
      {"POST", "/api/projects", "name=x", 400, "INVALID_REQUEST_BODY"},
  };
  for (const auto& c : cases) {
    // Any method other than GET, DELETE and PATCH is sent as a POST with a JSON content type.
    httplib::Result res = c.method == "GET"      ? client_.Get(c.path.c_str(), auth_)
                          : c.method == "DELETE" ? client_.Delete(c.path.c_str(), auth_)
                          : c.method == "PATCH"
                              ? client_.Patch(c.path.c_str(), auth_, c.body, "application/json")
                              : client_.Post(c.path.c_str(), auth_, c.body, "application/json");
    const Json body = body_of(res, c.status);
    EXPECT_EQ(body["error_code"], c.code) << c.method << " " << c.path << " " << c.body;
  }
  // None of the refused requests may have created a project.
  EXPECT_EQ(body_of(client_.Get("/api/projects", auth_), 200).size(), 1u) << "nothing was created";
}

TEST_F(ProjectsApi, DocumentListWaitsForKeyRecovery) {
  // Data sealed with one key; then the credential store loses it.
  auto& keys = services_.services().storage_key();
  // Sealing text with the storage key must succeed, so stored data now depends on that key.
  ASSERT_TRUE(std::holds_alternative<security::Sealed>(keys.seal_text("Max Mustermann", "test:1")));
  // Dropping the credential store's entry makes the key unavailable from here on.
  services_.memory_key_store().entry.reset();
  // The document list answers 409 with KEY_RECOVERY_REQUIRED, while the project list below still
  // answers 200.
  const Json refused = body_of(client_.Get("/api/projects/default/documents", auth_), 409);
  EXPECT_EQ(refused["error_code"], "KEY_RECOVERY_REQUIRED");
  EXPECT_EQ(body_of(client_.Get("/api/projects", auth_), 200).size(), 1u)
      << "the project list still answers";
}

}  // namespace
}  // namespace veskor::backend::projects
