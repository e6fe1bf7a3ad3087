/*
 * Points the process's session bus at a socket that does not exist before any test runs, so the
 * LibsecretKeyStore cannot reach the desktop credential store. The test then checks that the
 * security status reports the store as unavailable, that key export and restore answer 503, and
 * that sealing text fails without recording a key check.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "file_environment.hpp"
#include "security/libsecret_key_store.hpp"
#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

namespace veskor::backend {
namespace {

using Json = nlohmann::json;

// Before anything talks to a session bus: point this process at one that
// does not exist, so the desktop credential store cannot be reached.
bool g_session_bus_pointed_away = false;
// Registered through add_file_environment, so SetUp runs before this file's test.
class NoSessionBus : public ::testing::Environment {
 public:
  void SetUp() override {
    // The last argument overwrites any address already set; success is recorded for the test to
    // check.
    g_session_bus_pointed_away = setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/veskor-test-bus", 1) == 0;
  }
};
::testing::Environment* const kNoSessionBusEnvironment =
    veskor::testing::add_file_environment(__FILE__, new NoSessionBus);

constexpr const char* kToken = "unreachable-token";
constexpr const char* kLaunch = "unreachable-launch";

TEST(CredentialStoreUnreachable, StatusSaysSoAndNothingSensitiveIsStored) {
  // If setenv failed, a real session bus might be reached and the results would mean nothing.
  ASSERT_TRUE(g_session_bus_pointed_away);
  testing::TestServices services(std::make_unique<security::LibsecretKeyStore>());
  ServerConfig config;
  config.api_token = kToken;
  config.launch_id = kLaunch;
  config.web_root = services.data_dir();
  testing::RunningServer server(config, services.services());
  auto client = server.client();
  const httplib::Headers auth = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};

  auto status = client.Get("/api/security/status", auth);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->status, 200);
  EXPECT_EQ(Json::parse(status->body), (Json{{"has_key", false},
                                             {"key_recovery_needed", false},
                                             {"credential_store_available", false}}));

  auto exported = client.Get("/api/security/key", auth);
  EXPECT_EQ(exported->status, 503);
  EXPECT_EQ(Json::parse(exported->body)["error_code"], "CREDENTIAL_STORE_UNAVAILABLE");

  // A freshly generated key in base64, so the restore is refused for the store and not for a
  // malformed key.
  const std::string key = security::StorageKey::generate().to_base64();
  auto restored =
      client.Post("/api/security/key", auth, Json{{"key_base64", key}}.dump(), "application/json");
  EXPECT_EQ(restored->status, 503);
  EXPECT_EQ(Json::parse(restored->body)["error_code"], "CREDENTIAL_STORE_UNAVAILABLE");

  // Sensitive text is refused, not written in the clear, and no key check is recorded.
  auto sealed = services.services().storage_key().seal_text("Max Mustermann", "documents.text:1");
  ASSERT_TRUE(std::holds_alternative<security::KeyProblem>(sealed));
  EXPECT_EQ(std::get<security::KeyProblem>(sealed),
            security::KeyProblem::CredentialStoreUnavailable);
  auto session = services.services().database().session();
  // step() returning false means the table holds no row.
  EXPECT_FALSE(session.connection().prepare("SELECT 1 FROM storage_key_check").step());
}

}  // namespace
}  // namespace veskor::backend
