/*
 * Publishes the discovery file that gives local programs the app version, the backend port, the
 * broker port and the token. write_discovery_file copies the token and broker port under the
 * host's lock and takes a snapshot of the managed origin. It refuses unless all three are present.
 * publish_discovery_file then writes the JSON text to a hidden temporary file in the data
 * directory and renames it to integration.json.
 */
#include "integration_broker/discovery_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "integration_broker/broker_protocol.hpp"
#include "lib/app_state.hpp"
#include "lib/host_files.hpp"
#include "lib/managed_origin.hpp"
#include "lib/uuid.hpp"

namespace veskor {
namespace {

constexpr const char* kDiscoveryFileName = "integration.json";

std::string os_error(int error) { return std::error_code(error, std::generic_category()).message(); }

// Keeps writing until every byte is out and retries a write cut short by a signal; a return of 0
// counts as failure, so the loop cannot spin forever.
bool write_all(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

// Built by hand so the key order and the layout are fixed; the string values go through
// json_string for quoting and escaping.
std::string discovery_file_text(const DiscoveryFile& file) {
  return "{\n"
         "  \"version\": 1,\n"
         "  \"app_version\": " + json_string(file.app_version) + ",\n"
         "  \"backend_port\": " + std::to_string(file.backend_port) + ",\n"
         "  \"broker_port\": " + std::to_string(file.broker_port) + ",\n"
         "  \"token\": " + json_string(file.token) + "\n"
         "}";
}

std::filesystem::path discovery_file_path() { return host_data_dir() / kDiscoveryFileName; }

std::optional<std::string> publish_discovery_file(const std::filesystem::path& dir, const std::string& text) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  if (ec) return "could not create the data directory: " + ec.message();

  // The random part makes each temporary name new, and O_EXCL below refuses a name that already
  // exists rather than reusing it.
  const std::filesystem::path temporary = dir / ("." + std::string(kDiscoveryFileName) + "." + random_uuid_v4() + ".tmp");
  // O_NOFOLLOW refuses a symbolic link at the temporary path, and mode 0600 gives read and write
  // to the owner only.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return "could not write the discovery file: " + os_error(errno);
  std::optional<std::string> error;
  if (!write_all(fd, text) || ::fsync(fd) != 0) error = "could not write the discovery file: " + os_error(errno);
  // The mode given to open() is narrowed by the umask only, never widened.
  if (!error && ::fchmod(fd, 0600) != 0) error = "could not restrict the discovery file: " + os_error(errno);
  if (::close(fd) != 0 && !error) error = "could not write the discovery file: " + os_error(errno);
  if (!error) {
    if (auto renamed = rename_path(temporary, dir / kDiscoveryFileName))
      error = "could not write the discovery file: " + renamed.message();
  }
  // On any failure the temporary file is removed. A failed removal is ignored, and the first error
  // found is the one answered.
  if (error) std::filesystem::remove(temporary, ec);
  return error;
}

std::optional<std::string> write_discovery_file(velta::AppHandle& app) {
  auto host = app.try_state<IntegrationHost>();
  if (!host) return std::string("integration state unavailable");
  std::optional<std::string> token;
  std::optional<std::uint16_t> broker_port;
  {
    auto locked = host->lock.lock();
    if (locked.poisoned()) return std::string("integration state unavailable");
    token = locked.guard()->token;
    broker_port = locked.guard()->port;
  }
  std::optional<ManagedOriginValue> origin;
  if (auto managed = app.try_state<ManagedOrigin>()) origin = managed_origin_snapshot(*managed);
  // The checks run in a fixed order, so a missing origin is reported before a missing broker port
  // or token.
  if (!origin) return std::string("The backend endpoint is not available yet.");
  if (!broker_port) return std::string("integration broker not running");
  if (!token) return std::string("no integration token");
  DiscoveryFile file{app.context().config.version.value_or("unknown"), origin->port, *broker_port, *token};
  return publish_discovery_file(discovery_file_path().parent_path(), discovery_file_text(file));
}

}  // namespace veskor
