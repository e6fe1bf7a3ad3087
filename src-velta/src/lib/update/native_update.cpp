// The two native update commands over the updater plug-in.
#include "lib/update/native_update.hpp"

#include <cstdlib>

#include "lib/host_files.hpp"
#include "lib/managed_origin.hpp"
#include "lib/sidecar/sidecar_utf8.hpp"
#include "lib/update/update_check.hpp"
#include "velta/url.hpp"

namespace veskor {

namespace {

// Every error other than unsupported_idna is reported as "not an absolute URL".
std::string url_error_text(velta::UrlError error) {
  return error == velta::UrlError::unsupported_idna ? "international domain names are not supported"
                                                    : "not an absolute URL";
}

#ifdef VESKOR_UPDATER_TEST_CA
// Test builds only: the CA file and signing key of a local update server.
void trust_test_ca(velta::UpdaterBuilder& builder) {
  // Unset or empty variables leave the builder unchanged.
  if (const char* file = std::getenv("VESKOR_UPDATER_TEST_CA_FILE"); file && *file) builder.extra_ca_file(file);
  if (const char* key = std::getenv("VESKOR_UPDATER_TEST_PUBKEY"); key && *key) builder.pubkey(key);
}
#else
void trust_test_ca(velta::UpdaterBuilder&) {}
#endif

}  // namespace

std::optional<nlohmann::json> DownloadProgress::on_chunk(std::size_t length, std::optional<std::uint64_t> total) {
  downloaded_ += length;
  // A report is due once at least kStep bytes have come since the last report, or when the count
  // reaches the known total exactly. That way the final chunk is always reported, even when it is
  // smaller than kStep.
  if (downloaded_ - last_reported_ >= kStep || (total && downloaded_ == *total)) {
    last_reported_ = downloaded_;
    // An unknown total is sent as JSON null.
    return nlohmann::json{{"downloaded", downloaded_}, {"total", total ? nlohmann::json(*total) : nullptr}};
  }
  return std::nullopt;
}

velta::Answer check_native_update(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                  const std::optional<std::string>& language, PendingUpdate& pending,
                                  const NativeUpdateSite& site) {
  // The origin check comes before every other step, so a refused page learns nothing about the
  // update state.
  if (auto refused = ensure_managed_origin(page_url, origin)) return velta::Answer::fail(*refused);
  // Updating is offered only when the APPIMAGE variable is set.
  if (std::getenv("APPIMAGE") == nullptr) return velta::Answer::fail(kAppImageOnly);

  auto made = site.updater_builder();
  if (auto* error = std::get_if<std::string>(&made)) return velta::Answer::fail(*error);
  auto& builder = std::get<velta::UpdaterBuilder>(made);
  // A value that is not valid UTF-8 is silently ignored, and the builder's default endpoints stay
  // in force.
  if (const char* value = std::getenv("VESKOR_UPDATER_URL"); value && is_valid_utf8(value)) {
    velta::UrlError error{};
    // The value is parsed first, so a malformed value fails with a URL error instead of the
    // builder's rejection text.
    if (!velta::Url::parse(value, nullptr, &error))
      return velta::Answer::fail("invalid VESKOR_UPDATER_URL: " + url_error_text(error));
    if (auto refused = builder.endpoints({value})) return velta::Answer::fail("rejected VESKOR_UPDATER_URL: " + *refused);
    host_log(std::string("Updater endpoint overridden: ") + value);
  }
  // The test CA and key are applied after the endpoints and before build.
  trust_test_ca(builder);
  auto built = builder.build();
  if (auto* error = std::get_if<std::string>(&built)) return velta::Answer::fail(*error);

  auto checked = std::get<velta::Updater>(built).check();
  if (auto* error = std::get_if<std::string>(&checked)) return velta::Answer::fail(*error);
  auto& found = std::get<std::optional<velta::Update>>(checked);

  // When no update is found, the answer is ok with null.
  nlohmann::json info = nullptr;
  if (found) {
    auto notes = localized_release_notes(found->raw_json, found->notes, language);
    info = nlohmann::json{{"version", found->version}, {"notes", notes ? nlohmann::json(*notes) : nullptr}};
  }
  {
    auto locked = pending.lock.lock();
    if (locked.poisoned()) return velta::Answer::fail(kPoisonedLock);
    *locked.guard() = std::move(found);
  }
  return velta::Answer::ok(std::move(info));
}

velta::Answer install_native_update(const std::optional<std::string>& page_url, const ManagedOrigin& origin,
                                    PendingUpdate& pending, const NativeUpdateSite& site) {
  if (auto refused = ensure_managed_origin(page_url, origin)) return velta::Answer::fail(*refused);
  std::optional<velta::Update> update;
  {
    auto locked = pending.lock.lock();
    if (locked.poisoned()) return velta::Answer::fail(kPoisonedLock);
    // The exchange takes the update out of the pending state. A second install, or a retry after a
    // failed install, therefore gets kNoPendingUpdate until a new check runs.
    update = std::exchange(*locked.guard(), std::nullopt);
  }
  if (!update) return velta::Answer::fail(kNoPendingUpdate);

  DownloadProgress progress;
  // The first callback runs once per downloaded chunk and emits progress only when on_chunk
  // returns a payload; the second emits the finished event.
  auto failed = update->download_and_install(
      [&](std::size_t length, std::optional<std::uint64_t> total) {
        if (auto payload = progress.on_chunk(length, total)) site.emit("update-download-progress", std::move(*payload));
      },
      [&] { site.emit("update-download-finished", nullptr); });
  // A returned value is the error text, and an empty one means the install succeeded.
  if (failed) return velta::Answer::fail(*failed);
  host_log("Update installed — awaiting restart");
  return velta::Answer::ok(nullptr);
}

}  // namespace veskor
