#pragma once
// The native update of the portable build: the check that asks the updater
// plug-in for a newer signed package and keeps it pending, and the install
// that downloads it with progress events, has it verified and installed.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "lib/app_state.hpp"
#include "velta/invoke.hpp"
#include "velta/plugins/updater.hpp"

namespace veskor {

inline constexpr const char* kAppImageOnly = "native updates are AppImage-only on Linux; use the download page";
inline constexpr const char* kPoisonedLock = "poisoned lock: another task failed inside";
inline constexpr const char* kNoPendingUpdate = "no pending update — call check_native_update first";

// What the commands need of the application, so tests can stand in for it.
struct NativeUpdateSite {
  // The updater plug-in's builder from the configuration, or why there is none.
  std::function<std::variant<velta::UpdaterBuilder, std::string>()> updater_builder;
  // Sends a host event with its payload; failures are ignored.
  std::function<void(const std::string& event, nlohmann::json payload)> emit;
};

// Progress of one download: an event at most once per MiB of new data, plus
// one at the exact end when the total is known.
class DownloadProgress {
 public:
  static constexpr std::uint64_t kStep = 1024 * 1024;
  // The `update-download-progress` payload to emit for this chunk, if any.
  std::optional<nlohmann::json> on_chunk(std::size_t length, std::optional<std::uint64_t> total);

 private:
  std::uint64_t downloaded_ = 0;
  std::uint64_t last_reported_ = 0;
};

velta::Answer check_native_update(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                  const std::optional<std::string>& language, PendingUpdate& pending,
                                  const NativeUpdateSite& site);

velta::Answer install_native_update(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                    PendingUpdate& pending, const NativeUpdateSite& site);

}  // namespace veskor
