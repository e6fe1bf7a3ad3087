// The updater plug-in: version precedence, minisign signatures made by the
// minisign tool, the https rule, and check, download and install against a
// local TLS server whose CA the test makes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>

#include "support/update_fixtures.hpp"
#include "velta/plugins/updater.hpp"

using namespace update_fixtures;

namespace {

std::span<const std::uint8_t> bytes_of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(UpdaterVersions, PrecedenceTable) {
  struct Case { const char* a; const char* b; int expected; };
  const Case cases[] = {
      {"1.0.10", "1.0.9", 1},         {"1.0.9", "1.0.10", -1},        {"1.0.10", "1.0.10", 0},
      {"2.0.0", "1.99.99", 1},        {"1.1.0", "1.0.99", 1},         {"1.0.0-alpha", "1.0.0", -1},
      {"1.0.0", "1.0.0-rc.1", 1},     {"1.0.0-alpha", "1.0.0-alpha.1", -1},
      {"1.0.0-alpha.1", "1.0.0-alpha.beta", -1}, {"1.0.0-alpha.beta", "1.0.0-beta", -1},
      {"1.0.0-beta.2", "1.0.0-beta.11", -1},     {"1.0.0-beta.11", "1.0.0-rc.1", -1},
      {"1.0.0+build.5", "1.0.0", 0},  {"1.0.11-rc.1", "1.0.10", 1},
  };
  for (const auto& c : cases) {
    auto a = velta::SemVer::parse(c.a), b = velta::SemVer::parse(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    const int got = velta::compare_versions(*a, *b);
    EXPECT_EQ((got > 0) - (got < 0), c.expected) << c.a << " vs " << c.b;
  }
}

TEST(UpdaterHttps, OnlyHttpsAddressesAreAccepted) {
  EXPECT_FALSE(velta::https_only("https://download.example/latest.json"));
  for (const char* refused : {"http://127.0.0.1:9/latest.json", "ftp://x/y", "not a url", "file:///tmp/x"}) {
    auto reason = velta::https_only(refused);
    ASSERT_TRUE(reason) << refused;
  }
  EXPECT_NE(velta::https_only("http://127.0.0.1/x")->find("only https"), std::string::npos);
  velta::UpdaterBuilder builder(velta::UpdaterSettings{{"https://a.example/latest.json"}, "k", "1.0.0"});
  EXPECT_TRUE(builder.endpoints({"http://127.0.0.1:8/latest.json"}));
}

class MinisignTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  MinisignKey key{dir.path, "release"};
  MinisignKey other{dir.path, "other"};
  std::string package = package_bytes(200000, 1);
  std::filesystem::path file = dir.path / "Veskor.AppImage";
  void SetUp() override { write_text(file, package); }
};

TEST_F(MinisignTest, SignaturesOfTheToolVerifyInBothForms) {
  for (bool legacy : {false, true}) {
    const auto sig = key.sign(file, legacy, "veskor 1.0.11");
    EXPECT_EQ(sig.find(legacy ? "\nRW" : "\nRU") != std::string::npos, true);
    // The manifest carries the signature file as base64; its plain text works too.
    EXPECT_FALSE(velta::verify_minisign(key.pubkey(), base64(sig), bytes_of(package))) << legacy;
    EXPECT_FALSE(velta::verify_minisign(key.pubkey(), sig, bytes_of(package))) << legacy;
  }
}

TEST_F(MinisignTest, RefusedSignatures) {
  const auto sig = key.sign(file, false, "veskor 1.0.11");
  const auto legacy_sig = key.sign(file, true, "veskor 1.0.11");
  std::string changed = package;
  changed[12345] ^= 0x01;
  std::string other_comment = sig;
  other_comment.replace(other_comment.find("veskor 1.0.11"), 13, "veskor 9.9.99");
  struct Case { const char* name; std::string pubkey, signature, package; const char* reason; };
  const Case cases[] = {
      {"another key", other.pubkey(), base64(sig), package, "another key"},
      {"changed byte, prehashed", key.pubkey(), base64(sig), changed, "does not verify"},
      {"changed byte, legacy", key.pubkey(), base64(legacy_sig), changed, "does not verify"},
      {"changed trusted comment", key.pubkey(), base64(other_comment), package, "trusted comment"},
      {"truncated signature", key.pubkey(), base64(sig.substr(0, sig.size() / 2)), package, "not a minisign signature"},
      {"garbage", key.pubkey(), "garbage!!", package, "not a minisign signature"},
      {"garbage base64", key.pubkey(), base64("untrusted comment: x\nAAAA\ntrusted comment: y\nAAAA\n"), package,
       "not a minisign signature"},
      {"key is garbage", "Zm9v", base64(sig), package, "public key"},
  };
  for (const auto& c : cases) {
    auto reason = velta::verify_minisign(c.pubkey, c.signature, bytes_of(c.package));
    ASSERT_TRUE(reason) << c.name;
    EXPECT_NE(reason->find(c.reason), std::string::npos) << c.name << ": " << *reason;
  }
}

// A release server over TLS with the test's own CA.
class UpdaterServerTest : public MinisignTest {
 protected:
  TestCa ca{dir.path};
  LocalServer server{&ca};
  std::filesystem::path appdir = dir.path / "apps";
  std::filesystem::path target = appdir / "Veskor.AppImage";
  std::string old_bytes = package_bytes(4096, 7);

