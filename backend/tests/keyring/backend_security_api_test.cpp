/*
 * Drives the security endpoints of a running server whose key store is the real libsecret keyring.
 * Every test starts with the keyring entry cleared. Every request carries the token and launch-id
 * headers that the server was configured with. The tests cover three things: status and key
 * export, restoring a key from a backup with input checks, and a lost key. A lost key is shown by
 * clearing the keyring while sealed data remains; the server then reports it, blocks other routes
 * with 409, and accepts only the matching backup.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "security/libsecret_key_store.hpp"
#include "server/auth.hpp"
#include "support/running_server.hpp"
#include "support/test_services.hpp"

namespace veskor::backend {
namespace {

using Json = nlohmann::json;

// kToken and kLaunch go into the server config and, through auth_, into every request, so they
// must match for calls to pass.
constexpr const char* kToken = "security-token";
constexpr const char* kLaunch = "security-launch";

// SetUp uses this for a clean start. LostKeyIsReported... uses it to lose a key that sealed data
// still depends on.
void clear_keyring_entry() {
  GError* error = nullptr;
  secret_password_clear_sync(&security::storage_key_schema(), nullptr, &error, "service",
                             security::kKeyService, "account", security::kKeyAccount, nullptr);
  ASSERT_EQ(error, nullptr) << error->message;
}

// The security endpoints over the desktop credential store of the private
// session that with_keyring.sh provides.
class SecurityApi : public ::testing::Test {
 protected:
  void SetUp() override { clear_keyring_entry(); }

  ServerConfig config() const { return services_.server_config(kToken, kLaunch); }
  // Returns null Json when there is no response. Otherwise it checks the status and parses the
  // body, and Json::parse throws if the body is not JSON.
  Json call(const httplib::Result& res, int status) {
    EXPECT_TRUE(res);
    if (!res) return nullptr;
    EXPECT_EQ(res->status, status) << res->body;
    return Json::parse(res->body);
  }
  Json status() { return call(client_.Get("/api/security/status", auth_), 200); }
  httplib::Result post_key(const std::string& body) {
    return client_.Post("/api/security/key", auth_, body, "application/json");
  }

  // Members are built in declaration order. So services_ must precede server_, which takes
  // services_.services(), and server_ must precede client_.
  testing::TestServices services_{std::make_unique<security::LibsecretKeyStore>()};
  testing::RunningServer server_{config(), services_.services()};
  httplib::Client client_ = server_.client();
  httplib::Headers auth_ = {{kTokenHeader, kToken}, {kLaunchIdHeader, kLaunch}};
};

// An empty store reports has_key false, yet GET /api/security/key still answers 200 and has_key is
// true afterwards, so the first export creates the key. 44 characters is the padded base64 of 32
// bytes (ceil(32/3)*4 = 44). The response holds only key_base64, and a second export returns the
// same key.
TEST_F(SecurityApi, StatusWithoutAndWithAKey) {
  EXPECT_EQ(status(), (Json{{"has_key", false},
                            {"key_recovery_needed", false},
                            {"credential_store_available", true}}));

  const Json exported = call(client_.Get("/api/security/key", auth_), 200);
  const std::string key = exported["key_base64"];
  EXPECT_EQ(key.size(), 44u);
  EXPECT_EQ(exported.size(), 1u);
  EXPECT_EQ(status(), (Json{{"has_key", true},
                            {"key_recovery_needed", false},
                            {"credential_store_available", true}}));
  EXPECT_EQ(call(client_.Get("/api/security/key", auth_), 200)["key_base64"], key);
}

TEST_F(SecurityApi, RestoringAKey) {
  const std::string backup = security::StorageKey::generate().to_base64();
  // The backup is sent with a trailing newline, yet the export afterwards equals the bare backup,
  // so surrounding whitespace is dropped on restore.
  const Json restored = call(post_key(Json{{"key_base64", backup + "\n"}}.dump()), 200);
  EXPECT_TRUE(restored.is_object());
  EXPECT_EQ(status()["has_key"], true);
  EXPECT_EQ(call(client_.Get("/api/security/key", auth_), 200)["key_base64"], backup);

  struct Case {
    std::string body;
    std::string code;
  };
  // A body that is not a JSON object gives INVALID_REQUEST_BODY. A bad, empty, non-string or
  // missing key_base64 gives INVALID_ENCRYPTION_KEY.
  for (const Case& c :
       std::vector<Case>{{R"({"key_base64":"not a key"})", "INVALID_ENCRYPTION_KEY"},
                         {R"({"key_base64":""})", "INVALID_ENCRYPTION_KEY"},
                         {R"({"key_base64":42})", "INVALID_ENCRYPTION_KEY"},
                         {R"({"key":"x"})", "INVALID_ENCRYPTION_KEY"},
                         {R"("x")", "INVALID_REQUEST_BODY"}}) {
    EXPECT_EQ(call(post_key(c.body), 400)["error_code"], c.code) << c.body;
  }
  EXPECT_EQ(call(client_.Get("/api/security/key", auth_), 200)["key_base64"], backup)
      << "refused restores changed nothing";
}

// The text is sealed before the key is exported, so data under that key exists when the keyring
// entry is cleared. That existing data is what turns a missing key into key_recovery_needed.
TEST_F(SecurityApi, LostKeyIsReportedAndOnlyTheMatchingBackupRestoresIt) {
  auto& keys = services_.services().storage_key();
  // The same second argument is passed to open_text at the end.
  auto sealed = keys.seal_text("Max Mustermann", "documents.text:1");
  ASSERT_TRUE(std::holds_alternative<security::Sealed>(sealed));
  const std::string key = call(client_.Get("/api/security/key", auth_), 200)["key_base64"];

  clear_keyring_entry();  // a new machine, or a reinstalled system
  EXPECT_EQ(status(), (Json{{"has_key", false},
                            {"key_recovery_needed", true},
                            {"credential_store_available", true}}));
  EXPECT_EQ(call(client_.Get("/api/security/key", auth_), 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");
  // Document routes are blocked as well, not only the key route.
  EXPECT_EQ(call(client_.Get("/api/projects/default/documents", auth_), 409)["error_code"],
            "KEY_RECOVERY_REQUIRED");

  const std::string other = security::StorageKey::generate().to_base64();
  // A valid but different key gives 409 KEY_MISMATCH, and has_key stays false.
  EXPECT_EQ(call(post_key(Json{{"key_base64", other}}.dump()), 409)["error_code"], "KEY_MISMATCH");
  EXPECT_EQ(status()["has_key"], false) << "a mismatching key is not stored";

  call(post_key(Json{{"key_base64", key}}.dump()), 200);
  EXPECT_EQ(status(), (Json{{"has_key", true},
                            {"key_recovery_needed", false},
                            {"credential_store_available", true}}));
  // Opening the earlier sealed text proves that the restored key is the original one.
  auto opened = keys.open_text(std::get<security::Sealed>(sealed), "documents.text:1");
  ASSERT_TRUE(std::holds_alternative<std::string>(opened));
  EXPECT_EQ(std::get<std::string>(opened), "Max Mustermann");
}

}  // namespace
}  // namespace veskor::backend
