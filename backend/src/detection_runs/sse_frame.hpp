#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace veskor::backend::detection_runs {

// One server-sent event: an `event:` line with the name, one `data:` line
// with the JSON on a single line, and the blank line that ends the block.
std::string sse_frame(std::string_view event_name, const nlohmann::ordered_json& data);

// A comment block that keeps an idle stream alive; readers skip it.
inline constexpr std::string_view kSseKeepAlive = ": keep-alive\n\n";

}  // namespace veskor::backend::detection_runs
