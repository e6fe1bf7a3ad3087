// The update commands: the plain update check against a local server (one
// table of manifests, languages and failures), the progress rule, and the
// native check and install over the updater plug-in against a local TLS
// server with packages signed by the minisign tool.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <mutex>

#include "host_log_dir.hpp"
#include "lib/command_dispatcher.hpp"
#include "lib/update/native_update.hpp"
#include "lib/update/update_check.hpp"
#include "support/update_fixtures.hpp"
#include "velta/headless_app.hpp"

namespace veskor {
namespace {

::testing::Environment* const kHostLogDir = testing::add_file_environment(__FILE__, new testing::HostLogDir);

using nlohmann::json;
using namespace update_fixtures;
using veskor::testing::HostLogDir;

// Must match the port in kManagedPage, because the origin stored in the fixtures is ("launch",
// kPort) and only pages at that port count as managed.
constexpr std::uint16_t kPort = 4321;
constexpr const char* kManagedPage = "http://127.0.0.1:4321/";

void clear_proxy_environment() {
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) ::unsetenv(name);
}

// A listener that accepts connections and never answers.
class SilentListener {
 public:
  // Binding port 0 on loopback lets the kernel pick a free port, which getsockname then reads
  // back.
  SilentListener() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // listen with a backlog lets the kernel complete client connections without any accept, so a
    // client connects and then waits for a reply until its own timeout; any failed step throws.
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), len) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
      throw std::runtime_error("silent listener");
    port_ = ntohs(addr.sin_port);
  }
  ~SilentListener() { ::close(fd_); }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/version.json"; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

