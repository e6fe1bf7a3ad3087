// The backend's listener announcement: the one stdout line that names the
// loopback port it listens on and the launch it belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veskor {

inline constexpr std::string_view kAnnouncementPrefix = "VESKOR_SIDECAR_BOUND ";

struct SidecarBoundMessage {
  std::uint16_t port = 0;
  std::string launch_id;

  bool operator==(const SidecarBoundMessage&) const = default;
};

// The message of an announcement line, or nullopt when the line is an
// ordinary one: it does not start with the prefix byte for byte, or the JSON
// after it is not exactly one message. Accepts any port and any identity;
// judging them is the launch's business.
std::optional<SidecarBoundMessage> parse_listener_announcement(std::string_view line);

}  // namespace veskor
