#pragma once
// The updater plug-in: reads a signed-update manifest over https, compares the
// published version with the running one, downloads the package with progress
// callbacks, checks its minisign signature against the configured public key
// and replaces the portable build's file in one step.
//
// Configuration (plug-in settings "updater"):
//   {"endpoints": ["https://.../latest.json"], "pubkey": "<base64 minisign public key>"}
// Manifest:
//   {"version": "1.2.3", "notes": "...", "pub_date": "...",
//    "platforms": {"linux-x86_64": {"url": "https://...", "signature": "..."}}}
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "velta/app.hpp"

namespace velta {

// The platform key of this build in a manifest's "platforms".
inline constexpr std::string_view kUpdaterPlatform = "linux-x86_64";

// Semantic-versioning precedence: negative, zero or positive as a is lower
// than, equal to or higher than b. Build metadata does not count; a
// pre-release is lower than its release.
int compare_versions(const SemVer& a, const SemVer& b);

// What the updater works with, fixed when it is built.
struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;                          // base64 of the minisign public key file
  std::string current_version;
  std::uint64_t max_package_bytes = 1ull << 30;
  std::uint64_t max_manifest_bytes = 1ull << 20;
  long manifest_timeout_seconds = 30;
  std::optional<std::filesystem::path> extra_ca_file;  // trusted besides the system's
  std::optional<std::filesystem::path> install_target;  // default: the file APPIMAGE names
};

// Called per received chunk with its length and the announced total.
using ChunkCallback = std::function<void(std::size_t chunk, std::optional<std::uint64_t> total)>;
using FinishedCallback = std::function<void()>;

// An update the manifest offers: newer than the running version.
struct Update {
  std::string version;
  std::string current_version;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  nlohmann::json raw_json;  // the whole manifest
  std::string download_url;
  std::string signature;
  std::shared_ptr<const UpdaterSettings> settings;

  // Downloads the package into a file beside the install target, calls
  // `finished` once every byte arrived, verifies the signature and renames
  // the file over the target. Empty on success, else the reason; the target
  // is untouched unless everything succeeded.
  std::optional<std::string> download_and_install(const ChunkCallback& on_chunk,
                                                  const FinishedCallback& finished) const;
};

// Checks the endpoints in order; the first that answers a usable manifest decides.
class Updater {
 public:
  explicit Updater(std::shared_ptr<const UpdaterSettings> settings) : settings_(std::move(settings)) {}
  // An update when the published version is newer, none when it is not, or the reason of the failure.
  std::variant<std::optional<Update>, std::string> check() const;
  const UpdaterSettings& settings() const { return *settings_; }

 private:
  std::shared_ptr<const UpdaterSettings> settings_;
};

class UpdaterBuilder {
 public:
  explicit UpdaterBuilder(UpdaterSettings settings) : settings_(std::move(settings)) {}
  // Replaces the endpoints by this one address; refuses (with the reason) anything but https.
  std::optional<std::string> endpoints(std::vector<std::string> urls);
  // Trusts this CA file as well as the system's (for tests of the update path).
  UpdaterBuilder& extra_ca_file(std::filesystem::path file);
  UpdaterBuilder& install_target(std::filesystem::path file);
  // Replaces the configured public key (for tests of the update path).
  UpdaterBuilder& pubkey(std::string key);
  std::variant<Updater, std::string> build() const;

 private:
  UpdaterSettings settings_;
};

// Empty when `url` is an absolute https address, else why it is refused.
std::optional<std::string> https_only(std::string_view url);

// The plug-in: registered by name "updater", takes its settings from the
// application configuration and the running version from the context.
class UpdaterPlugin : public Plugin {
 public:
  std::string name() const override { return "updater"; }
  void initialize(AppHandle& app) override;
  // A builder from the configuration; the reason when it is unusable.
  std::variant<UpdaterBuilder, std::string> updater_builder() const;

 private:
  std::optional<nlohmann::json> config_;
  std::string current_version_;
};

// Minisign verification against a public key, both in the text forms the
// configuration and the manifest use (base64 of the files, or the file texts).
// Empty when `message_hash` (BLAKE2b-512 of the package) or `message` verifies.
struct MinisignInput {
  std::string_view pubkey;
  std::string_view signature;
};
class MinisignVerifier {
 public:
  // Parses key and signature; the reason when either is malformed or the key ids differ.
  static std::variant<MinisignVerifier, std::string> parse(const MinisignInput& input);
  bool prehashed() const { return prehashed_; }
  // Verifies the global signature and the package: for a prehashed signature
  // `package_hash` (64 bytes) is used, otherwise the whole `package`.
  std::optional<std::string> verify(std::span<const std::uint8_t> package,
                                    std::span<const std::uint8_t> package_hash) const;
  // Verifies only the global signature over the signature and trusted comment.
  std::optional<std::string> verify_trusted_comment() const;
  // The comment's text; trustworthy only once verify_trusted_comment() passed.
  const std::string& trusted_comment() const { return trusted_comment_; }

 private:
  bool prehashed_ = false;
  std::array<std::uint8_t, 32> public_key_{};
  std::array<std::uint8_t, 64> signature_{};
  std::array<std::uint8_t, 64> global_signature_{};
  std::string trusted_comment_;
};

// The trusted comment a release is signed with names what it belongs to:
//   veskor <version> <file name>
// e.g. "veskor 1.0.11 Veskor-x86_64.AppImage". A package is accepted only
// when its signed version is the offered one and newer than the running
// one, and its signed file name is the last path segment of its address.
// Empty when `comment` fits, else the reason.
std::optional<std::string> check_release_comment(std::string_view comment, std::string_view offered_version,
                                                 std::string_view running_version, std::string_view download_url);

// Verifies the signature's trusted comment with the configured key and checks
// it names this update (check_release_comment); empty when it does.
std::optional<std::string> check_signed_release(const Update& update);

// Minisign check of a whole file in memory (the library's own use is streaming).
std::optional<std::string> verify_minisign(std::string_view pubkey, std::string_view signature,
                                           std::span<const std::uint8_t> package);

}  // namespace velta