// A manifest is offered only as an object with a string version; a missing url becomes the
// download page, an empty url is kept, and non-string notes become null. A language starting with
// lowercase de (de, de-DE, de_AT, deu) picks notes_de with no fallback to notes, while DE, d or no
// language pick notes.
TEST(UpdateCheck, ManifestsLanguagesAndFailures) {
  clear_proxy_environment();
  LocalServer server;
  // The body and type are captured by value, because the handler runs on server threads after this
  // lambda has returned.
  auto serve = [&](const std::string& path, const std::string& body, const char* type = "application/json") {
    server.routes().Get(path, [body, type](const httplib::Request&, httplib::Response& res) { res.set_content(body, type); });
  };
  serve("/number", R"({"version": 1.2, "url": "https://veskor.app/x"})");
  serve("/no-url", R"({"version": "1.0.11", "notes": "Fixes"})");
  serve("/empty-url", R"({"version": "1.0.11", "url": "", "notes": 5})");
  serve("/both", R"({"version": "1.0.11", "url": "https://veskor.app/d", "notes": "Fixes", "notes_de": "Korrekturen"})");
  serve("/de-only", R"({"version": "1.0.11", "url": "u", "notes_de": "Korrekturen"})");
  serve("/array", R"(["1.0.11"])");
  serve("/html", "<!doctype html><html><body>Not here</body></html>", "text/html");
  server.routes().Get("/404", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content(R"({"version": "1.0.11"})", "application/json");
  });
  // Redirects to /no-url, so the expected answer matches the no-url case.
  server.routes().Get("/moved", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(server.url("/no-url")); });
  server.start();
  // Created after server.start() and kept alive until the end of the test for the timeout check.
  SilentListener silent;

  const std::string download_page = "https://" VESKOR_TEST_WEB_HOST "/#download";
  auto info = [](const char* version, json url, json notes) {
    return json{{"version", version}, {"url", std::move(url)}, {"notes", std::move(notes)}};
  };
  struct Case {
    const char* name;
    std::string address;
    std::optional<std::string> language;
    json expected;  // null: no update information
  };
  const Case cases[] = {
      {"number version", server.url("/number"), "en", nullptr},
      {"no url", server.url("/no-url"), "en", info("1.0.11", download_page, "Fixes")},
      {"empty url, notes not a string", server.url("/empty-url"), "en", info("1.0.11", "", nullptr)},
      {"de", server.url("/both"), "de", info("1.0.11", "https://veskor.app/d", "Korrekturen")},
      {"de-DE", server.url("/both"), "de-DE", info("1.0.11", "https://veskor.app/d", "Korrekturen")},
      {"de_AT", server.url("/both"), "de_AT", info("1.0.11", "https://veskor.app/d", "Korrekturen")},
      {"deu", server.url("/both"), "deu", info("1.0.11", "https://veskor.app/d", "Korrekturen")},
      {"DE", server.url("/both"), "DE", info("1.0.11", "https://veskor.app/d", "Fixes")},
      {"d", server.url("/both"), "d", info("1.0.11", "https://veskor.app/d", "Fixes")},
      {"no language", server.url("/both"), std::nullopt, info("1.0.11", "https://veskor.app/d", "Fixes")},
      {"de-DE without notes_de", server.url("/no-url"), "de-DE", info("1.0.11", download_page, nullptr)},
      {"en with only notes_de", server.url("/de-only"), "en", info("1.0.11", "u", nullptr)},
      {"redirect followed", server.url("/moved"), "en", info("1.0.11", download_page, "Fixes")},
      {"not an object", server.url("/array"), "en", nullptr},
      {"404", server.url("/404"), "en", nullptr},
      {"HTML", server.url("/html"), "en", nullptr},
      {"empty address", "", "en", nullptr},
      {"nothing listening", "http://127.0.0.1:1/version.json", "en", nullptr},
  };
  // Each case rewrites VESKOR_UPDATE_URL with overwrite set, so fetch_version_manifest reads its
  // address from the environment on every call.
  for (const auto& c : cases) {
    ::setenv("VESKOR_UPDATE_URL", c.address.c_str(), 1);
    auto got = fetch_version_manifest(c.language);
    EXPECT_EQ(got ? *got : json(nullptr), c.expected) << c.name;
  }

  ::setenv("VESKOR_UPDATE_URL", silent.url().c_str(), 1);
  // Against a listener that never answers, the fetch gives up between 4.5 and 7 seconds, which
  // pins its time limit.
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(fetch_version_manifest("en"));
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_GE(waited, 4.5);
  EXPECT_LT(waited, 7.0);

  ::unsetenv("VESKOR_UPDATE_URL");
  // With the variable unset, the address falls back to version.json on the web host.
  EXPECT_EQ(version_manifest_address(), "https://" VESKOR_TEST_WEB_HOST "/version.json");
}

TEST(UpdateProgress, OneEventPerMibPlusTheExactEnd) {
  // 3.5 MiB in 64 KiB chunks is 56 on_chunk calls, and 16 chunks reach each MiB. With a known
  // total, events come at 1, 2 and 3 MiB plus the exact end at 3.5 MiB. Without one, the end event
  // is missing and only three events come.
  constexpr std::uint64_t kMiB = 1024 * 1024, kSize = 3 * kMiB + kMiB / 2, kChunk = 64 * 1024;
  auto events_for = [&](std::optional<std::uint64_t> total) {
    DownloadProgress progress;
    std::vector<json> events;
    for (std::uint64_t sent = 0; sent < kSize; sent += kChunk)
      if (auto e = progress.on_chunk(kChunk, total)) events.push_back(*e);
    return events;
  };
  auto event = [](std::uint64_t downloaded, json total) { return json{{"downloaded", downloaded}, {"total", total}}; };
  EXPECT_EQ(events_for(kSize), (std::vector<json>{event(kMiB, kSize), event(2 * kMiB, kSize), event(3 * kMiB, kSize),
                                                  event(kSize, kSize)}));
  EXPECT_EQ(events_for(std::nullopt),
            (std::vector<json>{event(kMiB, nullptr), event(2 * kMiB, nullptr), event(3 * kMiB, nullptr)}));
  // An unknown total is serialised as an explicit null, not an omitted key.
  EXPECT_EQ(event(kMiB, nullptr).dump(), R"({"downloaded":1048576,"total":null})");
}