  void SetUp() override {
    MinisignTest::SetUp();
    std::filesystem::create_directories(appdir);
    write_text(target, old_bytes);
    ::chmod(target.c_str(), 0751);
    server.routes().Get("/latest.json", [m = manifest_](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(m->mutex);
      res.set_content(m->text, "application/json");
    });
  }

  void publish(const std::string& version, const std::string& signature, const std::string& package_path = "/pkg") {
    nlohmann::json manifest = {{"version", version}, {"notes", "Fixes"}, {"pub_date", "2026-12-01T00:00:00Z"},
                               {"notes_de", "Korrekturen"},
                               {"platforms", {{"linux-x86_64", {{"url", server.url(package_path)}, {"signature", signature}}}}}};
    std::lock_guard lock(manifest_->mutex);
    manifest_->text = manifest.dump();
  }
  struct Manifest {
    std::mutex mutex;
    std::string text;
  };
  std::shared_ptr<Manifest> manifest_ = std::make_shared<Manifest>();

  velta::Updater updater(const std::string& current = "1.0.10") {
    velta::UpdaterBuilder builder(velta::UpdaterSettings{{}, key.pubkey(), current});
    EXPECT_FALSE(builder.endpoints({server.url("/latest.json")}));
    builder.extra_ca_file(ca.ca_cert).install_target(target);
    return std::get<velta::Updater>(builder.build());
  }

  // A release signature: the trusted comment names version and file name.
  std::string release(const std::filesystem::path& f, bool legacy = false, const std::string& version = "1.0.11",
                      const std::string& name = "pkg") {
    return base64(key.sign(f, legacy, "veskor " + version + " " + name));
  }

