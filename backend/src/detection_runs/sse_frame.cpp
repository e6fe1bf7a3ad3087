#include "detection_runs/sse_frame.hpp"

#include <stdexcept>

namespace veskor::backend::detection_runs {

std::string sse_frame(std::string_view event_name, const nlohmann::ordered_json& data) {
  // A line break in the name would start a field of its own.
  if (event_name.empty() || event_name.find_first_of("\r\n") != std::string_view::npos) {
    throw std::invalid_argument("an event name is one non-empty line");
  }
  // Compact JSON escapes every line break inside strings, so the data stays
  // one line; text that is not UTF-8 is replaced rather than sent broken.
  const std::string json = data.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  std::string frame;
  frame.reserve(event_name.size() + json.size() + 16);
  frame.append("event: ").append(event_name).append("\n");
  frame.append("data: ").append(json).append("\n\n");
  return frame;
}

}  // namespace veskor::backend::detection_runs