// A release server over TLS, an AppImage stand-in and the commands' site.
class NativeUpdateTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order, so dir must come before ca, the keys and the
  // paths that use dir.path, and ca before server, which takes its address.
  ScratchDir dir;
  TestCa ca{dir.path};
  LocalServer server{&ca};
  MinisignKey key{dir.path, "release"};
  MinisignKey other{dir.path, "other"};
  std::filesystem::path appimage = dir.path / "Veskor-x86_64.AppImage";
  // Holds the next package's bytes; release() signs this file, and the server hands out the same
  // bytes from next_bytes.
  std::filesystem::path staged = dir.path / "next.AppImage";
  std::string old_bytes = package_bytes(8192, 1);
  std::string next_bytes = package_bytes(3 * 1024 * 1024 + 512 * 1024, 2);
  // origin and pending are shared by check() and install(): a successful check leaves an update in
  // pending, and an install consumes it.
  ManagedOrigin origin;
  PendingUpdate pending;
  // Guards events because emit may be called from download threads while the test reads the list.
  std::mutex events_mutex;
  std::vector<std::pair<std::string, json>> events;
  std::string manifest_text;
  // Guards manifest_text because server threads read it while publish() replaces it.
  std::mutex manifest_mutex;

  void SetUp() override {
    clear_proxy_environment();
    ::unsetenv("VESKOR_UPDATER_URL");
    write_text(appimage, old_bytes);
    write_text(staged, next_bytes);
    *origin.handle->lock().guard() = ManagedOriginValue{"launch", kPort};
    auto body = std::make_shared<std::string>(next_bytes);
    serve_package(server.routes(), "/pkg", body, true);
    serve_package(server.routes(), "/no-length/pkg", body, false);
    // The /stops route is given a 2 MiB limit, and the cut-short test expects its download to
    // fail.
    serve_package(server.routes(), "/stops/pkg", body, true, 2 * 1024 * 1024);
    server.routes().Get("/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(manifest_mutex);
      res.set_content(manifest_text, "application/json");
    });
    // The default manifest offers 1.0.11, newer than the 1.0.10 the updater is built with in
    // site(), so a plain check finds an update.
    publish("1.0.11", release(), true);
    server.start();
    ::setenv("APPIMAGE", appimage.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("APPIMAGE");
    ::unsetenv("VESKOR_UPDATER_URL");
  }

  void publish(const std::string& version, const std::string& signature, bool with_notes_de,
               const std::string& package_path = "/pkg") {
    // The single platform entry points at package_path on this server, with the given signature.
    json manifest = {{"version", version}, {"notes", "Fixes"}, {"pub_date", "2026-12-01T00:00:00Z"},
                     {"platforms", {{"linux-x86_64", {{"url", server.url(package_path)}, {"signature", signature}}}}}};
    if (with_notes_de) manifest["notes_de"] = "Korrekturen";
    std::lock_guard lock(manifest_mutex);
    manifest_text = manifest.dump();
  }

  // The signature of the staged package as a release: version and file name signed.
  std::string release(const std::string& version = "1.0.11") {
    // The trusted comment carries the version and package name; the refusal test shows that a
    // version here differing from the manifest's is rejected.
    return base64(key.sign(staged, false, "veskor " + version + " pkg"));
  }

  NativeUpdateSite site(const std::string& endpoint = "") {
    NativeUpdateSite s;
    s.updater_builder = [this, endpoint]() -> std::variant<velta::UpdaterBuilder, std::string> {
      // The current version is 1.0.10, so publishing 1.0.10 means no update. extra_ca_file makes
      // the updater trust the test CA behind the local TLS server.
      velta::UpdaterSettings settings{{endpoint.empty() ? server.url("/latest.json") : endpoint}, key.pubkey(), "1.0.10"};
      settings.extra_ca_file = ca.ca_cert;
      return velta::UpdaterBuilder(settings);
    };
    s.emit = [this](const std::string& name, json payload) {
      std::lock_guard lock(events_mutex);
      events.emplace_back(name, std::move(payload));
    };
    return s;
  }

  // Flattens an Answer so tests compare one JSON value: an error becomes {"error": text}, and
  // anything else is its payload.
  static json result(const velta::Answer& a) {
    return a.kind == velta::Answer::Kind::Error ? json{{"error", a.error}} : a.json;
  }
  json check(std::optional<std::string> language = "en", const char* page = kManagedPage) {
    return result(check_native_update(std::string(page), origin, language, pending, site()));
  }
  json install(const char* page = kManagedPage) {
    return result(install_native_update(std::string(page), origin, pending, site()));
  }
};

