/*
 * Probes the backend's local readiness endpoint with libcurl until it answers with a 2xx status,
 * then marks the backend ready and navigates the main window to the backend's origin.
 * make_probe_client builds one easy handle, and probe_backend_readiness reuses it for every
 * attempt, with the identity headers it assembled attached. readiness_attempts sets the attempt
 * count. wait_ready_and_navigate ties these steps together and reports the outcome as either a
 * "backend-ready" or a "backend-failed" app event.
 */
#include "lib/sidecar/sidecar_readiness.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <thread>

#include "lib/panic_hook.hpp"
#include "lib/app_state.hpp"
#include "lib/host_files.hpp"
#include "lib/lifecycle_hooks.hpp"
#include "lib/sidecar/sidecar_events.hpp"
#include "lib/sidecar/sidecar_parent_watch.hpp"
#include "velta/url.hpp"

namespace veskor {
namespace {

// The deleters free the easy handle and the header list on every return path.
struct CurlDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The body is never read: the first byte of it ends the transfer, after the
// status is known.
std::size_t stop_at_body(char*, std::size_t, std::size_t, void*) { return 0; }

std::unique_ptr<CURL, CurlDeleter> make_probe_client(const std::string& url, curl_slist* headers,
                                                     std::chrono::milliseconds request_limit) {
  // curl_global_init must run once per process before any easy handle exists; call_once ensures
  // that even when several threads probe at the same time.
  static std::once_flag curl_ready;
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return nullptr;
  CURL* c = curl.get();
  // An empty proxy disables every proxy, also those named by http_proxy and
  // its kin, which would otherwise receive the API token.
  const bool configured = curl_easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_PROXY, "") == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request_limit.count())) ==
                              CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &stop_at_body) == CURLE_OK &&
                          curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers) == CURLE_OK;
  // If any option fails, the function returns null, and the unique_ptr frees the partly configured
  // handle.
  if (!configured) return nullptr;
  return curl;
}

}  // namespace

std::uint32_t readiness_attempts() {
  // Outside automation mode, the environment variable is ignored.
  if (!automation_mode_requested()) return kReadinessAttempts;
  const auto text = env_utf8("VESKOR_E2E_READINESS_ATTEMPTS");
  // At most 9 digits means at most 999,999,999, which fits in uint32_t, so stoul cannot throw and
  // the cast cannot truncate. "0" gives zero attempts, so the probe fails at once.
  if (!text || text->empty() || text->size() > 9 || text->find_first_not_of("0123456789") != std::string::npos)
    return kReadinessAttempts;
  return static_cast<std::uint32_t>(std::stoul(*text));
}

bool probe_backend_readiness(std::uint16_t port, std::uint32_t attempts, const std::optional<std::string>& token,
                             const std::optional<std::string>& launch_identity, ProbeTimings timings) {
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/readiness";
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  // The headers are sent only when both texts are present; with either one missing, the request
  // carries no identity headers.
  if (token && launch_identity) {
    curl_slist* list = curl_slist_append(nullptr, ("X-Veskor-Token: " + *token).c_str());
    if (list == nullptr) return false;
    headers.reset(list);
    // Appending to an existing list returns the same head, so headers still owns it; on failure
    // the first entry is still freed by headers.
    list = curl_slist_append(headers.get(), ("X-Veskor-Launch-Id: " + *launch_identity).c_str());
    if (list == nullptr) return false;
  }
  // headers is declared before curl, so it is destroyed after the handle that points to it.
  const auto curl = make_probe_client(url, headers.get(), timings.request_limit);
  if (!curl) return false;

  for (std::uint32_t attempt = 0; attempt < attempts; ++attempt) {
    (void)curl_easy_perform(curl.get());
    long status = 0;
    if (curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status) == CURLE_OK && status >= 200 &&
        status <= 299) {
      return true;
    }
    // For example, 360 attempts refused at once, each followed by a 500 ms pause, give the 180 s
    // that kReadinessWaitSecs names.
    std::this_thread::sleep_for(timings.pause);
  }
  return false;
}

void wait_ready_and_navigate(velta::AppHandle app, std::string api_token, std::string launch_identity,
                             std::uint16_t port) {
  const std::string port_text = std::to_string(port);
  if (!probe_backend_readiness(port, readiness_attempts(), api_token, launch_identity)) {
    host_log("Backend failed to become ready within " + std::to_string(kReadinessWaitSecs) + "s on port " +
             port_text + " — see sidecar-stderr.log");
    emit_app_event(app, "backend-failed");
    return;
  }
  host_log("Backend ready on port " + port_text);
  // A missing BackendReady state is skipped without error.
  if (auto ready = app.try_state<BackendReady>()) ready->ready.store(true);

  // Without a main window, navigation is skipped, but "backend-ready" is still emitted.
  if (auto window = app.get_window("main")) {
    apply_theme_background(*window);
    const auto url = velta::Url::parse("http://127.0.0.1:" + port_text);
    // The URL is built only from a literal and the port's digits, so the panic marks a parse
    // failure that should not occur.
    if (!url) host_panic("valid managed sidecar URL");
    if (!window->navigate(url->href())) {
      host_log("Failed to navigate to managed origin: the main window could not be navigated to " + url->href());
      emit_app_event(app, "backend-failed");
      return;
    }
  }
  emit_backend_ready(app, port);
}

}  // namespace veskor
