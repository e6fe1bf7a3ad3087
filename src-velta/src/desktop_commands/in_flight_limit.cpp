#include "desktop_commands/in_flight_limit.hpp"

namespace veskor {

namespace {

// Far above what the page asks for at once (it reads a batch one document
// after the other), far below the blocking-task pool's bound.
constexpr unsigned kFileWorkInFlight = 8;

}  // namespace

std::optional<InFlightLimit::Slot> InFlightLimit::try_enter() {
  unsigned held = in_flight_.load();
  do {
    if (held >= limit_) return std::nullopt;
  } while (!in_flight_.compare_exchange_weak(held, held + 1));
  return Slot(*this);
}

InFlightLimit& document_read_limit() {
  static InFlightLimit limit(kFileWorkInFlight);
  return limit;
}

InFlightLimit& export_write_limit() {
  static InFlightLimit limit(kFileWorkInFlight);
  return limit;
}

}  // namespace veskor
