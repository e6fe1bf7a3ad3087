// Clipboard, approved links, the log and data folders, confirmation and
// restart.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "desktop_commands/confirmation.hpp"
#include "desktop_commands/recent_files_cleanup.hpp"
#include "desktop_commands/small_services.hpp"
#include "desktop_test_support.hpp"

namespace veskor {
namespace {

using namespace veskor::testing;

const ApprovedLinks kLinks{{"veskor.app", "www.veskor.app", "download.veskor.app"}, "support@veskor.app"};

TEST(ExternalUrlApproved, TrickyUrls) {
  const std::pair<const char*, bool> cases[] = {
      {"https://veskor.app", true},
      {"https://www.veskor.app/docs?a=1#top", true},
      {"https://download.veskor.app/latest", true},
      {"HTTPS://VESKOR.APP/Pricing", true},
      {"https://veskor.app:8443/", true},
      {"https://user:secret@veskor.app/", true},
      // The text the opener gets must be the URL approved: nothing the
      // parser would drop or rewrite, nothing readers disagree on.
      {"  https://veskor.app/\t", false},
      {" https://veskor.app/", false},
      {"https://veskor.app/ ", false},
      {"https://veskor.app/\n", false},
      {"https://veskor.\napp/", false},
      {"https://veskor.app\\@evil.example/", false},
      {"https://evil.example;@veskor.app/", false},
      {"https://veskor.app\t/", false},
      {"https://veskor.app/\r", false},
      {"https://veskor.app/\x7f", false},
      {"https://veskor.app/\xc2\xa0", false},
      {"https://veskor.app/\xe2\x80\xa8", false},
      {"mailto:support@veskor.app\n", false},
      {"https://veskor.app/a;b", true},
      {"https://veskor.app.", false},
      {"https://docs.veskor.app/", false},
      {"https://veskor.app.evil.example/", false},
      {"https://veskor.app@evil.example/", false},
      {"https://evil.example/?https://veskor.app", false},
      {"https://veskor.apps/", false},
      {"https://xn--veskor-bva.app/", false},
      {"http://veskor.app/", false},
      {"ftp://veskor.app/", false},
      {"javascript:alert(1)//https://veskor.app", false},
      {"file:///etc/passwd", false},
      {"//veskor.app/", false},
      {"veskor.app", false},
      {"/relative/path", false},
      {"", false},
      {"mailto:support@veskor.app", true},
      {"mailto:support@veskor.app#section", true},
      {"MAILTO:support@veskor.app", true},
      {"mailto:support@veskor.app?subject=Hi", false},
      {"mailto:support@veskor.app?", false},
      {"mailto://support@veskor.app", false},
      {"mailto:Support@veskor.app", false},
      {"mailto:support%40veskor.app", false},
      {"mailto:other@veskor.app", false},
      {"mailto:support@veskor.app,other@evil.example", false},
  };
  for (const auto& [url, approved] : cases) EXPECT_EQ(external_url_approved(url, kLinks), approved) << url;
}

TEST(ApprovedLinks, BuildSettingsNameTheMakersHostsAndSupport) {
  const auto& links = approved_links();
  ASSERT_EQ(links.web_hosts.size(), 3u);
  for (const auto& host : links.web_hosts) {
    EXPECT_FALSE(host.empty());
    EXPECT_TRUE(external_url_approved("https://" + host + "/", links)) << host;
  }
  EXPECT_TRUE(external_url_approved("mailto:" + links.support_address, links));
}

struct SmallServicesTest : ::testing::Test {
  ManagedOrigin origin = managed_origin_on_8123();
  Services fakes;
  ScratchDir dir;
  DesktopServices services = fakes.bind(dir / "data");
  std::optional<std::string> page = std::string(kManagedPage);
};

TEST_F(SmallServicesTest, EveryCommandRefusesAnUnmanagedPageBeforeItsWork) {
  const std::optional<std::string> pages[] = {std::string(kEmbeddedPage), std::nullopt,
                                              std::string("http://localhost:8123/")};
  for (const auto& p : pages) {
    EXPECT_EQ(error_of(write_clipboard_text(p, origin, std::string(3 * 1024 * 1024, 'x'), services)),
              "unmanaged webview origin");
    EXPECT_EQ(error_of(open_external_url(p, origin, "http://bad", kLinks, services)), "unmanaged webview origin");
    EXPECT_EQ(error_of(open_app_directory(p, origin, "logs", services)), "unmanaged webview origin");
    EXPECT_EQ(error_of(restart_application(p, origin, services)), "unmanaged webview origin");
    EXPECT_EQ(error_of(show_confirmation(p, origin, "", services)), "unmanaged webview origin");
  }
  EXPECT_TRUE(fakes.clipboard.written.empty());
  EXPECT_TRUE(fakes.opener.opened.empty());
  EXPECT_EQ(fakes.restarts, 0);
  EXPECT_TRUE(fakes.dialogs.calls.empty());
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));
}

