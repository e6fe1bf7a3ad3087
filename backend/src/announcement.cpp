#include "announcement.hpp"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace veskor::backend {

std::string listener_announcement(std::uint16_t port, const std::string& launch_id) {
  const nlohmann::ordered_json message = {{"port", port}, {"launch_id", launch_id}};
  // The host reads the line as UTF-8; a launch id that is not valid UTF-8
  // cannot be echoed faithfully anyway, so it is replaced rather than thrown on.
  return kAnnouncementPrefix +
         message.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool write_listener_announcement(std::uint16_t port, const std::string& launch_id) {
  const std::string line = listener_announcement(port, launch_id) + "\n";
  const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
  return std::fflush(stdout) == 0 && written;
}

}  // namespace veskor::backend
