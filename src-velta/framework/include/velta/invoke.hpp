#pragma once
// One call of a named command from a page, and the one answer it gets.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "velta/command_body.hpp"

namespace velta {

// What a command answers: a JSON value, raw bytes, or an error message.
struct Answer {
  enum class Kind { Json, Bytes, Error };
  Kind kind = Kind::Json;
  nlohmann::json json;
  std::shared_ptr<std::vector<std::uint8_t>> bytes;
  std::string error;

  static Answer ok(nlohmann::json value) { return Answer{Kind::Json, std::move(value), nullptr, {}}; }
  static Answer raw(std::vector<std::uint8_t> data) {
    return Answer{Kind::Bytes, nullptr, std::make_shared<std::vector<std::uint8_t>>(std::move(data)), {}};
  }
  static Answer fail(std::string message) { return Answer{Kind::Error, nullptr, nullptr, std::move(message)}; }
};

// Delivers exactly one answer. Copies share the same slot: the first answer
// wins and later ones are dropped. When the last copy goes away unanswered the
// call is rejected, so a page promise never hangs.
class Responder {
 public:
  using Sink = std::function<void(Answer)>;
  Responder() = default;
  explicit Responder(Sink sink) : slot_(std::make_shared<Slot>(std::move(sink))) {}

  bool respond(Answer answer) const {
    if (!slot_) return false;
    return slot_->deliver(std::move(answer));
  }
  bool resolve(nlohmann::json value) const { return respond(Answer::ok(std::move(value))); }
  bool reject(std::string message) const { return respond(Answer::fail(std::move(message))); }
  bool answered() const { return slot_ && slot_->done.load(); }

 private:
  struct Slot {
    explicit Slot(Sink s) : sink(std::move(s)) {}
    ~Slot() {
      if (!done.exchange(true) && sink) sink(Answer::fail("the command was dropped without an answer"));
    }
    bool deliver(Answer answer) {
      if (done.exchange(true)) return false;
      if (sink) sink(std::move(answer));
      return true;
    }
    Sink sink;
    std::atomic<bool> done{false};
  };
  std::shared_ptr<Slot> slot_;
};

// The command a page sent, with what the channel learned about its caller
// before any work: the window it belongs to and the page's URL at arrival.
struct Invoke {
  std::string command;
  nlohmann::json args = nlohmann::json::object();
  // Long string arguments read in place from the request body; `args` holds
  // each of them as an empty string.
  BodyStrings body_strings;
  std::string window_label;
  std::string page_url;
  Responder responder;
};

}  // namespace velta
