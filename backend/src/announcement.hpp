#pragma once

#include <cstdint>
#include <string>

namespace veskor::backend {

inline constexpr const char* kAnnouncementPrefix = "VESKOR_SIDECAR_BOUND ";

// The line (without its line end) that tells the host where this service
// listens: the prefix, then {"port":N,"launch_id":"..."}.
std::string listener_announcement(std::uint16_t port, const std::string& launch_id);

// Writes the announcement and a line feed to standard output and flushes it.
// Returns false when standard output does not take it.
bool write_listener_announcement(std::uint16_t port, const std::string& launch_id);

}  // namespace veskor::backend
