#pragma once

#include <httplib.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace veskor::backend::testing {

// One event of a server-sent-event stream, read the way the web page reads
// it: the `event:` name ("message" without one) and the `data:` lines
// joined by LF, parsed as JSON (discarded when it is no JSON).
struct SseEvent {
  std::string event;
  nlohmann::json data;
};

// Cuts complete blocks (ended by a blank line) off the front of `buffer`
// and answers their events; an unfinished block stays in the buffer.
// Blocks without data lines (comments) yield nothing.
inline std::vector<SseEvent> take_sse_events(std::string& buffer) {
  std::vector<SseEvent> events;
  for (auto end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
    const std::string block = buffer.substr(0, end);
    buffer.erase(0, end + 2);
    SseEvent event{"message", nullptr};
    std::string data;
    bool has_data = false;
    std::size_t from = 0;
    while (from <= block.size()) {
      const auto to = std::min(block.find('\n', from), block.size());
      const std::string_view line(block.data() + from, to - from);
      if (line.starts_with("event:")) {
        event.event = std::string(line.substr(6));
        event.event.erase(0, event.event.find_first_not_of(' '));
      } else if (line.starts_with("data:")) {
        std::string_view value = line.substr(5);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        if (has_data) data += '\n';
        data += value;
        has_data = true;
      }
      from = to + 1;
    }
    if (!has_data) continue;
    event.data = nlohmann::json::parse(data, nullptr, false);
    events.push_back(std::move(event));
  }
  return events;
}

struct StreamAnswer {
  int status = 0;
  httplib::Headers headers;
  std::string body;  // everything received
  std::vector<SseEvent> events;
  bool connected = false;
};

// Sends a request and reads the answer as it arrives, handing each complete
// event to `on_event` (answering false stops reading there).
inline StreamAnswer stream_request(httplib::Client& client, const std::string& method,
                                   const std::string& path, httplib::Headers headers,
                                   const std::function<bool(const SseEvent&)>& on_event = {}) {
  StreamAnswer answer;
  std::string pending;
  httplib::Request req;
  req.method = method;
  req.path = path;
  req.headers = std::move(headers);
  req.headers.emplace("Accept", "text/event-stream");
  req.response_handler = [&](const httplib::Response& res) {
    answer.status = res.status;
    answer.headers = res.headers;
    return true;
  };
  req.content_receiver = [&](const char* data, std::size_t size, std::uint64_t, std::uint64_t) {
    answer.body.append(data, size);
    pending.append(data, size);
    for (SseEvent& event : take_sse_events(pending)) {
      answer.events.push_back(event);
      if (on_event && !on_event(answer.events.back())) return false;
    }
    return true;
  };
  httplib::Response res;
  httplib::Error error = httplib::Error::Success;
  answer.connected = client.send(req, res, error) || error == httplib::Error::Canceled;
  if (answer.status == 0) answer.status = res.status;
  return answer;
}

}  // namespace veskor::backend::testing