  std::optional<velta::Update> found(const velta::Updater& u) {
    auto checked = u.check();
    if (auto* error = std::get_if<std::string>(&checked)) ADD_FAILURE() << *error;
    return std::get<std::optional<velta::Update>>(checked);
  }
};

TEST_F(UpdaterServerTest, ChecksAgainstTheRunningVersion) {
  publish("1.0.11", release(file));
  server.start();
  auto update = found(updater("1.0.10"));
  ASSERT_TRUE(update);
  EXPECT_EQ(update->version, "1.0.11");
  EXPECT_EQ(update->notes, "Fixes");
  EXPECT_EQ(update->raw_json.at("notes_de"), "Korrekturen");
  EXPECT_EQ(update->download_url, server.url("/pkg"));
  EXPECT_FALSE(found(updater("1.0.11")));
  EXPECT_FALSE(found(updater("1.1.0")));
  EXPECT_TRUE(found(updater("1.0.11-rc.2")));
}

TEST_F(UpdaterServerTest, RefusesServersWithoutTheTrustedCa) {
  publish("1.0.11", "x");
  server.start();
  velta::UpdaterBuilder builder(velta::UpdaterSettings{{}, key.pubkey(), "1.0.10"});
  ASSERT_FALSE(builder.endpoints({server.url("/latest.json")}));
  auto checked = std::get<velta::Updater>(builder.build()).check();
  ASSERT_TRUE(std::holds_alternative<std::string>(checked));
}

TEST_F(UpdaterServerTest, RedirectsOnlyToHttps) {
  server.routes().Get("/to-http", [](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1:9/latest.json");
  });
  server.routes().Get("/to-https", [this](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(server.url("/latest.json"));
  });
  publish("1.0.11", release(file));
  server.start();
  velta::UpdaterSettings settings{{server.url("/to-http")}, key.pubkey(), "1.0.10"};
  settings.extra_ca_file = ca.ca_cert;
  auto refused = velta::Updater(std::make_shared<const velta::UpdaterSettings>(settings)).check();
  ASSERT_TRUE(std::holds_alternative<std::string>(refused));
  EXPECT_NE(std::get<std::string>(refused).find("refused redirect: only https"), std::string::npos)
      << std::get<std::string>(refused);
  settings.endpoints = {server.url("/to-https")};
  auto followed = velta::Updater(std::make_shared<const velta::UpdaterSettings>(settings)).check();
  ASSERT_TRUE(std::holds_alternative<std::optional<velta::Update>>(followed));
  EXPECT_TRUE(std::get<std::optional<velta::Update>>(followed));
}

TEST_F(UpdaterServerTest, InstallsAVerifiedPackageKeepingTheModeBits) {
  for (bool legacy : {false, true}) {
    const std::string next = package_bytes(3 * 1024 * 1024 + 512 * 1024, legacy ? 3 : 4);
    write_text(file, next);
    serve_package(server.routes(), legacy ? "/legacy/pkg" : "/prehashed/pkg", std::make_shared<std::string>(next), true);
    publish("1.0.11", release(file, legacy), legacy ? "/legacy/pkg" : "/prehashed/pkg");
    if (!legacy) server.start();
    auto update = found(updater());
    ASSERT_TRUE(update);
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    int finished = 0;
    auto error = update->download_and_install(
        [&](std::size_t n, std::optional<std::uint64_t> t) { received += n; total = t; }, [&] { ++finished; });
    ASSERT_FALSE(error) << *error;
    EXPECT_EQ(received, next.size());
    EXPECT_EQ(total, next.size());
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(read_text(target) == next);
    struct stat st{};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0751u);
    // Nothing is left behind in the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(appdir), {}), 1);
  }
}

TEST_F(UpdaterServerTest, ChunkedDownloadHasNoTotal) {
  const std::string next = package_bytes(1024 * 1024 + 7, 5);
  write_text(file, next);
  serve_package(server.routes(), "/pkg", std::make_shared<std::string>(next), false);
  publish("1.0.11", release(file));
  server.start();
  auto update = found(updater());
  ASSERT_TRUE(update);
  std::uint64_t received = 0;
  bool any_total = false;
  ASSERT_FALSE(update->download_and_install([&](std::size_t n, auto t) { received += n; any_total |= t.has_value(); }, {}));
  EXPECT_EQ(received, next.size());
  EXPECT_FALSE(any_total);
  EXPECT_TRUE(read_text(target) == next);
}