TEST_F(NativeUpdateTest, RefusedOriginsAndBuildsWithoutAppimage) {
  EXPECT_EQ(check("en", "velta://localhost/index.html"), (json{{"error", "unmanaged webview origin"}}));
  EXPECT_EQ(install("http://127.0.0.1:4999/"), (json{{"error", "unmanaged webview origin"}}));
  ::unsetenv("APPIMAGE");
  ::setenv("VESKOR_UPDATER_URL", "https://127.0.0.1:1/latest.json", 1);
  EXPECT_EQ(check(), (json{{"error", kAppImageOnly}}));
  ::unsetenv("VESKOR_UPDATER_URL");
  ::setenv("APPIMAGE", "", 1);  // set, though empty
  EXPECT_EQ(check()["version"], "1.0.11");
}

TEST_F(NativeUpdateTest, UpdaterUrlOverride) {
  ::setenv("VESKOR_UPDATER_URL", "not a url", 1);
  // Unparseable and plain-http overrides are refused before any request.
  EXPECT_TRUE(check()["error"].get<std::string>().starts_with("invalid VESKOR_UPDATER_URL: ")) << check();
  ::setenv("VESKOR_UPDATER_URL", "http://127.0.0.1:9/latest.json", 1);
  auto rejected = check()["error"].get<std::string>();
  EXPECT_TRUE(rejected.starts_with("rejected VESKOR_UPDATER_URL: only https")) << rejected;
  // A valid https address is logged and is the only endpoint asked (the configured one would fail).
  const std::string override_url = server.url("/latest.json");
  ::setenv("VESKOR_UPDATER_URL", override_url.c_str(), 1);
  // The site's own endpoint points at a dead port, so the successful answer shows the override
  // replaced it, and the log line is counted exactly once.
  auto answer = result(check_native_update(std::string(kManagedPage), origin, "en", pending, site("https://127.0.0.1:1/x.json")));
  EXPECT_EQ(answer, (json{{"version", "1.0.11"}, {"notes", "Fixes"}}));
  EXPECT_EQ(HostLogDir::count("Updater endpoint overridden: " + override_url), 1);
}

TEST_F(NativeUpdateTest, NotesFollowTheLanguage) {
  EXPECT_EQ(check("de"), (json{{"version", "1.0.11"}, {"notes", "Korrekturen"}}));
  EXPECT_EQ(check(std::nullopt), (json{{"version", "1.0.11"}, {"notes", "Fixes"}}));
  publish("1.0.11", release(), false);
  // Without notes_de, a German language gets null notes, not the English ones.
  EXPECT_EQ(check("de-DE"), (json{{"version", "1.0.11"}, {"notes", nullptr}}));
}

// A check that finds nothing (1.0.10 is not newer) clears the pending update from the first check,
// so the install refuses and the file is untouched.
TEST_F(NativeUpdateTest, ACheckWithoutUpdateDropsThePendingOne) {
  EXPECT_EQ(check()["version"], "1.0.11");
  publish("1.0.10", release(), true);
  EXPECT_EQ(check(), nullptr);
  EXPECT_EQ(install(), (json{{"error", kNoPendingUpdate}}));
  EXPECT_TRUE(read_text(appimage) == old_bytes);
}

