// The discovery file's bytes and how it is put in place, and switching the
// integration on and off with the outside steps replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "host_log_dir.hpp"
#include "integration_broker/discovery_file.hpp"
#include "integration_broker/integration_switch.hpp"
#include "integration_broker/token_handover.hpp"

namespace veskor {
namespace {

::testing::Environment* const kHostLogDir = testing::add_file_environment(__FILE__, new testing::HostLogDir);

namespace fs = std::filesystem;

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/veskor-discovery-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static unsigned mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0);
    return info.st_mode & 07777;
  }

  fs::path dir_;
};

const DiscoveryFile kFile{"1.0.10", 41234, 45678, "0f8e4c1a-6d2b-4e7f-9a3c-5b1d2e3f4a5b"};
const std::string kText =
    "{\n"
    "  \"version\": 1,\n"
    "  \"app_version\": \"1.0.10\",\n"
    "  \"backend_port\": 41234,\n"
    "  \"broker_port\": 45678,\n"
    "  \"token\": \"0f8e4c1a-6d2b-4e7f-9a3c-5b1d2e3f4a5b\"\n"
    "}";

TEST_F(ScratchDir, DiscoveryFileHasSevenLinesAndOwnerOnlyBitsWhateverWasThere) {
  EXPECT_EQ(discovery_file_text(kFile), kText);
  EXPECT_EQ(std::count(kText.begin(), kText.end(), '\n'), 6);

  const fs::path target = dir_ / "integration.json";
  const fs::path elsewhere = dir_ / "elsewhere.txt";
  struct Case {
    const char* what;
    std::function<void()> before;
  };
  const std::vector<Case> cases = {
      {"no file", [] {}},
      {"a 0644 file with other content",
       [&] {
         std::ofstream(target) << "old content that is longer than the new file would be, by quite a lot"
                               << std::string(400, 'x');
         ::chmod(target.c_str(), 0644);
       }},
      {"a symbolic link to another file",
       [&] {
         std::ofstream(elsewhere) << "keep";
         ::chmod(elsewhere.c_str(), 0644);
         fs::create_symlink(elsewhere, target);
       }},
  };
  for (const auto& c : cases) {
    std::error_code ignored;
    fs::remove(target, ignored);
    c.before();
    ASSERT_EQ(publish_discovery_file(dir_, kText), std::nullopt) << c.what;
    EXPECT_FALSE(fs::is_symlink(target)) << c.what;
    EXPECT_EQ(read(target), kText) << c.what;
    EXPECT_EQ(mode(target), 0600u) << c.what;
  }
  EXPECT_EQ(read(elsewhere), "keep");
  EXPECT_EQ(mode(elsewhere), 0644u);
  // Nothing but the file and the link's old target is left behind.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST_F(ScratchDir, DiscoveryFileCreatesTheDataDirectoryAndReportsAFailedWrite) {
  const fs::path nested = dir_ / "a" / "b";
  ASSERT_EQ(publish_discovery_file(nested, kText), std::nullopt);
  EXPECT_EQ(read(nested / "integration.json"), kText);

  // A name that cannot be replaced leaves no half-written file behind.
  const fs::path blocked = dir_ / "blocked";
  fs::create_directories(blocked / "integration.json" / "inside");
  const auto refused = publish_discovery_file(blocked, kText);
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->starts_with("could not write the discovery file: ")) << *refused;
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(blocked)) ++entries;
  EXPECT_EQ(entries, 1u);

  // A directory that cannot be written keeps its old file whole.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
  ::chmod(nested.c_str(), 0500);
  const auto error = publish_discovery_file(nested, "{}");
  ::chmod(nested.c_str(), 0700);
  ASSERT_TRUE(error);
  EXPECT_TRUE(error->starts_with("could not write the discovery file: ")) << *error;
  EXPECT_EQ(read(nested / "integration.json"), kText);
}

TEST(TokenHandover, BodiesAndReasonPhrases) {
  EXPECT_EQ(token_handover_body(std::string("abc")), R"({"token":"abc"})");
  EXPECT_EQ(token_handover_body(std::nullopt), R"({"token":null})");
  EXPECT_EQ(status_with_reason(403), "403 Forbidden");
  EXPECT_EQ(status_with_reason(599), "599 <unknown status code>");
  // Nobody listens on port 1.
  EXPECT_EQ(post_integration_token(1, "api", "launch", std::nullopt),
            "The backend could not be reached to update the integration token.");
}

// Steps that record what a switch did; each can be made to fail.
struct FakeSteps {
  std::vector<std::string> calls;
  std::optional<std::string> send_error, discovery_error, save_error;
  std::optional<std::string> backend_token;
  int tokens_made = 0;
  bool discovery_present = false;

