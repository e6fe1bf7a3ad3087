#include "lib/sidecar/sidecar_announcement.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veskor {
namespace {

using std::string;

struct Case {
  string line;
  std::optional<SidecarBoundMessage> expected;
};

TEST(ListenerAnnouncement, AcceptsTheMessageInItsForms) {
  const Case cases[] = {
      {R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":"abc"})", SidecarBoundMessage{8123, "abc"}},
      {R"(VESKOR_SIDECAR_BOUND {"launch_id":"abc","port":8123})", SidecarBoundMessage{8123, "abc"}},
      {"VESKOR_SIDECAR_BOUND \t {\"port\": 1, \"launch_id\": \"x\"} \r\n ", SidecarBoundMessage{1, "x"}},
      {R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":"abc","version":{"port":1},"more":[1,2]})",
       SidecarBoundMessage{8123, "abc"}},
      {R"(VESKOR_SIDECAR_BOUND [8123,"abc"])", SidecarBoundMessage{8123, "abc"}},
      {R"(VESKOR_SIDECAR_BOUND {"port":0,"launch_id":""})", SidecarBoundMessage{0, ""}},
      {R"(VESKOR_SIDECAR_BOUND {"port":65535,"launch_id":"a\"b\u00e4"})", SidecarBoundMessage{65535, "a\"b\xC3\xA4"}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_listener_announcement(c.line), c.expected) << c.line;
}

TEST(ListenerAnnouncement, LinesThatAreNotAnnouncements) {
  const string rejected[] = {
      "",
      "VESKOR_SIDECAR_BOUND ",
      R"(VESKOR_SIDECAR_BOUND{"port":8123,"launch_id":"abc"})",
      R"( VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":"abc"})",
      R"(veskor_sidecar_bound {"port":8123,"launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":"abc"} ready)",
      R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":"abc"}{})",
      R"(VESKOR_SIDECAR_BOUND {"port":70000,"launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":-1,"launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":8123.0,"launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":8.123e3,"launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":"8123","launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":8123,"port":8123,"launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":"abc","launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":8123})",
      R"(VESKOR_SIDECAR_BOUND {"launch_id":"abc"})",
      R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":7})",
      R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":null})",
      R"(VESKOR_SIDECAR_BOUND [8123,"abc",1])",
      R"(VESKOR_SIDECAR_BOUND ["abc",8123])",
      R"(VESKOR_SIDECAR_BOUND "8123")",
      R"(VESKOR_SIDECAR_BOUND null)",
      R"(VESKOR_SIDECAR_BOUND {"port":8123,"launch_id":"abc")",
      "VESKOR_SIDECAR_BOUND \xEF\xBB\xBF{\"port\":8123,\"launch_id\":\"abc\"}",
      "VESKOR_SIDECAR_BOUND \f{\"port\":8123,\"launch_id\":\"abc\"}",
  };
  for (const auto& line : rejected) EXPECT_EQ(parse_listener_announcement(line), std::nullopt) << line;
}

}  // namespace
}  // namespace veskor
