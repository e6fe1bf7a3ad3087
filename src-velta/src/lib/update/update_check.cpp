// The update check over libcurl. Every failure (address, network, time-out,
// status, body) answers none; nothing is logged, cached or retried.
#include "lib/update/update_check.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

#include "lib/sidecar/sidecar_utf8.hpp"

#ifndef VESKOR_WEB_HOST
#error "VESKOR_WEB_HOST is a build setting"
#endif

namespace veskor {

namespace {

// Handed to CURLOPT_TIMEOUT, which bounds the whole transfer, name lookup and redirects included,
// not each step.
constexpr long kTotalTimeoutSeconds = 5;
// A version manifest is a few hundred bytes; anything past this is not one.
constexpr std::size_t kMaxManifestBytes = 1024 * 1024;

// Both addresses are built during static initialisation from the build setting; the download page
// is the fallback when a manifest has no string `url`.
const std::string kDefaultManifestAddress = std::string("https://") + VESKOR_WEB_HOST + "/version.json";
const std::string kDefaultDownloadPage = std::string("https://") + VESKOR_WEB_HOST + "/#download";

// A key that is absent or holds a non-string (number, null, object) reads as none, the same as
// missing.
std::optional<std::string> string_at(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// libcurl write callback: returning CURL_WRITEFUNC_ERROR aborts the transfer, so curl_easy_perform
// fails and the check answers none. A body of exactly 1 MiB passes; with 1,048,000 bytes kept, a
// 1,000-byte chunk would make 1,049,000 and stop it.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
  auto* body = static_cast<std::string*>(user);
  const std::size_t n = size * count;
  if (body->size() + n > kMaxManifestBytes) return CURL_WRITEFUNC_ERROR;
  body->append(data, n);
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

std::optional<std::string> localized_release_notes(const nlohmann::json& manifest,
                                                   const std::optional<std::string>& notes,
                                                   const std::optional<std::string>& language) {
  // Case-sensitive prefix test: "de", "de-AT" and "deu" take the German branch, "DE" and "en" do
  // not. That branch never falls back to `notes`.
  if (language && language->size() >= 2 && language->compare(0, 2, "de") == 0) {
    if (manifest.is_object()) return string_at(manifest, "notes_de");
    return std::nullopt;
  }
  return notes;
}

std::optional<nlohmann::json> update_info_from_manifest(const std::string& body,
                                                        const std::optional<std::string>& language) {
  // Parsing without exceptions: bad JSON comes back discarded instead of throwing.
  auto doc = nlohmann::json::parse(body, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  auto version = string_at(doc, "version");
  if (!version) return std::nullopt;
  const std::string url = string_at(doc, "url").value_or(kDefaultDownloadPage);
  auto notes = localized_release_notes(doc, string_at(doc, "notes"), language);
  // Example: {"version":"1.2","notes":"Fixes"} with language "en" gives the default download page
  // as url and notes "Fixes"; with "de-DE" notes is null.
  return nlohmann::json{{"version", *version}, {"url", url}, {"notes", notes ? nlohmann::json(*notes) : nullptr}};
}

std::string version_manifest_address() {
  const char* value = std::getenv("VESKOR_UPDATE_URL");
  if (value && is_valid_utf8(value)) return value;
  return kDefaultManifestAddress;
}

std::optional<nlohmann::json> fetch_version_manifest(const std::optional<std::string>& language) {
  const std::string address = version_manifest_address();
  // The deleter runs curl_easy_cleanup on every return below.
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return std::nullopt;
  std::string body;
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, address.c_str());
  // Only http and https are allowed, for the first address and each redirect; an address of any
  // other scheme fails the transfer.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, kTotalTimeoutSeconds);
  // Keeps libcurl from raising signals, which matters because the commands that call this run on
  // task threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
  if (curl_easy_perform(c) != CURLE_OK) return std::nullopt;
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // With redirects followed, this is the status of the last response; only a 2xx body is read.
  if (status < 200 || status > 299) return std::nullopt;
  return update_info_from_manifest(body, language);
}

}  // namespace veskor
