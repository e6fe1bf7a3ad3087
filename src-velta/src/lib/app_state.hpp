#pragma once
// The host's state objects, registered once at start-up and shared between the
// main thread, command tasks and worker threads. Each carries its own lock, is
// a single flag, or is a text that never changes.
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "velta/plugins/fs_scope.hpp"
#include "velta/plugins/updater.hpp"
#include "velta/poison_mutex.hpp"

namespace veskor {

// The running backend's launch identity and loopback port, once announced.
struct ManagedOriginValue {
  std::string launch_identity;
  std::uint16_t port = 0;
};

// Shared handle: the registry and the navigation guard hold the same lock.
struct ManagedOrigin {
  std::shared_ptr<velta::PoisonMutex<std::optional<ManagedOriginValue>>> handle =
      std::make_shared<velta::PoisonMutex<std::optional<ManagedOriginValue>>>();
};

// Each chosen path (by its components) with the identity of the folder
// that held it when it was chosen; none when that was no directory.
using ExportChoices = std::map<std::filesystem::path, std::optional<velta::FileIdentity>>;
struct ExportSaveValue {
  std::optional<std::filesystem::path> last_folder;
  ExportChoices chosen;
};
struct ExportSaveState {
  velta::PoisonMutex<ExportSaveValue> lock;
};

struct BackendReady {
  std::atomic<bool> ready{false};
};

// The backend child process, while the host owns it. Whoever collects the
// child keeps its wait status here, and every query and wait happens under
// the `SidecarChild` lock, so the pid is never waited for twice nor used
// after the kernel could have given it to another process.
struct SidecarProcess {
  pid_t pid = -1;
  std::optional<int> wait_status;  // set once the child has been collected
};
struct SidecarChild {
  velta::PoisonMutex<std::optional<SidecarProcess>> lock;
};

struct BackendToken {
  const std::string value;
};

struct BackendLaunchIdentity {
  const std::string value;
};

struct BackendFailure {
  velta::PoisonMutex<std::optional<std::string>> lock;
};

class BrokerServer;
struct IntegrationHostValue {
  std::optional<std::string> token;
  std::shared_ptr<BrokerServer> server;
  std::optional<std::uint16_t> port;
};
struct IntegrationHost {
  velta::PoisonMutex<IntegrationHostValue> lock;
  std::atomic<bool> enabled{false};
};

struct PendingIntegrationIntent {
  velta::PoisonMutex<std::optional<std::string>> lock;
};

// The update the last native check found, as the updater plug-in gave it.
struct PendingUpdate {
  velta::PoisonMutex<std::optional<velta::Update>> lock;
};

// The values start-up hands to the set-up hook, which moves them into the
// backend launch.
struct SidecarLaunchConfig {
  std::string api_token;
  std::string launch_identity;
  std::string app_version;
  std::optional<std::string> integration_token;
};

// A copy of the integration token, or none when there is none or the lock is
// poisoned.
std::optional<std::string> integration_token(IntegrationHost& host);

}  // namespace veskor
