// Waiting until the announced backend answers ready, then moving the main
// window to the backend's origin.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "velta/app.hpp"

namespace veskor {

inline constexpr std::uint32_t kReadinessAttempts = 360;
// The wait the failure message names: the attempts' pauses when every
// attempt is refused at once.
inline constexpr int kReadinessWaitSecs = 180;

// The attempts of the readiness thread: kReadinessAttempts, or, in
// automation mode only, the count named by VESKOR_E2E_READINESS_ATTEMPTS, so
// that an end-to-end run can reach the failure branch without waiting 180 s.
std::uint32_t readiness_attempts();

struct ProbeTimings {
  std::chrono::milliseconds request_limit{2000};
  std::chrono::milliseconds pause{500};
};

// GETs http://127.0.0.1:{port}/api/readiness up to `attempts` times, with
// both identity headers when both texts are given and never through a proxy.
// True at the first status from 200 to 299; every other outcome pauses
// before the next attempt (also after the last one).
bool probe_backend_readiness(std::uint16_t port, std::uint32_t attempts, const std::optional<std::string>& token,
                             const std::optional<std::string>& launch_identity, ProbeTimings timings = {});

// Body of the readiness thread: probes, marks the backend ready, gives the
// main window its theme background, navigates it to the managed origin and
// emits "backend-ready"; "backend-failed" when the backend does not become
// ready or the window cannot be navigated. Never stops the backend.
void wait_ready_and_navigate(velta::AppHandle app, std::string api_token, std::string launch_identity,
                             std::uint16_t port);

}  // namespace veskor
