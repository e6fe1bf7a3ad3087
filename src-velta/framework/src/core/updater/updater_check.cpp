// The update check: the https rule for addresses, the builder, and reading
// the signed-update manifest into an Update when it offers a newer version.
#include "https_fetch.hpp"
#include "velta/plugins/updater.hpp"
#include "velta/url.hpp"

namespace velta {

using updater_detail::FetchOptions;
using updater_detail::https_get;

std::optional<std::string> https_only(std::string_view url) {
  auto parsed = Url::parse(url);
  if (!parsed) return "not a valid address: " + std::string(url);
  if (parsed->scheme() != "https") return "only https addresses are allowed, got " + parsed->href();
  if (parsed->hostname().empty()) return "the address has no host: " + parsed->href();
  return std::nullopt;
}

std::optional<std::string> UpdaterBuilder::endpoints(std::vector<std::string> urls) {
  for (const auto& url : urls)
    if (auto refused = https_only(url)) return refused;
  settings_.endpoints = std::move(urls);
  return std::nullopt;
}

UpdaterBuilder& UpdaterBuilder::extra_ca_file(std::filesystem::path file) {
  settings_.extra_ca_file = std::move(file);
  return *this;
}

UpdaterBuilder& UpdaterBuilder::install_target(std::filesystem::path file) {
  settings_.install_target = std::move(file);
  return *this;
}

UpdaterBuilder& UpdaterBuilder::pubkey(std::string key) {
  settings_.pubkey = std::move(key);
  return *this;
}

std::variant<Updater, std::string> UpdaterBuilder::build() const {
  if (settings_.endpoints.empty()) return std::string("the updater has no endpoint");
  // The endpoints are checked again at build time, so an Updater only ever holds https endpoints
  // with a host.
  for (const auto& url : settings_.endpoints)
    if (auto refused = https_only(url)) return "invalid updater endpoint: " + *refused;
  if (settings_.pubkey.empty()) return std::string("the updater has no public key");
  if (!SemVer::parse(settings_.current_version))
    return "the running version is not a semantic version: " + settings_.current_version;
  // The settings are copied into one shared const object that the Updater and every Update it
  // offers point to.
  return Updater(std::make_shared<const UpdaterSettings>(settings_));
}

namespace {

std::optional<std::string> string_at(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  // A missing key and a value of another JSON type are treated alike, as absent.
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// The update the manifest offers, none when it is not newer, or the reason.
std::variant<std::optional<Update>, std::string> read_manifest(const std::string& body,
                                                               const std::shared_ptr<const UpdaterSettings>& settings) {
  // With exceptions off, a parse error gives a discarded value instead of throwing.
  auto doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::string("the update manifest is not a JSON object");
  auto version_text = string_at(doc, "version");
  if (!version_text) return std::string("the update manifest has no version");
  auto version = SemVer::parse(*version_text);
  if (!version) return "the update manifest's version is not a semantic version: " + *version_text;
  // build() refuses a running version that does not parse, so current is expected to hold a value
  // here.
  auto current = SemVer::parse(settings->current_version);
  // A manifest that is not newer is no update rather than an error, and its platform entry is not
  // examined.
  if (compare_versions(*version, *current) <= 0) return std::optional<Update>();

  auto platforms = doc.find("platforms");
  if (platforms == doc.end() || !platforms->is_object())
    return std::string("the update manifest has no platforms");
  // Only the entry keyed by kUpdaterPlatform is used, and other platforms are ignored.
  auto platform = platforms->find(std::string(kUpdaterPlatform));
  if (platform == platforms->end() || !platform->is_object())
    return "the update manifest has no package for " + std::string(kUpdaterPlatform);
  auto url = string_at(*platform, "url");
  auto signature = string_at(*platform, "signature");
  if (!url || !signature) return "the update manifest's " + std::string(kUpdaterPlatform) + " entry needs url and signature";
  if (auto refused = https_only(*url)) return "the package address is refused: " + *refused;

  Update update;
  update.version = *version_text;
  update.current_version = settings->current_version;
  update.notes = string_at(doc, "notes");
  update.pub_date = string_at(doc, "pub_date");
  // doc is moved only after every value read from it has been copied into strings.
  update.raw_json = std::move(doc);
  update.download_url = *url;
  update.signature = *signature;
  update.settings = settings;
  // An update whose signed comment does not name this version and file is reported as an error,
  // not offered.
  if (auto refused = check_signed_release(update)) return *refused;
  return std::optional<Update>(std::move(update));
}

}  // namespace

std::variant<std::optional<Update>, std::string> Updater::check() const {
  std::string last_error = "the updater has no endpoint";
  for (const auto& endpoint : settings_->endpoints) {
    std::string body;
    // Manifest requests use their own size cap and timeout, unlike the package download.
    FetchOptions options{settings_->max_manifest_bytes, settings_->manifest_timeout_seconds, settings_->extra_ca_file};
    auto failed = https_get(endpoint, options, [&](std::span<const std::uint8_t> chunk, std::optional<std::uint64_t>) {
      body.append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
      return true;
    });
    if (failed) {
      last_error = "could not fetch the update manifest: " + *failed;
      continue;
    }
    // The first endpoint that delivers a body decides the result, even if its manifest is
    // rejected, and later endpoints are not tried.
    return read_manifest(body, settings_);
  }
  // Holds the last fetch failure, or the no-endpoint text when the list is empty.
  return last_error;
}

}  // namespace velta
