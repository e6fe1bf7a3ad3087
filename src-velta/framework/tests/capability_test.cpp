/*
 * Tests a command capability table where grants tie a command to window-label patterns and to
 * either the local embedded page or remote URLs matching the loopback pattern, and allows()
 * answers per command, window, context and page URL. A shared table grants three commands to
 * window "main" in both contexts. The tests check exact command and label matching, which remote
 * URLs the pattern admits, that local and remote grants never cross, and that a deny entry beats a
 * grant only in its own context. Window patterns are globs with * and ?, and bracket classes do
 * not compile.
 */
#include "velta/capability.hpp"

#include <gtest/gtest.h>

namespace {

using velta::CapabilityTable;
using velta::CommandGrant;
using velta::Url;
using velta::WindowPattern;

// The only commands application_table grants; every other name must be refused.
constexpr const char* kGranted[] = {"plugin:app|version", "plugin:event|listen", "plugin:event|unlisten"};

WindowPattern window(const char* pattern) {
  // A pattern that fails to compile fails the current test.
  auto compiled = WindowPattern::compile(pattern);
  EXPECT_TRUE(compiled.has_value()) << pattern;
  return *compiled;
}

// The application's capability: the three commands for window "main", on
// the embedded origin and on remote pages matching the loopback pattern.
CapabilityTable application_table() {
  CapabilityTable table;
  for (const char* command : kGranted) {
    // The remote pattern is parsed anew for each command, and a parse failure reports its error.
    const auto remote = velta::parse_remote_url_pattern();
    EXPECT_TRUE(remote) << remote.error;
    table.allow(command, CommandGrant::local({window("main")}));
    table.allow(command, CommandGrant::remote(remote.pattern, {window("main")}));
  }
  return table;
}

struct Call {
  const char* command;
  const char* window;
  const char* page;  // nullptr: the embedded (local) page
  bool allowed;
};

void expect_calls(const CapabilityTable& table, std::initializer_list<Call> calls) {
  for (const auto& c : calls) {
    SCOPED_TRACE(std::string(c.command) + " from " + c.window + " on " + (c.page ? c.page : "local page"));
    if (!c.page) {
      // Local calls pass true and no URL.
      EXPECT_EQ(table.allows(c.command, c.window, true, static_cast<const Url*>(nullptr)), c.allowed);
      continue;
    }
    const auto url = Url::parse(c.page);
    ASSERT_TRUE(url.has_value());
    // Remote calls are checked with both the parsed URL and the raw string, and the two must
    // agree.
    EXPECT_EQ(table.allows(c.command, c.window, false, &*url), c.allowed);
    EXPECT_EQ(table.allows(c.command, c.window, false, std::string_view(c.page)), c.allowed);
  }
}

TEST(CapabilityTableTest, GrantsTheThreeCommandsToWindowMainLocallyAndOnLoopback) {
  const auto table = application_table();
  for (const char* command : kGranted) {
    expect_calls(table, {
                            {command, "main", nullptr, true},
                            {command, "main", "http://127.0.0.1:8123/", true},
                            {command, "main", "http://127.0.0.1:51234/index.html?x=1#top", true},
                            {command, "main", "http://127.0.0.1/", true},
                            {command, "main", "http://localhost:8123/", false},
                            {command, "main", "http://127.0.0.2:8123/", false},
                            {command, "main", "https://127.0.0.1:8123/", false},
                            {command, "main", "http://[::1]:8123/", false},
                            {command, "settings", nullptr, false},
                            {command, "settings", "http://127.0.0.1:8123/", false},
                            {command, "Main", nullptr, false},
                        });
  }
}

TEST(CapabilityTableTest, RefusesEveryOtherCommand) {
  const auto table = application_table();
  // A trailing space or an empty name is not a granted command.
  expect_calls(table, {
                          {"plugin:dialog|open", "main", nullptr, false},
                          {"plugin:dialog|open", "main", "http://127.0.0.1:8123/", false},
                          {"plugin:event|emit", "main", nullptr, false},
                          {"plugin:event|emit", "main", "http://127.0.0.1:8123/", false},
                          {"plugin:app|version ", "main", nullptr, false},
                          {"", "main", nullptr, false},
                      });
}

TEST(CapabilityTableTest, RemotePageWithoutUsableUrlGetsNoRemoteGrant) {
  const auto table = application_table();
  // A remote call with no URL, an unparsable string or an empty string matches no remote grant.
  EXPECT_FALSE(table.allows("plugin:app|version", "main", false, static_cast<const Url*>(nullptr)));
  EXPECT_FALSE(table.allows("plugin:app|version", "main", false, std::string_view("not a url")));
  EXPECT_FALSE(table.allows("plugin:app|version", "main", false, std::string_view("")));
}

// A local grant never covers a remote page, nor a remote grant a local one,
// whatever URL comes along.
TEST(CapabilityTableTest, GrantCoversOnlyItsOwnExecutionContext) {
  const auto loopback = Url::parse("http://127.0.0.1:8123/");
  CapabilityTable local_only;
  local_only.allow("plugin:app|version", CommandGrant::local({window("main")}));
  // With the local flag set the local grant applies even though a URL is supplied.
  EXPECT_TRUE(local_only.allows("plugin:app|version", "main", true, &*loopback));
  EXPECT_FALSE(local_only.allows("plugin:app|version", "main", false, &*loopback));
  CapabilityTable remote_only;
  remote_only.allow("plugin:app|version",
                    CommandGrant::remote(velta::parse_remote_url_pattern().pattern, {window("main")}));
  EXPECT_FALSE(remote_only.allows("plugin:app|version", "main", true, &*loopback));
  EXPECT_TRUE(remote_only.allows("plugin:app|version", "main", false, &*loopback));
}

TEST(CapabilityTableTest, DenyEntryWinsOverGrant) {
  auto table = application_table();
  // "ma*" covers "main", but this deny is local only, so the remote grant for listen still holds
  // and unlisten is untouched.
  table.deny("plugin:event|listen", CommandGrant::local({window("ma*")}));
  expect_calls(table, {
                          {"plugin:event|listen", "main", nullptr, false},
                          {"plugin:event|listen", "main", "http://127.0.0.1:8123/", true},
                          {"plugin:event|unlisten", "main", nullptr, true},
                      });
  table.deny("plugin:event|unlisten",
             CommandGrant::remote(velta::parse_remote_url_pattern().pattern, {window("other")}));
  // This remote deny names window "other", which does not match "main", so the grant stands.
  expect_calls(table, {{"plugin:event|unlisten", "main", "http://127.0.0.1:8123/", true}});
}

TEST(WindowPatternTest, MatchesLabelsByGlob) {
  // '?' matches exactly one character and never none, and a two-byte UTF-8 character counts as
  // one, so matching is not byte by byte; '*' matches any run, empty included, and "*ab" on "abab"
  // needs the later occurrence.
  const struct {
    const char* pattern;
    const char* label;
    bool matches;
  } cases[] = {
      {"main", "main", true},
      {"main", "main2", false},
      {"main", "mai", false},
      {"main", "Main", false},
      {"ma*", "main", true},
      {"ma*", "ma", true},
      {"*", "", true},
      {"*", "any-label", true},
      {"m?in", "main", true},
      {"m?in", "min", false},
      {"?", "", false},
      {"?", "\xC3\xA4", true},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXcYYb", false},
      {"*-panel", "left-panel", true},
      {"*a", "banana", true},
      {"*ab", "abab", true},
      {"a**", "a", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " vs " + c.label);
    EXPECT_EQ(window(c.pattern).matches(c.label), c.matches);
  }
}

TEST(WindowPatternTest, RefusesCharacterClasses) {
  // An opening or closing bracket anywhere, paired or not, makes compile return nothing.
  for (const char* pattern : {"[ab]", "main[", "ma]n"}) {
    SCOPED_TRACE(pattern);
    EXPECT_FALSE(WindowPattern::compile(pattern).has_value());
  }
}

}  // namespace