// The server's chunks are not the updater's: what holds for any chunking is
// that events come once per MiB crossed at most, with the announced total or
// null, the exact end only when the size is known, and the finish last.
TEST_F(NativeUpdateTest, InstallReportsProgressAndReplacesTheAppimage) {
  constexpr std::uint64_t kMiB = 1024 * 1024;
  const std::uint64_t size = next_bytes.size();
  // A baseline count, since HostLogDir accumulates log lines across tests; each of the two loop
  // passes should add one.
  const long installed_before = HostLogDir::count("Update installed — awaiting restart");
  struct Case { const char* path; bool length_known; };
  // Each pass restores the old file and clears events, so both transfer styles start from the same
  // state.
  for (const Case c : {Case{"/pkg", true}, Case{"/no-length/pkg", false}}) {
    SCOPED_TRACE(c.path);
    write_text(appimage, old_bytes);
    events.clear();
    publish("1.0.11", release(), true, c.path);
    ASSERT_EQ(check()["version"], "1.0.11");
    EXPECT_EQ(install(), nullptr);
    EXPECT_TRUE(read_text(appimage) == next_bytes);
    // The minimum is two progress events for an unknown size plus the finish.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.back(), (std::pair<std::string, json>{"update-download-finished", nullptr}));
    std::uint64_t last = 0;
    // Every event but the last must be progress. Each step must advance at least 1 MiB past the
    // previous one unless it is the exact end of a known size.
    for (std::size_t i = 0; i + 1 < events.size(); ++i) {
      EXPECT_EQ(events[i].first, "update-download-progress");
      EXPECT_EQ(events[i].second["total"], c.length_known ? json(size) : json(nullptr));
      const auto downloaded = events[i].second["downloaded"].get<std::uint64_t>();
      const bool exact_end = c.length_known && downloaded == size;
      EXPECT_TRUE(downloaded - last >= kMiB || exact_end) << downloaded;
      last = downloaded;
    }
    // At most one event per whole MiB of 3.5 MiB, plus the exact end when
    // the size is known (the server's chunking decides whether a step and
    // the end fall together).
    const std::size_t progress_events = events.size() - 1;
    EXPECT_LE(progress_events, c.length_known ? 4u : 3u);
    EXPECT_GE(progress_events, c.length_known ? 3u : 2u);
    // Only a known size guarantees that the last progress event reports the full length.
    if (c.length_known) EXPECT_EQ(last, size);
  }
  EXPECT_EQ(HostLogDir::count("Update installed — awaiting restart"), installed_before + 2);
  // The install took the update: a second one needs a new check.
  EXPECT_EQ(install(), (json{{"error", kNoPendingUpdate}}));
}

// A failed download leaves the old file, emits no finish event, removes its temporary .update-
// file from the directory and still consumes the pending update.
TEST_F(NativeUpdateTest, ADownloadCutShortInstallsNothingAndNeverFinishes) {
  publish("1.0.11", release(), true, "/stops/pkg");
  ASSERT_EQ(check()["version"], "1.0.11");
  auto answer = install();
  EXPECT_NE(answer["error"].get<std::string>().find("download failed"), std::string::npos) << answer;
  EXPECT_TRUE(read_text(appimage) == old_bytes);
  ASSERT_FALSE(events.empty());
  for (const auto& [name, payload] : events) EXPECT_EQ(name, "update-download-progress") << payload;
  // The partly written package is gone from beside the AppImage.
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    EXPECT_EQ(entry.path().filename().string().find(".update-"), std::string::npos) << entry.path();
  // The failed install used up the pending update, so a new check is needed.
  EXPECT_EQ(install(), (json{{"error", kNoPendingUpdate}}));
}