// After a launch that failed before any origin was stored, the failure screen
// on the embedded page can restart, show the logs and open the support links;
// every other page, and the embedded page once an origin is stored, cannot.
TEST_F(SmallServicesTest, FailureScreenCommandsOnTheEmbeddedPageWhileNoOriginIsStored) {
  const ManagedOrigin unset;
  const std::optional<std::string> embedded = std::string(kEmbeddedPage);
  EXPECT_EQ(restart_application(embedded, unset, services).json, nullptr);
  EXPECT_EQ(fakes.restarts, 1);
  EXPECT_EQ(open_app_directory(embedded, unset, "logs", services).json, (dir / "data" / "logs").string());
  EXPECT_EQ(open_external_url(embedded, unset, "mailto:support@veskor.app", kLinks, services).json, nullptr);
  EXPECT_EQ(fakes.opener.opened.size(), 2u);

  const std::optional<std::string> refused_pages[] = {std::string("http://127.0.0.1:8123/"),
                                                      std::string("https://evil.example/"), std::nullopt};
  for (const auto& p : refused_pages) {
    EXPECT_EQ(error_of(restart_application(p, unset, services)), "unmanaged webview origin");
    EXPECT_EQ(error_of(open_app_directory(p, unset, "logs", services)), "unmanaged webview origin");
    EXPECT_EQ(error_of(open_external_url(p, unset, "https://veskor.app/", kLinks, services)),
              "unmanaged webview origin");
  }
  // The rest stays with the managed page.
  EXPECT_EQ(error_of(open_app_directory(embedded, unset, std::nullopt, services)), "unmanaged webview origin");
  EXPECT_EQ(error_of(write_clipboard_text(embedded, unset, "x", services)), "unmanaged webview origin");
  EXPECT_EQ(error_of(show_confirmation(embedded, unset, "Delete?", services)), "unmanaged webview origin");
  EXPECT_EQ(fakes.restarts, 1);
  EXPECT_EQ(fakes.opener.opened.size(), 2u);
}

TEST_F(SmallServicesTest, ClipboardLimitCountsBytes) {
  std::string at(2097152, 'a');
  std::string multibyte;  // 699,051 three-byte characters: 2,097,153 bytes
  for (int i = 0; i < 699051; ++i) multibyte += "\xE2\x82\xAC";
  const std::pair<std::string, bool> cases[] = {{"", true}, {at, true}, {at + "b", false}, {multibyte, false}};
  for (const auto& [text, written] : cases) {
    auto answer = write_clipboard_text(page, origin, text, services);
    if (written) {
      EXPECT_EQ(answer.json, nullptr);
      EXPECT_EQ(fakes.clipboard.written.back(), text);
    } else {
      EXPECT_EQ(error_of(answer), "clipboard content exceeds the 2 MiB limit");
    }
  }
  EXPECT_EQ(fakes.clipboard.written.size(), 2u);
  fakes.clipboard.succeed = false;
  EXPECT_EQ(error_of(write_clipboard_text(page, origin, "x", services)), "clipboard write failed");
}

TEST_F(SmallServicesTest, ApprovedUrlIsOpenedAsSent) {
  EXPECT_EQ(open_external_url(page, origin, "HTTPS://Veskor.APP/x", kLinks, services).json, nullptr);
  EXPECT_EQ(fakes.opener.opened, (std::vector<std::string>{"HTTPS://Veskor.APP/x"}));
  EXPECT_EQ(error_of(open_external_url(page, origin, " https://veskor.app/", kLinks, services)),
            "external URL is not approved");
  EXPECT_EQ(error_of(open_external_url(page, origin, "https://evil.example/", kLinks, services)),
            "external URL is not approved");
  EXPECT_EQ(fakes.opener.opened.size(), 1u);
  fakes.opener.succeed = false;
  EXPECT_EQ(error_of(open_external_url(page, origin, "https://veskor.app/", kLinks, services)),
            "external URL could not be opened");
}

