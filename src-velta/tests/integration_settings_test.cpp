#include "integration_broker/integration_settings.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace veskor {
namespace {

struct Accepted {
  std::string text;
  bool enabled;
};

TEST(ParseIntegrationSettings, AcceptsTheObjectAndTheOneBooleanArray) {
  const std::vector<Accepted> cases = {
      {R"({"enabled":true})", true},
      {R"({"enabled":false})", false},
      {" \n\t{ \"enabled\" : true }\r\n ", true},
      {R"({"enabled":true,"x":1})", true},
      {R"({"x":{"enabled":false},"enabled":true})", true},
      {R"({"enabled":false,"list":[1,{"enabled":true}],"y":"z","n":null})", false},
      {R"({"x":1,"x":2,"enabled":true})", true},
      {R"({"enabl\u0065d":true})", true},
      {R"([true])", true},
      {" [ false ] ", false},
  };
  for (const auto& c : cases) {
    const ParsedIntegrationSettings parsed = parse_integration_settings(c.text);
    ASSERT_TRUE(parsed) << c.text << ": " << parsed.error;
    EXPECT_EQ(parsed.settings->enabled, c.enabled) << c.text;
  }
}

TEST(ParseIntegrationSettings, RefusesEverythingElse) {
  const std::vector<std::string> cases = {
      // missing, repeated or not boolean
      R"({})", R"({"x":true})", R"({"Enabled":true})",
      R"({"enabled":true,"enabled":true})", R"({"enabled":false,"enabled":true})",
      R"({"enabled":"true"})", R"({"enabled":1})", R"({"enabled":null})",
      R"({"enabled":[true]})", R"({"enabled":{}})",
      // arrays other than one boolean
      R"([])", R"([true,true])", R"([true,1])", R"(["true"])", R"([[true]])", R"([null])",
      // other shapes
      "true", "null", "1", R"("enabled")",
      // not JSON, or trailing text
      "", "   ", "not json", R"({"enabled":tru)", R"({"enabled":true,})",
      R"({"enabled":true}x)", R"({"enabled":true}{})", R"([true] [true])",
      R"({"enabled":true /* note */})", "\xEF\xBB\xBF{\"enabled\":true}",
      "{\"enabled\":true,\"x\":\"\xFF\"}",
  };
  for (const auto& text : cases) {
    const ParsedIntegrationSettings parsed = parse_integration_settings(text);
    EXPECT_FALSE(parsed) << text;
    EXPECT_FALSE(parsed.error.empty()) << text;
  }
}

TEST(ParseIntegrationSettings, SaysWhyKeyErrorsFail) {
  EXPECT_EQ(parse_integration_settings(R"({"enabled":true,"enabled":true})").error,
            "duplicate field `enabled`");
  EXPECT_EQ(parse_integration_settings(R"({"other":true})").error, "missing field `enabled`");
}

TEST(ReadIntegrationSetting, UnreachableCredentialStoreReadsAsOffSilently) {
  EXPECT_EXIT(
      {
        ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/veskor-test-bus", 1);
        ::unsetenv("DISPLAY");
        std::exit(read_integration_setting() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

}  // namespace
}  // namespace veskor
