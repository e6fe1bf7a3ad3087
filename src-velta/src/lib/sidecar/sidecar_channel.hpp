// `bound_message_channel`: a channel with room for the one listener
// announcement that passes from the stdout pump to the waiting launch.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "lib/sidecar/sidecar_announcement.hpp"

namespace veskor {

namespace detail {
struct BoundChannelState {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<SidecarBoundMessage> message;
  bool sender_alive = true;
  bool receiver_alive = true;
};
}  // namespace detail

// Why a receive ended without a message.
enum class RecvFailure { Timeout, Disconnected };

// "timed out waiting on channel" / "channel is empty and sending half is closed".
std::string_view recv_failure_text(RecvFailure failure);

// The only sending end. Dropping it (or sending) closes the sending half.
class BoundSender {
 public:
  explicit BoundSender(std::shared_ptr<detail::BoundChannelState> state) : state_(std::move(state)) {}
  BoundSender(BoundSender&&) noexcept = default;
  BoundSender& operator=(BoundSender&&) = delete;
  ~BoundSender() { close(); }

  // Never waits. False when the receiver is gone (the message is dropped).
  bool send(SidecarBoundMessage message);
  void close();

 private:
  std::shared_ptr<detail::BoundChannelState> state_;
};

class BoundReceiver {
 public:
  explicit BoundReceiver(std::shared_ptr<detail::BoundChannelState> state) : state_(std::move(state)) {}
  BoundReceiver(BoundReceiver&&) noexcept = default;
  BoundReceiver& operator=(BoundReceiver&&) = delete;
  ~BoundReceiver();

  // The message sent before `deadline`, also one sent just before the sender
  // was dropped; Disconnected at once when the channel is empty and the
  // sender is gone; Timeout when the deadline passes.
  std::variant<SidecarBoundMessage, RecvFailure> recv_until(std::chrono::steady_clock::time_point deadline);

 private:
  std::shared_ptr<detail::BoundChannelState> state_;
};

std::pair<BoundSender, BoundReceiver> bound_message_channel();

}  // namespace veskor