TEST_F(UpdaterServerTest, TheTargetComesFromAppimage) {
  const std::string next = package_bytes(100000, 6);
  write_text(file, next);
  serve_package(server.routes(), "/pkg", std::make_shared<std::string>(next), true);
  publish("1.0.11", release(file));
  server.start();
  velta::UpdaterBuilder builder(velta::UpdaterSettings{{}, key.pubkey(), "1.0.10"});
  ASSERT_FALSE(builder.endpoints({server.url("/latest.json")}));
  builder.extra_ca_file(ca.ca_cert);
  auto update = found(std::get<velta::Updater>(builder.build()));
  ASSERT_TRUE(update);
  ::unsetenv("APPIMAGE");
  auto missing = update->download_and_install({}, {});
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->find("APPIMAGE"), std::string::npos);
  ::setenv("APPIMAGE", target.c_str(), 1);
  EXPECT_FALSE(update->download_and_install({}, {}));
  ::unsetenv("APPIMAGE");
  EXPECT_TRUE(read_text(target) == next);
}

// Runs the install where the folder cannot be written: as an unprivileged
// user when the test runs as root (root writes anywhere), else after chmod.
std::optional<std::string> install_in_read_only_folder(const velta::Update& update, const std::filesystem::path& folder) {
  ::chmod(folder.c_str(), 0555);
  if (::geteuid() != 0) {
    auto result = update.download_and_install({}, {});
    ::chmod(folder.c_str(), 0755);
    return result;
  }
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return std::string("pipe");
  pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    auto result = update.download_and_install({}, {});
    std::string text = result ? *result : "";
    (void)!::write(pipe_fds[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string text;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ::chmod(folder.c_str(), 0755);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::string("child failed");
  if (text.empty()) return std::nullopt;
  return text;
}

TEST_F(UpdaterServerTest, FailedInstallsLeaveTheOldFileByteForByte) {
  const std::string next = package_bytes(2 * 1024 * 1024, 8);
  write_text(file, next);
  const auto good = release(file);
  auto body = std::make_shared<std::string>(next);
  serve_package(server.routes(), "/stops/pkg", body, true, 1024 * 1024);
  serve_package(server.routes(), "/stops-chunked/pkg", body, false, 1024 * 1024);
  serve_package(server.routes(), "/pkg", body, true);
  publish("1.0.11", good);
  server.start();
  ::chmod(dir.path.c_str(), 0755);  // the unprivileged child must reach the folder
  auto base = found(updater());
  ASSERT_TRUE(base);

  const auto other_bytes = dir.path / "other-bytes";
  write_text(other_bytes, old_bytes);
  const auto other_bytes_signature = release(other_bytes);
  struct Case { const char* name; std::string url, signature; const char* reason; bool read_only = false; };
  const Case cases[] = {
      {"server stops", server.url("/stops/pkg"), good, "download failed"},
      {"server stops, no length", server.url("/stops-chunked/pkg"), good, "download failed"},
      {"not found", server.url("/missing/pkg"), good, "status 404"},
      {"wrong signature", server.url("/pkg"), base64(other.sign(file, false, "veskor 1.0.11 pkg")), "another key"},
      {"package signed for other bytes", server.url("/pkg"), other_bytes_signature, "does not verify"},
      {"read-only folder", server.url("/pkg"), good, "cannot write beside", true},
  };
  for (const auto& c : cases) {
    velta::Update update = *base;
    update.download_url = c.url;
    update.signature = c.signature;
    auto reason = c.read_only ? install_in_read_only_folder(update, appdir) : update.download_and_install({}, {});
    ASSERT_TRUE(reason) << c.name;
    EXPECT_NE(reason->find(c.reason), std::string::npos) << c.name << ": " << *reason;
    EXPECT_TRUE(read_text(target) == old_bytes) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(appdir), {}), 1) << c.name;
  }
}

TEST_F(UpdaterServerTest, APackageOverTheCapIsRefused) {
  const std::string next = package_bytes(300000, 9);
  write_text(file, next);
  serve_package(server.routes(), "/pkg", std::make_shared<std::string>(next), true);
  serve_package(server.routes(), "/chunked/pkg", std::make_shared<std::string>(next), false);
  publish("1.0.11", release(file));
  server.start();
  auto update = found(updater());
  ASSERT_TRUE(update);
  auto settings = std::make_shared<velta::UpdaterSettings>(*update->settings);
  settings->max_package_bytes = 200000;
  update->settings = settings;
  for (const char* path : {"/pkg", "/chunked/pkg"}) {
    update->download_url = server.url(path);
    auto reason = update->download_and_install({}, {});
    ASSERT_TRUE(reason) << path;
    EXPECT_NE(reason->find("exceeds the limit"), std::string::npos) << *reason;
    EXPECT_TRUE(read_text(target) == old_bytes);
  }
}