  IntegrationSwitchSteps steps() {
    IntegrationSwitchSteps s;
    s.start_broker = [this]() -> BrokerStart {
      calls.push_back("start");
      return std::uint16_t{45678};
    };
    s.new_token = [this] { return "token-" + std::to_string(++tokens_made); };
    s.send_token = [this](const std::optional<std::string>& token) {
      calls.push_back("send " + token.value_or("null"));
      if (token && send_error) return send_error;
      backend_token = token;
      return std::optional<std::string>();
    };
    s.write_discovery_file = [this] {
      calls.push_back("write");
      if (!discovery_error) discovery_present = true;
      return discovery_error;
    };
    s.remove_discovery_file = [this] {
      calls.push_back("remove");
      discovery_present = false;
    };
    s.save_setting = [this](bool on) {
      calls.push_back(on ? "save true" : "save false");
      return save_error;
    };
    s.log = [this](const std::string& line) { calls.push_back("log " + line); };
    return s;
  }
};

// The broker counts as running once a server is recorded.
void record_server(IntegrationHost& host) {
  host.lock.lock().guard()->server = std::shared_ptr<BrokerServer>(reinterpret_cast<BrokerServer*>(1), [](auto*) {});
}

TEST(IntegrationSwitch, SwitchingOnTwiceMakesTwoTokensAndOffClearsEverything) {
  IntegrationHost host;
  record_server(host);
  FakeSteps fake;
  auto on = set_integration_enabled(host, true, fake.steps());
  ASSERT_TRUE(std::holds_alternative<IntegrationStatus>(on));
  EXPECT_EQ(integration_status_json(std::get<IntegrationStatus>(on)), R"({"enabled":true,"running":true})");
  EXPECT_EQ(integration_token(host), "token-1");
  (void)set_integration_enabled(host, true, fake.steps());
  EXPECT_EQ(integration_token(host), "token-2");
  EXPECT_EQ(fake.backend_token, "token-2");

  fake.calls.clear();
  auto off = set_integration_enabled(host, false, fake.steps());
  ASSERT_TRUE(std::holds_alternative<IntegrationStatus>(off));
  EXPECT_EQ(integration_status_json(std::get<IntegrationStatus>(off)), R"({"enabled":false,"running":false})");
  EXPECT_EQ(integration_token(host), std::nullopt);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"remove", "send null", "save false"}));
}

TEST(IntegrationSwitch, AFailedSwitchOnLeavesNothingLive) {
  struct Case {
    const char* what;
    std::optional<std::string> send_error, discovery_error, save_error;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"hand-over", "The backend could not be reached to update the integration token.", {}, {},
       "The backend could not be reached to update the integration token."},
      {"discovery file", {}, "could not write the discovery file: Permission denied", {},
       "could not write the discovery file: Permission denied"},
      {"credential store", {}, {}, "OS credential store error: no secret service",
       "OS credential store error: no secret service"},
  };
  for (const auto& c : cases) {
    IntegrationHost host;
    record_server(host);
    FakeSteps fake;
    fake.send_error = c.send_error;
    fake.discovery_error = c.discovery_error;
    fake.save_error = c.save_error;
    auto outcome = set_integration_enabled(host, true, fake.steps());
    ASSERT_TRUE(std::holds_alternative<std::string>(outcome)) << c.what;
    EXPECT_EQ(std::get<std::string>(outcome), c.answer) << c.what;
    EXPECT_EQ(integration_token(host), std::nullopt) << c.what;
    EXPECT_EQ(fake.backend_token, std::nullopt) << c.what;
    EXPECT_FALSE(fake.discovery_present) << c.what;
    EXPECT_EQ(integration_status_json(current_integration_status(host)), R"({"enabled":false,"running":false})")
        << c.what;
  }
}

TEST(IntegrationSwitch, SwitchingOffGoesOnWhenTheBackendCannotBeReached) {
  IntegrationHost host;
  host.enabled = true;
  host.lock.lock().guard()->token = "token";
  FakeSteps fake;
  IntegrationSwitchSteps steps = fake.steps();
  steps.send_token = [](const std::optional<std::string>&) {
    return std::optional<std::string>("The backend could not be reached to update the integration token.");
  };
  auto off = set_integration_enabled(host, false, steps);
  ASSERT_TRUE(std::holds_alternative<IntegrationStatus>(off));
  EXPECT_FALSE(std::get<IntegrationStatus>(off).enabled);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{
                            "remove",
                            "log Integration disarm request failed: The backend could not be reached to update the "
                            "integration token.",
                            "save false"}));
}

TEST(IntegrationSwitch, AFailedBrokerStartChangesNothing) {
  IntegrationHost host;
  FakeSteps fake;
  IntegrationSwitchSteps steps = fake.steps();
  steps.start_broker = [] { return BrokerStart(std::string("the integration broker could not bind: x")); };
  auto outcome = set_integration_enabled(host, true, steps);
  ASSERT_TRUE(std::holds_alternative<std::string>(outcome));
  EXPECT_EQ(std::get<std::string>(outcome), "the integration broker could not bind: x");
  EXPECT_EQ(fake.tokens_made, 0);
}

}  // namespace
}  // namespace veskor