TEST_F(SmallServicesTest, FoldersAreCreatedAndOpened) {
  auto logs = open_app_directory(page, origin, "logs", services);
  EXPECT_EQ(logs.json, (dir / "data" / "logs").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "logs"));
  std::filesystem::remove(dir / "data" / "logs");
  EXPECT_EQ(open_app_directory(page, origin, "logs", services).json, (dir / "data" / "logs").string());
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "logs")) << "a deleted logs folder comes back";
  EXPECT_EQ(open_app_directory(page, origin, std::nullopt, services).json, (dir / "data").string());
  EXPECT_EQ(fakes.opener.opened, (std::vector<std::string>{(dir / "data" / "logs").string(),
                                                           (dir / "data" / "logs").string(), (dir / "data").string()}));
}

TEST_F(SmallServicesTest, FolderFailures) {
  write_file(dir / "data", "a file where the folder belongs");
  EXPECT_EQ(error_of(open_app_directory(page, origin, "logs", services)), "data directory is unavailable");
  EXPECT_EQ(error_of(open_app_directory(page, origin, std::nullopt, services)), "data directory is unavailable");
  std::filesystem::remove(dir / "data");
  fakes.opener.succeed = false;
  EXPECT_EQ(error_of(open_app_directory(page, origin, "logs", services)), "data directory could not be opened");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "data" / "logs")) << "the created folder stays";
}

TEST_F(SmallServicesTest, ConfirmationMessages) {
  std::string at(16384, 'q');
  std::string three_byte_ok, three_byte_over;
  for (int i = 0; i < 5461; ++i) three_byte_ok += "\xE2\x82\xAC";
  three_byte_over = three_byte_ok + "\xE2\x82\xAC";
  const std::pair<std::string, bool> cases[] = {
      {"", false}, {at, true}, {at + "q", false}, {three_byte_ok, true}, {three_byte_over, false}, {"   ", true},
  };
  for (const auto& [message, shown] : cases) {
    const auto before = fakes.dialogs.messages.size();
    if (shown) fakes.dialogs.script(true);
    auto answer = show_confirmation(page, origin, message, services);
    if (shown) {
      EXPECT_EQ(answer.json, true);
      ASSERT_EQ(fakes.dialogs.messages.size(), before + 1);
      const auto& m = fakes.dialogs.messages.back();
      EXPECT_EQ(m.message, message) << "sent unchanged";
      EXPECT_EQ(m.title, "Veskor");
      EXPECT_EQ(m.kind, velta::MessageKind::Warning);
      EXPECT_EQ(m.buttons, velta::MessageButtons::YesNo);
      EXPECT_FALSE(m.parent_window);
    } else {
      EXPECT_EQ(error_of(answer), "confirmation message is invalid");
      EXPECT_EQ(fakes.dialogs.messages.size(), before);
    }
  }
  fakes.dialogs.script(false);
  EXPECT_EQ(show_confirmation(page, origin, "Delete?", services).json, false);
  fakes.dialogs.script(velta::DialogError("gone"));
  EXPECT_EQ(error_of(show_confirmation(page, origin, "Delete?", services)), "the native confirmation dialog failed");
}

TEST_F(SmallServicesTest, RestartAsksTheApplicationOnce) {
  EXPECT_EQ(restart_application(page, origin, services).json, nullptr);
  EXPECT_EQ(fakes.restarts, 1);
}

// After "delete all data" the page asks the host to take this application's
// entries out of the desktop's recent files.
TEST_F(SmallServicesTest, ForgettingRecentDocuments) {
  int cleaned = 0;
  std::optional<std::string> failure;
  services.forget_recent_files = [&] {
    ++cleaned;
    return failure;
  };
  EXPECT_EQ(error_of(forget_recent_documents(std::string(kEmbeddedPage), origin, services)),
            "unmanaged webview origin");
  EXPECT_EQ(cleaned, 0);
  EXPECT_EQ(forget_recent_documents(page, origin, services).json, nullptr);
  failure = "the list could not be written";
  EXPECT_EQ(error_of(forget_recent_documents(page, origin, services)), "the recent files could not be cleaned");
  EXPECT_EQ(cleaned, 2);
  services.forget_recent_files = nullptr;
  EXPECT_EQ(error_of(forget_recent_documents(page, origin, services)), "the recent files could not be cleaned");
}

}  // namespace
}  // namespace veskor
