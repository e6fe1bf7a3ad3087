// The four integration commands through the real command table on an
// application without a display: the origin rule before the backend is
// known, the first-run status, the pending intent handed out once, the
// missing extension bundle, and the settings of a recreated main window.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "integration_broker/open_document_intent.hpp"
#include "lib/app_state.hpp"
#include "lib/command_dispatcher.hpp"
#include "lib/managed_origin.hpp"
#include "velta/headless_app.hpp"

namespace veskor {
namespace {

using nlohmann::json;

constexpr const char* kEmbeddedPage = "velta://localhost/index.html";
constexpr const char* kManagedPage = "http://127.0.0.1:4321/";
// The error every integration command answers when the calling page is not on the announced
// origin.
constexpr const char* kRefused = "unmanaged webview origin";

// One answer as the page sees it: the value, or the error text.
struct Got {
  // ok plus the value: a success keeps the answer's JSON, an error its text as a JSON string. The
  // defaulted == and operator<< let EXPECT_EQ compare and print whole answers.
  bool ok = false;
  json value;
  bool operator==(const Got&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Got& g) { return out << (g.ok ? "ok " : "err ") << g.value.dump(); }

class IntegrationCommands : public ::testing::Test {
 protected:
  // This constructor body runs after every member, headless_ included, is built. The origin, host
  // and pending intent are then registered in the same registry headless_ was given.
  IntegrationCommands() {
    registry_->manage(std::make_shared<ManagedOrigin>(origin_));
    registry_->manage(host_);
    registry_->manage(pending_);
  }

  // Runs one call from `page` and answers what the page got (commands on the
  // blocking pool are waited for).
  Got call(const std::string& command, const std::string& page, json args = json::object()) {
    // The promise lives in a shared_ptr because the responder may run on another thread. It can
    // run after call has given up waiting, so it must not point into this frame.
    auto got = std::make_shared<std::promise<Got>>();
    auto future = got->get_future();
    velta::Invoke invoke;
    invoke.command = command;
    invoke.args = std::move(args);
    invoke.window_label = "main";
    invoke.page_url = page;
    invoke.responder = velta::Responder([got](velta::Answer a) {
      got->set_value(a.kind == velta::Answer::Kind::Error ? Got{false, json(a.error)} : Got{true, a.json});
    });
    EXPECT_TRUE(invoke_handler(app_, invoke)) << command;
    // After ten seconds without an answer, "no answer" is returned, so a lost responder fails the
    // comparison instead of hanging the test.
    if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return Got{false, json("no answer")};
    return future.get();
  }

  // Announces the backend with port 4321, the port of kManagedPage. Before this no page is on the
  // managed origin.
  void announce() { *origin_.handle->lock().guard() = ManagedOriginValue{"identity", 4321}; }

  ManagedOrigin origin_;
  std::shared_ptr<IntegrationHost> host_ = std::make_shared<IntegrationHost>();
  std::shared_ptr<PendingIntegrationIntent> pending_ = std::make_shared<PendingIntegrationIntent>();
  // registry_ is declared before headless_, which is initialised from it; members are built in
  // declaration order.
  std::shared_ptr<velta::StateRegistry> registry_ = std::make_shared<velta::StateRegistry>();
  velta::HeadlessApp headless_{registry_};
  velta::AppHandle app_ = headless_.handle();
};

TEST_F(IntegrationCommands, AreRefusedUntilAPageIsOnTheAnnouncedOrigin) {
  const std::vector<std::pair<std::string, json>> commands = {
      {"get_integration_status", json::object()},
      {"set_integration_enabled", json{{"enabled", true}}},
      {"get_integration_intent", json::object()},
      {"install_claude_extension", json::object()},
  };
  // Before the announcement both pages are refused, including the one that will later be managed.
  for (const auto& [command, args] : commands)
    for (const char* page : {kEmbeddedPage, kManagedPage})
      EXPECT_EQ(call(command, page, args), (Got{false, json(kRefused)})) << command << " from " << page;
  announce();
  // After the announcement the embedded page is still refused; only the announced origin may call
  // these commands.
  for (const auto& [command, args] : commands)
    EXPECT_EQ(call(command, kEmbeddedPage, args), (Got{false, json(kRefused)})) << command;
  // Nothing was switched by the refused calls.
  EXPECT_FALSE(host_->enabled.load());
  // The refused enable call also left no token installed.
  EXPECT_FALSE(host_->lock.lock().guard()->token.has_value());
}

TEST_F(IntegrationCommands, AnswerTheFirstRunStatusAndTheMissingBundle) {
  announce();
  // On first run the integration is neither enabled nor running.
  EXPECT_EQ(call("get_integration_status", kManagedPage), (Got{true, json{{"enabled", false}, {"running", false}}}));
  EXPECT_EQ(call("install_claude_extension", kManagedPage),
            (Got{false, json("The Claude Desktop extension bundle is not included in this build.")}));
}

TEST_F(IntegrationCommands, HandOutThePendingIntentOnlyOnce) {
  announce();
  // With nothing pending the intent answers null. A stored intent is answered once, then cleared.
  EXPECT_EQ(call("get_integration_intent", kManagedPage), (Got{true, json(nullptr)}));
  *pending_->lock.lock().guard() = "second";
  EXPECT_EQ(call("get_integration_intent", kManagedPage), (Got{true, json("second")}));
  EXPECT_EQ(call("get_integration_intent", kManagedPage), (Got{true, json(nullptr)}));
}

TEST(RecreatedMainWindow, OpensOnTheBackendOriginOrTheEmbeddedPage) {
  for (const auto& [port, url] : std::vector<std::pair<std::optional<std::uint16_t>, std::string>>{
           {std::uint16_t{4321}, "http://127.0.0.1:4321"}, {std::nullopt, "index.html"}}) {
    // With a port the window loads the backend on loopback; without one, the embedded index page.
    // Every other setting is the same in both cases.
    const velta::WindowConfig config = recreated_main_window(port);
    EXPECT_EQ(config.url, url);
    EXPECT_EQ(config.label, "main");
    EXPECT_EQ(config.title, "Veskor");
    EXPECT_EQ(config.width, 1280);
    EXPECT_EQ(config.height, 800);
    EXPECT_EQ(config.min_width, 1024);
    EXPECT_EQ(config.min_height, 600);
    EXPECT_EQ(config.background_color, (velta::Rgba{10, 10, 10, 255}));
  }
}

}  // namespace
}  // namespace veskor
