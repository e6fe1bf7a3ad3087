// GET over https only: redirects are followed here, one hop at a time, so
// that every address on the way can be checked before it is asked.
#include "https_fetch.hpp"

#include <curl/curl.h>

#include <memory>

#include "velta/plugins/updater.hpp"

namespace velta::updater_detail {

namespace {

constexpr int kMaxRedirects = 10;
constexpr long kConnectTimeoutSeconds = 15;

struct Transfer {
  CURL* curl = nullptr;
  const FetchOptions* options = nullptr;
  const ChunkSink* sink = nullptr;
  // Each hop gets a fresh Transfer, so status, received and headers_read describe only the current
  // response.
  long status = 0;
  std::optional<std::uint64_t> total;
  std::uint64_t received = 0;
  bool headers_read = false;
  // Set by on_body when it refuses a chunk. https_get returns it ahead of the more generic curl
  // write error.
  std::optional<std::string> abort_reason;
};

bool is_redirect(long status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Runs once per response, when its first body byte (or its end) arrives.
void read_headers(Transfer& t) {
  if (t.headers_read) return;
  t.headers_read = true;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &t.status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0)
    t.total = static_cast<std::uint64_t>(length);
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  read_headers(t);
  // Returning the full count tells libcurl the bytes were consumed, so the transfer of a redirect
  // finishes normally.
  if (is_redirect(t.status)) return n;  // the body of a redirect is dropped
  if (t.status < 200 || t.status > 299) {
    t.abort_reason = "the server answered with status " + std::to_string(t.status);
    return CURL_WRITEFUNC_ERROR;
  }
  const std::uint64_t cap = t.options->max_bytes;
  // The announced Content-Length is checked on the first chunk as well as the running count. With
  // a cap of 1000 and a length of 2000, the download stops before any byte reaches the sink. A cap
  // of 0 means no limit.
  if (cap && ((t.total && *t.total > cap) || t.received + n > cap)) {
    t.abort_reason = "the download exceeds the limit of " + std::to_string(cap) + " bytes";
    return CURL_WRITEFUNC_ERROR;
  }
  t.received += n;
  if (!(*t.sink)(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(data), n), t.total)) {
    // The sink itself does not set a reason, so a false from it gets this general one.
    if (!t.abort_reason) t.abort_reason = "the download was stopped";
    return CURL_WRITEFUNC_ERROR;
  }
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

}  // namespace

std::optional<std::string> https_get(const std::string& first_url, const FetchOptions& options, const ChunkSink& sink) {
  std::string url = first_url;
  // The hops run from 0 to kMaxRedirects inclusive, so at most 11 requests are made and up to 10
  // redirects are followed.
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    // Every address, including each redirect target, must pass https_only before a request is
    // made.
    if (auto refused = https_only(url)) return hop == 0 ? *refused : "refused redirect: " + *refused;
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return std::string("the HTTP client could not be created");
    Transfer t;
    t.curl = curl.get();
    t.options = &options;
    t.sink = &sink;
    char error[CURL_ERROR_SIZE] = {0};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
    // libcurl does not follow redirects itself, so each Location is checked at the top of the next
    // loop pass.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals for its timeouts, which matters when requests run on
    // threads other than the main one.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds);
    if (options.total_timeout_seconds > 0) curl_easy_setopt(c, CURLOPT_TIMEOUT, options.total_timeout_seconds);
    // A stalled download (under one byte a second for a minute) ends.
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, 256L * 1024L);
    curl_easy_setopt(c, CURLOPT_USERAGENT, "velta-updater");
    // The system's CA directory stays trusted next to an extra CA file.
    if (options.extra_ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, options.extra_ca_file->c_str());
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    const CURLcode rc = curl_easy_perform(c);
    // This is checked before rc because a refused chunk also makes curl_easy_perform fail with a
    // write error.
    if (t.abort_reason) return t.abort_reason;
    if (rc != CURLE_OK) return std::string("request to ") + url + " failed: " + (error[0] ? error : curl_easy_strerror(rc));
    // An empty body never calls on_body, so the status is read here for such responses.
    read_headers(t);
    if (is_redirect(t.status)) {
      char* next = nullptr;
      // CURLINFO_REDIRECT_URL gives the address libcurl would have followed, already resolved
      // against the current URL.
      if (curl_easy_getinfo(c, CURLINFO_REDIRECT_URL, &next) != CURLE_OK || !next)
        return "the server answered a redirect without a location";
      url = next;
      continue;
    }
    if (t.status < 200 || t.status > 299) return "the server answered with status " + std::to_string(t.status);
    return std::nullopt;
  }
  return "too many redirects";
}

}  // namespace velta::updater_detail
