// The two origin rules and the navigation guard over the boot phase (no
// backend announced yet), the managed phase (backend on 127.0.0.1:4321) and a
// poisoned origin lock.
#include "lib/managed_origin.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "host_log_dir.hpp"
#include "velta/poison_mutex.hpp"

namespace veskor {
namespace {

::testing::Environment* const kHostLogDir = testing::add_file_environment(__FILE__, new testing::HostLogDir);

using veskor::testing::HostLogDir;

constexpr std::uint16_t kPort = 4321;

ManagedOrigin boot_phase() { return ManagedOrigin{}; }

ManagedOrigin managed_phase(std::uint16_t port = kPort) {
  ManagedOrigin origin;
  *origin.handle->lock().guard() = ManagedOriginValue{"launch-identity", port};
  return origin;
}

ManagedOrigin poisoned(ManagedOrigin origin) {
  velta::poison_for_testing(*origin.handle);
  return origin;
}

// What one phase answers for one page URL.
struct Verdict {
  bool strict;
  bool boot;
  bool navigate;
};

struct UrlCase {
  const char* url;
  Verdict boot_phase;
  Verdict managed_phase;
};

constexpr Verdict kNone{false, false, false};
constexpr Verdict kEmbeddedOnly{false, true, true};
constexpr Verdict kAll{true, true, true};

const std::vector<UrlCase> kCases = {
    // The embedded origin, in both of its forms.
    {"velta://localhost/index.html", kEmbeddedOnly, kNone},
    {"velta://localhost/", kEmbeddedOnly, kNone},
    {"velta://velta.localhost/index.html", kEmbeddedOnly, kNone},
    {"VELTA://localhost/", kEmbeddedOnly, kNone},
    // Only those two: no http or https form (another local program could
    // serve it), no other host of the embedded scheme.
    {"http://velta.localhost/index.html", kNone, kNone},
    {"http://velta.localhost:8080/index.html", kNone, kNone},
    {"https://velta.localhost/", kNone, kNone},
    {"velta://example.com/index.html", kNone, kNone},
    {"velta://localhost.example.com/", kNone, kNone},
    {"velta:index.html", kNone, kNone},
    // The managed origin, whatever the path, query, fragment or user info.
    {"http://127.0.0.1:4321/", kNone, kAll},
    {"http://127.0.0.1:4321", kNone, kAll},
    {"http://127.0.0.1:4321/documents/7?tab=review#top", kNone, kAll},
    // The rules look at the origin alone; the guard refuses credentials.
    {"http://user:secret@127.0.0.1:4321/", kNone, Verdict{true, true, false}},
    {"HTTP://127.0.0.1:4321/", kNone, kAll},
    {"http://127.0.0.1:04321/", kNone, kAll},
    // Other spellings of 127.0.0.1 serialise to it.
    {"http://127.1:4321/", kNone, kAll},
    {"http://127.0.1:4321/", kNone, kAll},
    {"http://2130706433:4321/", kNone, kAll},
    {"http://0x7f.0.0.1:4321/", kNone, kAll},
    {"http://0177.0.0.1:4321/", kNone, kAll},
    {"http://127.0.0.1.:4321/", kNone, kAll},
    {"http://%31%32%37.0.0.1:4321/", kNone, kAll},
    // Near misses.
    {"http://localhost:4321/", kNone, kNone},
    {"https://127.0.0.1:4321/", kNone, kNone},
    {"ws://127.0.0.1:4321/", kNone, kNone},
    {"http://127.0.0.1/", kNone, kNone},
    {"http://127.0.0.1:80/", kNone, kNone},
    {"http://127.0.0.1:4322/", kNone, kNone},
    {"http://127.0.0.2:4321/", kNone, kNone},
    {"http://[::1]:4321/", kNone, kNone},
    {"http://[::ffff:127.0.0.1]:4321/", kNone, kNone},
    {"http://127.0.0.1.example.com:4321/", kNone, kNone},
    {"http://localhost.velta/", kNone, kNone},
    {"https://example.com/", kNone, kNone},
    {"about:blank", kNone, kNone},
    {"data:text/html,hello", kNone, kNone},
    // Not a URL at all.
    {"", kNone, kNone},
    {"127.0.0.1:4321", kNone, kNone},
    {"http://127.0.0.1:99999/", kNone, kNone},
};

Verdict verdict_for(const std::string& url, const ManagedOrigin& origin) {
  return Verdict{webview_on_managed_origin(url, origin), boot_origin_allowed(url, origin),
                 guard_in_app_navigation(origin, url)};
}

void expect_verdict(const char* phase, const char* url, Verdict got, Verdict want) {
  EXPECT_EQ(got.strict, want.strict) << phase << " strict rule for " << url;
  EXPECT_EQ(got.boot, want.boot) << phase << " boot rule for " << url;
  EXPECT_EQ(got.navigate, want.navigate) << phase << " navigation to " << url;
}

TEST(OriginRules, BootPhaseAdmitsOnlyTheEmbeddedPages) {
  const auto origin = boot_phase();
  for (const auto& c : kCases) expect_verdict("boot phase", c.url, verdict_for(c.url, origin), c.boot_phase);
}

TEST(OriginRules, ManagedPhaseAdmitsOnlyTheAnnouncedLoopbackOrigin) {
  const auto origin = managed_phase();
  for (const auto& c : kCases) expect_verdict("managed phase", c.url, verdict_for(c.url, origin), c.managed_phase);
}

TEST(OriginRules, PoisonedLockRefusesEveryPageAndEveryNavigation) {
  for (const auto& origin : {poisoned(boot_phase()), poisoned(managed_phase())})
    for (const auto& c : kCases) expect_verdict("poisoned", c.url, verdict_for(c.url, origin), kNone);
}

TEST(OriginRules, StoredPortEightyNeverMatchesBecauseTheDefaultPortIsDropped) {
  const auto origin = managed_phase(80);
  for (const char* url : {"http://127.0.0.1:80/", "http://127.0.0.1/", "http://127.1:80/"})
    expect_verdict("port 80", url, verdict_for(url, origin), kNone);
}

TEST(OriginRules, LaunchIdentityIsNotCompared) {
  ManagedOrigin origin;
  *origin.handle->lock().guard() = ManagedOriginValue{"", kPort};
  EXPECT_TRUE(webview_on_managed_origin(std::string("http://127.0.0.1:4321/"), origin));
}

TEST(OriginRules, UnreadablePageUrlFailsBothRules) {
  for (const auto& origin : {boot_phase(), managed_phase()}) {
    EXPECT_FALSE(webview_on_managed_origin(std::nullopt, origin));
    EXPECT_FALSE(boot_origin_allowed(std::nullopt, origin));
    EXPECT_EQ(ensure_managed_origin(std::nullopt, origin), "unmanaged webview origin");
  }
}

TEST(OriginRules, EnsureManagedOriginAnswersTheRefusalText) {
  const auto origin = managed_phase();
  EXPECT_EQ(ensure_managed_origin(std::string("http://127.0.0.1:4321/app"), origin), std::nullopt);
  EXPECT_EQ(ensure_managed_origin(std::string("velta://localhost/index.html"), origin), "unmanaged webview origin");
  EXPECT_EQ(ensure_managed_origin(std::string("velta://localhost/index.html"), boot_phase()),
            "unmanaged webview origin");
}

TEST(OriginRules, UrlOnManagedOriginTakesParsedUrls) {
  const auto origin = managed_phase();
  EXPECT_TRUE(url_on_managed_origin(*velta::Url::parse("http://127.1:4321/x"), origin));
  EXPECT_FALSE(url_on_managed_origin(*velta::Url::parse("http://127.0.0.1:4321/x"), boot_phase()));
}

TEST(ManagedOriginSnapshot, CopiesTheValueOnlyWhenSetAndSound) {
  EXPECT_FALSE(managed_origin_snapshot(boot_phase()).has_value());
  auto value = managed_origin_snapshot(managed_phase());
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(value->launch_identity, "launch-identity");
  EXPECT_EQ(value->port, kPort);
  EXPECT_FALSE(managed_origin_snapshot(poisoned(managed_phase())).has_value());
}

// The guard's log line names the target in its serialised form; an allowed
// navigation writes nothing.
struct GuardLogCase {
  const char* what;
  ManagedOrigin origin;
  const char* target;
  std::optional<const char*> line;
};

TEST(NavigationGuard, LogsEachBlockedNavigationWithTheSerialisedTarget) {
  const std::vector<GuardLogCase> cases = {
      {"loopback before the origin is stored", boot_phase(), "http://127.1:4321/start",
       "Blocked in-app navigation to http://127.0.0.1:4321/start"},
      {"outside address while booting", boot_phase(), "HTTPS://Example.COM",
       "Blocked in-app navigation to https://example.com/"},
      {"embedded page while booting", boot_phase(), "velta://localhost/index.html", std::nullopt},
      {"loopback once stored", managed_phase(), "http://127.0.0.1:4321/", std::nullopt},
      {"back to the embedded page", managed_phase(), "velta://localhost/index.html",
       "Blocked in-app navigation to velta://localhost/index.html"},
      {"outside address once managed", managed_phase(), "https://example.com/a b",
       "Blocked in-app navigation to https://example.com/a%20b"},
      {"poisoned lock", poisoned(managed_phase()), "http://127.0.0.1:4321/",
       "Blocked in-app navigation to http://127.0.0.1:4321/"},
      {"unparsable target", boot_phase(), "http://[::1", "Blocked in-app navigation to http://[::1"},
      // Credentials make any target foreign, and they stay out of the log.
      {"managed origin with user and password", managed_phase(), "http://user:pass@127.0.0.1:4321/",
       "Blocked in-app navigation to http://127.0.0.1:4321/"},
      {"managed origin with a user name", managed_phase(), "http://user@127.0.0.1:4321/x?q#f",
       "Blocked in-app navigation to http://127.0.0.1:4321/x?q#f"},
      {"managed origin with an empty user and a password", managed_phase(), "http://:pass@127.0.0.1:4321/",
       "Blocked in-app navigation to http://127.0.0.1:4321/"},
      {"embedded page with credentials", boot_phase(), "velta://user:pass@localhost/index.html",
       "Blocked in-app navigation to velta://localhost/index.html"},
  };
  for (const auto& c : cases) {
    const auto before = HostLogDir::lines();
    EXPECT_EQ(guard_in_app_navigation(c.origin, c.target), !c.line.has_value()) << c.what;
    auto after = HostLogDir::lines();
    ASSERT_GE(after.size(), before.size()) << c.what;
    std::vector<std::string> added(after.begin() + static_cast<long>(before.size()), after.end());
    if (c.line) EXPECT_EQ(added, std::vector<std::string>{*c.line}) << c.what;
    else EXPECT_TRUE(added.empty()) << c.what;
  }
}

}  // namespace
}  // namespace veskor
