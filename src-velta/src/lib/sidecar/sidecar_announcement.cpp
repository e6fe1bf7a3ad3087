#include "lib/sidecar/sidecar_announcement.hpp"

#include <limits>

#include <nlohmann/json.hpp>

namespace veskor {
namespace {

using nlohmann::json;

// "port" is an integer from 0 to 65535 written without fraction or exponent;
// a float never qualifies, even when its value is whole.
std::optional<std::uint16_t> port_from(const json& value) {
  if (value.is_number_unsigned()) {
    const auto port = value.get<std::uint64_t>();
    if (port <= std::numeric_limits<std::uint16_t>::max()) return static_cast<std::uint16_t>(port);
  }
  return std::nullopt;
}

std::optional<SidecarBoundMessage> message_from(const json& value) {
  if (value.is_array()) {
    if (value.size() != 2 || !value[1].is_string()) return std::nullopt;
    auto port = port_from(value[0]);
    if (!port) return std::nullopt;
    return SidecarBoundMessage{*port, value[1].get<std::string>()};
  }
  if (!value.is_object()) return std::nullopt;
  const auto port_it = value.find("port");
  const auto id_it = value.find("launch_id");
  if (port_it == value.end() || id_it == value.end() || !id_it->is_string()) return std::nullopt;
  auto port = port_from(*port_it);
  if (!port) return std::nullopt;
  return SidecarBoundMessage{*port, id_it->get<std::string>()};
}

}  // namespace

std::optional<SidecarBoundMessage> parse_listener_announcement(std::string_view line) {
  if (!line.starts_with(kAnnouncementPrefix)) return std::nullopt;
  const std::string_view body = line.substr(kAnnouncementPrefix.size());
  // The JSON reader below would skip a byte-order mark; JSON text has none.
  if (body.starts_with("\xEF\xBB\xBF")) return std::nullopt;

  // A key of the message given twice rejects the line, even with equal
  // values; the tree below would silently keep the last one.
  bool repeated_key = false;
  int port_keys = 0;
  int id_keys = 0;
  const json::parser_callback_t count_keys = [&](int depth, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
      const auto& key = parsed.get_ref<const std::string&>();
      if (key == "port" && ++port_keys > 1) repeated_key = true;
      if (key == "launch_id" && ++id_keys > 1) repeated_key = true;
    }
    return true;
  };
  const json value = json::parse(body.begin(), body.end(), count_keys, /*allow_exceptions=*/false);
  if (value.is_discarded() || repeated_key) return std::nullopt;
  return message_from(value);
}

}  // namespace veskor