// A signature by another key is found out by the check already (its signed
// comment cannot be trusted), and an install has nothing to work with.
TEST_F(NativeUpdateTest, AWrongSignatureInstallsNothing) {
  // The package is the genuine staged file with a well-formed comment, so only the signing key
  // differs.
  publish("1.0.11", base64(other.sign(staged, false, "veskor 1.0.11 pkg")), true);
  auto checked = check();
  EXPECT_NE(checked["error"].get<std::string>().find("another key"), std::string::npos) << checked;
  EXPECT_EQ(install(), (json{{"error", kNoPendingUpdate}}));
  EXPECT_TRUE(read_text(appimage) == old_bytes);
}

// An older signed build under a newer manifest version is neither offered
// nor installed, even when an earlier check left a genuine update pending
// and the manifest is swapped before the install.
TEST_F(NativeUpdateTest, AnOlderSignedBuildUnderANewerVersionIsRefused) {
  // The manifest claims 9.9.9, but the signature's trusted comment names 0.0.1; the check refuses
  // it and leaves nothing pending.
  publish("9.9.9", release("0.0.1"), true);
  auto checked = check();
  EXPECT_NE(checked["error"].get<std::string>().find("signed as version 0.0.1, not the offered version 9.9.9"),
            std::string::npos) << checked;
  EXPECT_EQ(install(), (json{{"error", kNoPendingUpdate}}));
  EXPECT_TRUE(read_text(appimage) == old_bytes);
}

// The three commands are in the dispatcher's table, run as tasks, read their
// arguments first and then apply the strict origin rule.
TEST(UpdateCommandRows, RoutedDecodedAndUnderTheStrictRule) {
  // The registry manages a ManagedOrigin constructed from origin after its value was set, plus an
  // empty PendingUpdate that the last case relies on.
  auto registry = std::make_shared<velta::StateRegistry>();
  ManagedOrigin origin;
  *origin.handle->lock().guard() = ManagedOriginValue{"launch", kPort};
  registry->manage(std::make_shared<ManagedOrigin>(origin));
  registry->manage(std::make_shared<PendingUpdate>());
  velta::HeadlessApp headless(registry);
  auto app = headless.handle();
  struct Case { const char* command; json args; const char* page; std::string error; };
  // The fourth case uses an unmanaged page but expects the argument error, which shows arguments
  // are decoded before the origin rule is applied.
  const Case cases[] = {
      {"check_for_update", {{"language", "en"}}, "velta://localhost/index.html", "unmanaged webview origin"},
      {"check_native_update", json::object(), "http://127.0.0.1:4999/", "unmanaged webview origin"},
      {"install_native_update", json::object(), "http://127.0.0.1:4999/", "unmanaged webview origin"},
      {"check_native_update", {{"language", 5}}, "velta://localhost/index.html", "invalid args `language` for command `check_native_update`"},
      {"install_native_update", json::object(), kManagedPage, kNoPendingUpdate},
  };
  for (const auto& c : cases) {
    std::promise<velta::Answer> answered;
    auto future = answered.get_future();
    // The responder is copied, so the shared flag makes only the first answer reach the promise; a
    // second set_value would throw.
    auto done = std::make_shared<std::once_flag>();
    velta::Invoke call;
    call.command = c.command;
    call.args = c.args;
    call.window_label = "main";
    call.page_url = c.page;
    call.responder = velta::Responder([&answered, done](velta::Answer a) {
      std::call_once(*done, [&] { answered.set_value(std::move(a)); });
    });
    // invoke_handler returning true means the command was found; the answer arrives later through
    // the responder, and the wait is capped at 20 seconds.
    ASSERT_TRUE(invoke_handler(app, call)) << c.command;
    ASSERT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready) << c.command;
    auto answer = future.get();
    ASSERT_EQ(answer.kind, velta::Answer::Kind::Error) << c.command;
    // starts_with because errors may carry detail after the fixed prefix.
    EXPECT_TRUE(answer.error.starts_with(c.error)) << c.command << ": " << answer.error;
  }
}

}  // namespace
}  // namespace veskor