// A validly signed package replayed under another version or file name: an
// older build behind a newer manifest version, a package of the running or
// an older version, another release's file. None is offered by the check,
// none is installed, and the old file stays byte for byte.
TEST_F(UpdaterServerTest, ReplayedReleasesAreRefused) {
  const std::string old_build = package_bytes(100000, 11);
  write_text(file, old_build);
  serve_package(server.routes(), "/pkg", std::make_shared<std::string>(old_build), true);
  serve_package(server.routes(), "/Veskor-x86_64.AppImage", std::make_shared<std::string>(old_build), true);
  server.start();
  ::chmod(dir.path.c_str(), 0755);
  struct Case { const char* name; std::string manifest_version, comment, path; const char* reason; };
  const Case cases[] = {
      {"old build under a newer version", "9.9.9", "veskor 0.0.1 pkg", "/pkg", "signed as version 0.0.1, not the offered version 9.9.9"},
      {"the bare version the issue's attack signs", "9.9.9", "veskor 0.0.1", "/pkg", "does not name a release"},
      {"signed comment names another version", "1.0.11", "veskor 1.0.12 pkg", "/pkg", "not the offered version 1.0.11"},
      {"running version under a newer manifest", "1.0.11", "veskor 1.0.10 pkg", "/pkg", "not the offered version"},
      {"another release's file", "1.0.11", "veskor 1.0.11 Veskor-x86_64.AppImage", "/pkg", "not the offered file \"pkg\""},
      {"the minisign tool's default comment", "1.0.11", "", "/pkg", "does not name a release"},
      {"version that is no version", "1.0.11", "veskor one pkg", "/pkg", "not a semantic version"},
  };
  for (const auto& c : cases) {
    publish(c.manifest_version, base64(key.sign(file, false, c.comment)), c.path);
    auto checked = updater().check();
    ASSERT_TRUE(std::holds_alternative<std::string>(checked)) << c.name;
    EXPECT_NE(std::get<std::string>(checked).find(c.reason), std::string::npos) << c.name << ": " << std::get<std::string>(checked);

    // The same package handed to the install directly, as a check of an
    // earlier manifest would have left it, is refused too.
    publish("1.0.11", release(file, false, "1.0.11", "pkg"), "/pkg");
    auto offered = found(updater());
    ASSERT_TRUE(offered) << c.name;
    velta::Update update = *offered;
    update.version = c.manifest_version;
    update.download_url = server.url(c.path);
    update.signature = base64(key.sign(file, false, c.comment));
    auto reason = update.download_and_install({}, {});
    ASSERT_TRUE(reason) << c.name;
    EXPECT_NE(reason->find(c.reason), std::string::npos) << c.name << ": " << *reason;
    EXPECT_TRUE(read_text(target) == old_bytes) << c.name;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(appdir), {}), 1) << c.name;
  }
  // A package signed with the running version is not newer, whatever the manifest says.
  auto not_newer = velta::check_release_comment("veskor 1.0.10 pkg", "1.0.10", "1.0.10", server.url("/pkg"));
  ASSERT_TRUE(not_newer);
  EXPECT_NE(not_newer->find("is not newer than the running version 1.0.10"), std::string::npos) << *not_newer;
  // The matching release is installed.
  publish("1.0.11", release(file, false, "1.0.11", "Veskor-x86_64.AppImage"), "/Veskor-x86_64.AppImage");
  auto good = found(updater());
  ASSERT_TRUE(good);
  ASSERT_FALSE(good->download_and_install({}, {}));
  EXPECT_TRUE(read_text(target) == old_build);
}

}  // namespace
