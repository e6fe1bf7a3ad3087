/*
 * Implements a one-slot channel in which sender and receiver share one state block; its mutex
 * guards the message and the two liveness flags, and every change notifies the condition variable.
 * A send fills the slot only while the receiver lives and the slot is empty, and each successful
 * receive empties it again. Closing either end clears its flag, so the other side stops waiting or
 * stops delivering.
 */
#include "lib/sidecar/sidecar_channel.hpp"

namespace veskor {

std::string_view recv_failure_text(RecvFailure failure) {
  return failure == RecvFailure::Timeout ? "timed out waiting on channel"
                                         : "channel is empty and sending half is closed";
}

bool BoundSender::send(SidecarBoundMessage message) {
  if (!state_) return false;
  bool delivered = false;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->receiver_alive && !state_->message) {
      state_->message = std::move(message);
      delivered = true;
    }
  }
  state_->changed.notify_all();
  return delivered;
}

void BoundSender::close() {
  if (!state_) return;
  {
    std::lock_guard lock(state_->mutex);
    state_->sender_alive = false;
  }
  state_->changed.notify_all();
  state_.reset();
}

BoundReceiver::~BoundReceiver() {
  if (!state_) return;
  std::lock_guard lock(state_->mutex);
  state_->receiver_alive = false;
  state_->message.reset();
}

std::variant<SidecarBoundMessage, RecvFailure> BoundReceiver::recv_until(
    std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(state_->mutex);
  while (true) {
    if (state_->message) {
      SidecarBoundMessage message = std::move(*state_->message);
      state_->message.reset();
      return message;
    }
    if (!state_->sender_alive) return RecvFailure::Disconnected;
    if (state_->changed.wait_until(lock, deadline) == std::cv_status::timeout) {
      // After a timeout the state is checked once more, so a message that arrived right at the
      // deadline still wins over Timeout.
      if (state_->message) continue;
      if (!state_->sender_alive) return RecvFailure::Disconnected;
      return RecvFailure::Timeout;
    }
  }
}

std::pair<BoundSender, BoundReceiver> bound_message_channel() {
  auto state = std::make_shared<detail::BoundChannelState>();
  return {BoundSender(state), BoundReceiver(state)};
}

}  // namespace veskor
